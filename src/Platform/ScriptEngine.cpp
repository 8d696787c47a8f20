#include "Platform/ScriptEngine.h"

#include "Platform/SerialQueue.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLoggingCategory>
#include <QStringDecoder>

#include <jsapi.h>
#include <js/Array.h>
#include <js/CallAndConstruct.h>
#include <js/CompilationAndEvaluation.h>
#include <js/Context.h>
#include <js/ContextOptions.h>
#include <js/Conversions.h>
#include <js/ErrorReport.h>
#include <js/Exception.h>
#include <js/GCAPI.h>
#include <js/GCVector.h>
#include <js/GlobalObject.h>
#include <js/HelperThreadAPI.h>
#include <js/Initialization.h>
#include <js/Interrupt.h>
#include <js/JSON.h>
#include <js/MemoryCallbacks.h>
#include <js/Promise.h>
#include <js/PropertyAndElement.h>
#include <js/Realm.h>
#include <js/RootingAPI.h>
#include <js/SourceText.h>
#include <js/Stack.h>
#include <js/String.h>
#include <js/Utility.h>
#include <js/ValueArray.h>
#include <mozilla/Range.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#include <pthread.h>

// Script console output; off unless the category is enabled (QT_LOGGING_RULES).
Q_LOGGING_CATEGORY(lcScript, "brindlex.script", QtWarningMsg)

namespace {

using Clock = std::chrono::steady_clock;

// SpiderMonkey's background work (off-thread compilation, sweeping) runs on these threads
// instead of the library's own helper threads. Those wait on a lock that the library's static
// destructors destroy at exit, which crashes every process that ends without JS_ShutDown; these
// wait on a lock of ours that is never destroyed, so engines may live until the process ends.
//
// A task itself still takes the library's lock, when it starts and when it ends, and a
// dispatched task may be picked up late (the GC runs a task it waits for itself and leaves the
// dispatch behind). So at exit, before the library's statics go, the pool stops taking tasks
// and waits for those already running: without that, a busy machine crashes a process now and
// then on its way out, in RunHelperThreadTask on the destroyed lock.
class HelperThreadPool final
{
public:
    static constexpr std::size_t kStackSize = std::size_t(4) << 20;

    static std::size_t threadCount()
    {
        return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 2, 8);
    }

    static HelperThreadPool &instance()
    {
        static auto *pool = new HelperThreadPool(); // never destroyed, see above
        return *pool;
    }

    static void dispatch(JS::DispatchReason)
    {
        HelperThreadPool &pool = instance();
        {
            std::lock_guard lock(pool.m_mutex);
            ++pool.m_pending;
        }
        pool.m_wake.notify_one();
    }

private:
    HelperThreadPool()
    {
        // Registered after the library's static constructors ran, so it runs before their
        // destructors.
        std::atexit(&HelperThreadPool::stopAtExit);
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setstacksize(&attributes, kStackSize);
        pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
        for (std::size_t i = 0; i < threadCount(); ++i) {
            pthread_t thread;
            pthread_create(&thread, &attributes, &HelperThreadPool::run, this);
        }
        pthread_attr_destroy(&attributes);
    }

    static void stopAtExit()
    {
        HelperThreadPool &pool = instance();
        std::unique_lock lock(pool.m_mutex);
        pool.m_exiting = true;
        pool.m_idle.wait(lock, [&pool] { return pool.m_running == 0; });
    }

    static void *run(void *data)
    {
        auto *pool = static_cast<HelperThreadPool *>(data);
        pthread_setname_np(pthread_self(), "JS helper");
        for (;;) {
            {
                std::unique_lock lock(pool->m_mutex);
                // Once the process exits, the threads wait here until it ends.
                pool->m_wake.wait(lock, [pool] { return pool->m_pending > 0 && !pool->m_exiting; });
                --pool->m_pending;
                ++pool->m_running;
            }
            JS::RunHelperThreadTask();
            {
                std::lock_guard lock(pool->m_mutex);
                --pool->m_running;
            }
            pool->m_idle.notify_all();
        }
        return nullptr;
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::size_t m_pending = 0;
    std::size_t m_running = 0; // threads inside RunHelperThreadTask
    bool m_exiting = false;
};

// JS_Init must run once per process before the first context. A function-local static is
// initialised exactly once even when two engines start at the same time. JS_ShutDown is never
// called: engines may live until the process ends, and it must not run while a context exists.
bool initialiseSpiderMonkey()
{
    static const bool initialised = [] {
        if (!JS_Init())
            return false;
        // Before the first context, which would start the library's own helper threads.
        JS::SetHelperThreadTaskCallback(&HelperThreadPool::dispatch, HelperThreadPool::threadCount(),
                                        HelperThreadPool::kStackSize);
        return true;
    }();
    return initialised;
}

const JSClass kGlobalClass = {"global", JSCLASS_GLOBAL_FLAGS, &JS::DefaultGlobalClassOps};

// What the libraries' browser builds look for besides timers and the console. The request stub
// answers every request with 404 and never touches the network.
constexpr char16_t kHostPrelude[] = uR"js(
(function (g) {
    'use strict';
    g.global = g;
    g.self = g;
    g.window = g;
    g.location = {
        href: 'file:///', protocol: 'file:', host: 'localhost', hostname: 'localhost',
        origin: 'null', pathname: '/', search: '', hash: ''
    };
    function XMLHttpRequest() {
        this.readyState = 0;
        this.status = 0;
        this.responseText = '';
    }
    XMLHttpRequest.prototype.open = function () { this.readyState = 1; };
    XMLHttpRequest.prototype.setRequestHeader = function () {};
    XMLHttpRequest.prototype.abort = function () {};
    XMLHttpRequest.prototype.send = function () {
        this.readyState = 4;
        this.status = 404;
        this.responseText = '';
    };
    g.XMLHttpRequest = XMLHttpRequest;
})(this);
)js";

// The room a context leaves between its stack limit and the end of the thread's stack, for the
// engine's own frames after it notices the limit.
std::size_t nativeStackQuota()
{
    std::size_t size = 0;
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
        void *address = nullptr;
        pthread_attr_getstack(&attributes, &address, &size);
        pthread_attr_destroy(&attributes);
    }
    if (size == 0)
        size = std::size_t(2) << 20; // glibc's smallest default thread stack
    return size - std::max<std::size_t>(std::size_t(256) << 10, size / 8);
}

QString toQString(JSContext *cx, JS::HandleString string, bool *ok)
{
    const std::size_t length = JS_GetStringLength(string);
    QString text(qsizetype(length), Qt::Uninitialized);
    *ok = JS_CopyStringChars(
        cx, mozilla::Range<char16_t>(reinterpret_cast<char16_t *>(text.data()), length), string);
    return text;
}

JSString *toScriptString(JSContext *cx, const QString &text)
{
    return JS_NewUCStringCopyN(cx, reinterpret_cast<const char16_t *>(text.utf16()),
                               std::size_t(text.size()));
}

bool appendJson(const char16_t *buffer, uint32_t length, void *data)
{
    static_cast<QString *>(data)->append(reinterpret_cast<const QChar *>(buffer),
                                         qsizetype(length));
    return true;
}

// Asks a running script to stop once its run passes the deadline. JS_RequestInterruptCallback
// is the one context call allowed from another thread; the interrupt callback then ends the
// script on the engine's own thread.
class Watchdog final
{
public:
    explicit Watchdog(JSContext *cx) : m_cx(cx), m_thread([this] { run(); }) {}
    ~Watchdog()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    Watchdog(const Watchdog &) = delete;
    Watchdog &operator=(const Watchdog &) = delete;

    void arm(Clock::time_point deadline)
    {
        {
            std::lock_guard lock(m_mutex);
            m_deadline = deadline;
        }
        m_wake.notify_all();
    }

    // Once this returns, no further interrupt is requested for the run that ended.
    void disarm()
    {
        std::lock_guard lock(m_mutex);
        m_deadline.reset();
    }

private:
    void run()
    {
        std::unique_lock lock(m_mutex);
        while (!m_stopping) {
            if (!m_deadline) {
                m_wake.wait(lock);
                continue;
            }
            const Clock::time_point deadline = *m_deadline;
            if (Clock::now() >= deadline) {
                JS_RequestInterruptCallback(m_cx);
                m_deadline.reset();
                continue;
            }
            m_wake.wait_until(lock, deadline);
        }
    }

    JSContext *const m_cx;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<Clock::time_point> m_deadline;
    bool m_stopping = false;
    std::thread m_thread;
};

// The promise job queue: reactions wait here until the engine pumps them.
class PromiseJobQueue final : public JS::JobQueue
{
public:
    std::deque<std::unique_ptr<JS::PersistentRootedObject>> jobs;

    JSObject *getIncumbentGlobal(JSContext *cx) override { return JS::CurrentGlobalOrNull(cx); }

    bool enqueuePromiseJob(JSContext *cx, JS::HandleObject, JS::HandleObject job,
                           JS::HandleObject, JS::HandleObject) override
    {
        jobs.push_back(std::make_unique<JS::PersistentRootedObject>(cx, job));
        return true;
    }

    // The engine drains the queue itself, between its own steps.
    void runJobs(JSContext *) override {}

    bool empty() const override { return jobs.empty(); }

private:
    // Sets the queue aside while a debugger hook runs, as the interface asks.
    class SavedQueue final : public SavedJobQueue
    {
    public:
        explicit SavedQueue(PromiseJobQueue *queue) : m_queue(queue), m_saved(std::move(queue->jobs))
        {
            queue->jobs.clear();
        }
        ~SavedQueue() override { m_queue->jobs = std::move(m_saved); }

    private:
        PromiseJobQueue *m_queue;
        std::deque<std::unique_ptr<JS::PersistentRootedObject>> m_saved;
    };

    js::UniquePtr<SavedJobQueue> saveJobQueue(JSContext *cx) override
    {
        auto saved = js::UniquePtr<SavedJobQueue>(js_new<SavedQueue>(this));
        if (!saved)
            JS_ReportOutOfMemory(cx);
        return saved;
    }
};

struct Timer
{
    int id = 0;
    double due = 0;
    std::uint64_t order = 0;
    std::unique_ptr<JS::PersistentRootedObject> callback;
    std::unique_ptr<JS::PersistentRootedObject> arguments; // an array of the extra arguments
};

ScriptError makeError(ScriptError::Kind kind, const QString &message)
{
    ScriptError error;
    error.kind = kind;
    error.message = message;
    return error;
}

} // namespace

QString ScriptError::description() const
{
    if (kind == Kind::SyntaxError && line > 0)
        return QStringLiteral("%1 (%2, line %3, column %4)")
            .arg(message, fileName)
            .arg(line)
            .arg(column + 1);
    return message;
}

// Everything below runs on the engine's queue, except the constructor, the destructor's
// hand-off and the public wrappers that enter the queue.
class ScriptEngine::Context
{
public:
    Context(const QString &label, Options options)
        : m_options(options), m_queue(label, SerialQueue::QualityOfService::UserInitiated)
    {
    }

    ~Context()
    {
        m_queue.sync([this] { tearDown(); });
    }

    template<typename F>
    auto run(F &&body) -> std::invoke_result_t<F>
    {
        return m_queue.sync([this, &body]() -> std::invoke_result_t<F> {
            if (auto failure = start())
                return *failure;
            JSAutoRealm realm(m_cx, *m_global);
            beginRun();
            auto result = body();
            endRun();
            return result;
        });
    }

    ScriptStatus evaluate(const QString &source, const QString &fileName);
    bool hasFunction(const QString &path);
    std::optional<ScriptError> call(const QString &path, const QJsonArray &arguments,
                                    JS::MutableHandleValue result);
    ScriptResult<std::optional<QString>> toText(JS::HandleValue value);
    ScriptResult<QJsonValue> toJson(JS::HandleValue value);
    void collectGarbage()
    {
        m_queue.sync([this] {
            if (m_cx)
                JS_GC(m_cx);
        });
    }

    JSContext *cx() const { return m_cx; }
    const QString &label() const { return m_queue.label(); }

private:
    enum class Lookup { Found, Missing, Failed };

    std::optional<ScriptError> start();
    void tearDown();
    bool defineHostGlobals(JS::HandleObject global);
    void beginRun();
    void endRun();

    bool pastDeadline();
    void stressCollect()
    {
        if (m_options.collectGarbageOften)
            JS_GC(m_cx);
    }
    ScriptError failure(ScriptError::Kind exceptionKind = ScriptError::Kind::Exception);
    ScriptError errorFromValue(ScriptError::Kind kind, JS::HandleValue value);
    std::optional<ScriptError> settle(JS::MutableHandleValue result);
    bool runJobs();
    bool runNextTimer();
    bool keepGoingAfterCallback(const char *what);
    Lookup lookup(const QString &path, JS::MutableHandleObject holder,
                  JS::MutableHandleValue function);
    bool toScriptValue(const QJsonValue &value, JS::MutableHandleValue out);

    static bool onInterrupt(JSContext *cx);
    static void onOutOfMemory(JSContext *cx, void *data);
    static bool setTimeoutNative(JSContext *cx, unsigned argc, JS::Value *vp);
    static bool clearTimeoutNative(JSContext *cx, unsigned argc, JS::Value *vp);
    static bool consoleNative(JSContext *cx, unsigned argc, JS::Value *vp);
    static Context *from(JSContext *cx) { return static_cast<Context *>(JS_GetContextPrivate(cx)); }

    const Options m_options;
    SerialQueue m_queue;

    JSContext *m_cx = nullptr;
    std::unique_ptr<PromiseJobQueue> m_jobQueue;
    std::unique_ptr<JS::PersistentRootedObject> m_global;
    std::unique_ptr<Watchdog> m_watchdog;
    std::vector<Timer> m_timers;
    int m_nextTimerId = 1;
    std::uint64_t m_timerOrder = 0;
    double m_clock = 0; // milliseconds of timer time; advances only as timers fire

    bool m_running = false;
    bool m_timedOut = false;
    bool m_outOfMemory = false;
    Clock::time_point m_deadline;
};

std::optional<ScriptError> ScriptEngine::Context::start()
{
    if (m_cx)
        return std::nullopt;
    const ScriptError unavailable = makeError(ScriptError::Kind::EngineUnavailable,
                                              QStringLiteral("The script engine could not be started."));
    if (!initialiseSpiderMonkey())
        return unavailable;
    m_cx = JS_NewContext(JS::DefaultHeapMaxBytes);
    if (!m_cx)
        return unavailable;
    JS_SetNativeStackQuota(m_cx, nativeStackQuota());
    // The stacks of asynchronous calls are captured only for a debugger, as in a browser whose
    // tools are closed: otherwise every promise reaction records its caller's stack, which
    // costs libraries that await at every step much of their time, and no error of ours shows it.
    JS::ContextOptionsRef(m_cx).setAsyncStackCaptureDebuggeeOnly(true);
    JS_SetGCParameter(m_cx, JSGC_MAX_BYTES,
                      uint32_t(std::min<std::size_t>(m_options.heapLimitBytes,
                                                     std::numeric_limits<uint32_t>::max())));
    JS_SetContextPrivate(m_cx, this);
    m_jobQueue = std::make_unique<PromiseJobQueue>();
    JS::SetJobQueue(m_cx, m_jobQueue.get());
    JS_AddInterruptCallback(m_cx, &Context::onInterrupt);
    JS::SetOutOfMemoryCallback(m_cx, &Context::onOutOfMemory, this);

    bool ready = JS::InitSelfHostedCode(m_cx);
    if (ready) {
        JS::RealmOptions realmOptions;
        JS::RootedObject global(m_cx, JS_NewGlobalObject(m_cx, &kGlobalClass, nullptr,
                                                         JS::FireOnNewGlobalHook, realmOptions));
        ready = global;
        if (ready) {
            JSAutoRealm realm(m_cx, global);
            ready = JS::InitRealmStandardClasses(m_cx) && defineHostGlobals(global);
        }
        if (ready)
            m_global = std::make_unique<JS::PersistentRootedObject>(m_cx, global);
    }
    if (!ready) {
        tearDown();
        return unavailable;
    }
    m_watchdog = std::make_unique<Watchdog>(m_cx);
    return std::nullopt;
}

void ScriptEngine::Context::tearDown()
{
    if (!m_cx)
        return;
    m_watchdog.reset();
    // Roots go before their context.
    m_timers.clear();
    if (m_jobQueue)
        m_jobQueue->jobs.clear();
    m_global.reset();
    JS_DestroyContext(m_cx);
    m_cx = nullptr;
    m_jobQueue.reset();
}

bool ScriptEngine::Context::defineHostGlobals(JS::HandleObject global)
{
    if (!JS_DefineFunction(m_cx, global, "setTimeout", &Context::setTimeoutNative, 2, 0)
        || !JS_DefineFunction(m_cx, global, "clearTimeout", &Context::clearTimeoutNative, 1, 0))
        return false;
    JS::RootedObject console(m_cx, JS_NewPlainObject(m_cx));
    if (!console)
        return false;
    for (const char *name : {"log", "info", "warn", "error", "debug", "trace"}) {
        if (!JS_DefineFunction(m_cx, console, name, &Context::consoleNative, 0, JSPROP_ENUMERATE))
            return false;
    }
    if (!JS_DefineProperty(m_cx, global, "console", console, 0))
        return false;

    JS::CompileOptions options(m_cx);
    options.setFileAndLine("host-prelude.js", 1);
    JS::SourceText<char16_t> source;
    if (!source.init(m_cx, kHostPrelude, std::char_traits<char16_t>::length(kHostPrelude),
                     JS::SourceOwnership::Borrowed))
        return false;
    JS::RootedValue ignored(m_cx);
    return JS::Evaluate(m_cx, options, source, &ignored);
}

void ScriptEngine::Context::beginRun()
{
    m_running = true;
    m_timedOut = false;
    m_outOfMemory = false;
    m_deadline = Clock::now() + m_options.timeLimit;
    m_watchdog->arm(m_deadline);
}

void ScriptEngine::Context::endRun()
{
    m_watchdog->disarm();
    m_running = false;
    // Nothing of this run reaches the next one.
    m_timers.clear();
    m_jobQueue->jobs.clear();
    JS_ClearPendingException(m_cx);
    if (m_options.collectGarbageOften)
        JS_GC(m_cx);
    else
        JS_MaybeGC(m_cx);
}

bool ScriptEngine::Context::pastDeadline()
{
    if (m_running && Clock::now() >= m_deadline)
        m_timedOut = true;
    return m_timedOut;
}

bool ScriptEngine::Context::onInterrupt(JSContext *cx)
{
    Context *self = from(cx);
    // False ends the running script without an exception it could catch.
    return !(self && self->pastDeadline());
}

void ScriptEngine::Context::onOutOfMemory(JSContext *, void *data)
{
    static_cast<Context *>(data)->m_outOfMemory = true;
}

ScriptError ScriptEngine::Context::failure(ScriptError::Kind exceptionKind)
{
    if (m_timedOut) {
        JS_ClearPendingException(m_cx);
        return makeError(ScriptError::Kind::TimeLimit,
                         QStringLiteral("The script ran longer than %1 ms and was stopped.")
                             .arg(m_options.timeLimit.count()));
    }
    if (m_outOfMemory || JS_IsThrowingOutOfMemory(m_cx)) {
        JS_ClearPendingException(m_cx);
        return makeError(ScriptError::Kind::OutOfMemory,
                         QStringLiteral("The script ran out of memory."));
    }
    JS::RootedValue exception(m_cx);
    if (!JS_IsExceptionPending(m_cx) || !JS_GetPendingException(m_cx, &exception)) {
        JS_ClearPendingException(m_cx);
        return makeError(ScriptError::Kind::Exception, QStringLiteral("The script was stopped."));
    }
    JS_ClearPendingException(m_cx);
    return errorFromValue(exceptionKind, exception);
}

ScriptError ScriptEngine::Context::errorFromValue(ScriptError::Kind kind, JS::HandleValue value)
{
    ScriptError error;
    error.kind = kind;
    if (value.isObject()) {
        JS::RootedObject object(m_cx, &value.toObject());
        if (const JSErrorReport *report = JS_ErrorFromException(m_cx, object)) {
            error.fileName = QString::fromUtf8(report->filename);
            error.line = int(report->lineno);
            error.column = int(report->column);
        }
    }
    // String(value), as a script would render it; that may run script code and fail itself.
    JS::RootedString text(m_cx, JS::ToString(m_cx, value));
    bool ok = false;
    if (text)
        error.message = toQString(m_cx, text, &ok);
    if (!ok) {
        JS_ClearPendingException(m_cx);
        error.message = QStringLiteral("The script threw an exception that cannot be shown.");
    }
    return error;
}

bool ScriptEngine::Context::keepGoingAfterCallback(const char *what)
{
    // An uncatchable stop (time limit, out of memory) ends the run; an ordinary exception in
    // a timer or job is the script's own business, as in a browser.
    if (m_timedOut || m_outOfMemory || JS_IsThrowingOutOfMemory(m_cx)
        || !JS_IsExceptionPending(m_cx))
        return false;
    JS::RootedValue exception(m_cx);
    if (JS_GetPendingException(m_cx, &exception)) {
        JS_ClearPendingException(m_cx);
        const ScriptError error = errorFromValue(ScriptError::Kind::Exception, exception);
        qCDebug(lcScript).noquote() << label() << what << "threw:" << error.message;
    }
    JS_ClearPendingException(m_cx);
    return !m_timedOut;
}

bool ScriptEngine::Context::runJobs()
{
    while (!m_jobQueue->jobs.empty()) {
        if (pastDeadline())
            return false;
        JS::RootedObject job(m_cx, *m_jobQueue->jobs.front());
        m_jobQueue->jobs.pop_front();
        stressCollect();
        JS::RootedValue ignored(m_cx);
        if (!JS::Call(m_cx, JS::UndefinedHandleValue, job, JS::HandleValueArray::empty(), &ignored)
            && !keepGoingAfterCallback("a promise job"))
            return false;
    }
    return true;
}

bool ScriptEngine::Context::runNextTimer()
{
    const auto next = std::min_element(m_timers.begin(), m_timers.end(),
                                       [](const Timer &a, const Timer &b) {
                                           return a.due != b.due ? a.due < b.due : a.order < b.order;
                                       });
    Timer timer = std::move(*next);
    m_timers.erase(next);
    m_clock = std::max(m_clock, timer.due);

    JS::RootedValue callback(m_cx, JS::ObjectValue(**timer.callback));
    JS::RootedObject extra(m_cx, *timer.arguments);
    timer = Timer(); // the rooted copies above keep the callback alive
    uint32_t count = 0;
    if (!JS::GetArrayLength(m_cx, extra, &count))
        return keepGoingAfterCallback("a timer");
    JS::RootedValueVector arguments(m_cx);
    JS::RootedValue argument(m_cx);
    for (uint32_t i = 0; i < count; ++i) {
        if (!JS_GetElement(m_cx, extra, i, &argument) || !arguments.append(argument))
            return keepGoingAfterCallback("a timer");
    }
    stressCollect();
    JS::RootedValue ignored(m_cx);
    if (!JS::Call(m_cx, JS::UndefinedHandleValue, callback, arguments, &ignored))
        return keepGoingAfterCallback("a timer");
    return true;
}

std::optional<ScriptError> ScriptEngine::Context::settle(JS::MutableHandleValue result)
{
    JS::RootedObject promise(m_cx);
    if (result.isObject()) {
        JS::RootedObject object(m_cx, &result.toObject());
        if (JS::IsPromiseObject(object))
            promise = object;
    }
    for (;;) {
        if (!runJobs())
            return failure();
        if (promise && JS::GetPromiseState(promise) != JS::PromiseState::Pending)
            break;
        if (m_timers.empty())
            break;
        if (pastDeadline() || !runNextTimer())
            return failure();
    }
    if (!promise)
        return std::nullopt;
    switch (JS::GetPromiseState(promise)) {
    case JS::PromiseState::Pending:
        return makeError(ScriptError::Kind::Unsettled,
                         QStringLiteral("The script's promise never settled."));
    case JS::PromiseState::Rejected: {
        JS::RootedValue reason(m_cx, JS::GetPromiseResult(promise));
        return errorFromValue(ScriptError::Kind::Exception, reason);
    }
    case JS::PromiseState::Fulfilled:
        result.set(JS::GetPromiseResult(promise));
        break;
    }
    return std::nullopt;
}

ScriptStatus ScriptEngine::Context::evaluate(const QString &text, const QString &fileName)
{
    const QByteArray name = fileName.toUtf8();
    JS::CompileOptions options(m_cx);
    options.setFileAndLine(name.constData(), 1);
    JS::SourceText<char16_t> source;
    if (!source.init(m_cx, reinterpret_cast<const char16_t *>(text.utf16()),
                     std::size_t(text.size()), JS::SourceOwnership::Borrowed))
        return failure();
    JS::RootedScript script(m_cx, JS::Compile(m_cx, options, source));
    if (!script)
        return failure(ScriptError::Kind::SyntaxError);
    stressCollect();
    JS::RootedValue result(m_cx);
    if (!JS_ExecuteScript(m_cx, script, &result))
        return failure();
    if (auto error = settle(&result))
        return *error;
    return std::monostate{};
}

ScriptEngine::Context::Lookup ScriptEngine::Context::lookup(const QString &path,
                                                            JS::MutableHandleObject holder,
                                                            JS::MutableHandleValue function)
{
    JS::RootedValue value(m_cx, JS::ObjectValue(**m_global));
    JS::RootedObject owner(m_cx);
    for (const QString &part : path.split(QLatin1Char('.'))) {
        if (part.isEmpty() || !value.isObject())
            return Lookup::Missing;
        owner = &value.toObject();
        if (!JS_GetUCProperty(m_cx, owner, reinterpret_cast<const char16_t *>(part.utf16()),
                              std::size_t(part.size()), &value))
            return Lookup::Failed;
    }
    if (!value.isObject() || !JS::IsCallable(&value.toObject()))
        return Lookup::Missing;
    holder.set(owner);
    function.set(value);
    return Lookup::Found;
}

bool ScriptEngine::Context::hasFunction(const QString &path)
{
    JS::RootedObject holder(m_cx);
    JS::RootedValue function(m_cx);
    const bool found = lookup(path, &holder, &function) == Lookup::Found;
    JS_ClearPendingException(m_cx);
    return found;
}

bool ScriptEngine::Context::toScriptValue(const QJsonValue &value, JS::MutableHandleValue out)
{
    switch (value.type()) {
    case QJsonValue::Null:
        out.setNull();
        return true;
    case QJsonValue::Bool:
        out.setBoolean(value.toBool());
        return true;
    case QJsonValue::Double:
        out.setNumber(value.toDouble());
        return true;
    case QJsonValue::String: {
        JSString *string = toScriptString(m_cx, value.toString());
        if (!string)
            return false;
        out.setString(string);
        return true;
    }
    case QJsonValue::Array:
    case QJsonValue::Object: {
        const QJsonDocument document = value.isArray() ? QJsonDocument(value.toArray())
                                                       : QJsonDocument(value.toObject());
        const QString json = QString::fromUtf8(document.toJson(QJsonDocument::Compact));
        return JS_ParseJSON(m_cx, reinterpret_cast<const char16_t *>(json.utf16()),
                            uint32_t(json.size()), out);
    }
    case QJsonValue::Undefined:
        break;
    }
    out.setUndefined();
    return true;
}

std::optional<ScriptError> ScriptEngine::Context::call(const QString &path,
                                                       const QJsonArray &arguments,
                                                       JS::MutableHandleValue result)
{
    JS::RootedObject holder(m_cx);
    JS::RootedValue function(m_cx);
    switch (lookup(path, &holder, &function)) {
    case Lookup::Found:
        break;
    case Lookup::Missing:
        return makeError(ScriptError::Kind::NotLoaded,
                         QStringLiteral("The function %1 is not loaded.").arg(path));
    case Lookup::Failed:
        return failure();
    }
    JS::RootedValueVector values(m_cx);
    JS::RootedValue value(m_cx);
    for (const QJsonValue &argument : arguments) {
        if (!toScriptValue(argument, &value) || !values.append(value))
            return failure();
    }
    stressCollect();
    JS::RootedValue self(m_cx, JS::ObjectValue(*holder));
    if (!JS::Call(m_cx, self, function, values, result))
        return failure();
    return settle(result);
}

ScriptResult<std::optional<QString>> ScriptEngine::Context::toText(JS::HandleValue value)
{
    if (value.isUndefined())
        return std::optional<QString>();
    JS::RootedString string(m_cx, JS::ToString(m_cx, value));
    if (!string)
        return failure();
    bool ok = false;
    QString text = toQString(m_cx, string, &ok);
    if (!ok)
        return failure();
    return std::optional<QString>(std::move(text));
}

ScriptResult<QJsonValue> ScriptEngine::Context::toJson(JS::HandleValue value)
{
    if (value.isUndefined()) // JS_Stringify would write "null"
        return QJsonValue(QJsonValue::Undefined);
    JS::RootedValue copy(m_cx, value);
    QString json;
    if (!JS_Stringify(m_cx, &copy, nullptr, JS::NullHandleValue, &appendJson, &json))
        return failure();
    // QJsonDocument reads only arrays and objects at the top.
    QJsonParseError parseError;
    QByteArray wrapped = json.toUtf8();
    wrapped.prepend('[');
    wrapped.append(']');
    const QJsonDocument document = QJsonDocument::fromJson(wrapped, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isArray())
        return makeError(ScriptError::Kind::Exception,
                         QStringLiteral("The script's result cannot be read as JSON: %1.")
                             .arg(parseError.errorString()));
    return document.array().at(0);
}

bool ScriptEngine::Context::setTimeoutNative(JSContext *cx, unsigned argc, JS::Value *vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    Context *self = from(cx);
    if (!args.get(0).isObject() || !JS::IsCallable(&args[0].toObject())) {
        // Strings of code are not run.
        JS_ReportErrorASCII(cx, "setTimeout expects a function");
        return false;
    }
    double delay = 0;
    if (args.length() > 1 && !JS::ToNumber(cx, args[1], &delay))
        return false;
    if (!(delay > 0)) // also NaN
        delay = 0;
    JS::RootedObject callback(cx, &args[0].toObject());
    const JS::HandleValueArray all(args);
    JS::RootedObject extra(cx, args.length() > 2
                                   ? JS::NewArrayObject(cx, JS::HandleValueArray::subarray(
                                                                all, 2, args.length() - 2))
                                   : JS::NewArrayObject(cx, 0));
    if (!extra)
        return false;
    self->stressCollect();

    Timer timer;
    timer.id = self->m_nextTimerId;
    self->m_nextTimerId = self->m_nextTimerId == std::numeric_limits<int>::max()
                              ? 1
                              : self->m_nextTimerId + 1;
    timer.due = self->m_clock + delay;
    timer.order = self->m_timerOrder++;
    timer.callback = std::make_unique<JS::PersistentRootedObject>(cx, callback);
    timer.arguments = std::make_unique<JS::PersistentRootedObject>(cx, extra);
    self->m_timers.push_back(std::move(timer));
    args.rval().setInt32(self->m_timers.back().id);
    return true;
}

bool ScriptEngine::Context::clearTimeoutNative(JSContext *cx, unsigned argc, JS::Value *vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    Context *self = from(cx);
    if (args.get(0).isInt32()) {
        const int id = args[0].toInt32();
        std::erase_if(self->m_timers, [id](const Timer &timer) { return timer.id == id; });
    }
    args.rval().setUndefined();
    return true;
}

bool ScriptEngine::Context::consoleNative(JSContext *cx, unsigned argc, JS::Value *vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setUndefined();
    if (!lcScript().isDebugEnabled())
        return true;
    QStringList parts;
    JS::RootedString string(cx);
    for (unsigned i = 0; i < args.length(); ++i) {
        string = JS::ToString(cx, args[i]);
        bool ok = false;
        if (string)
            parts.append(toQString(cx, string, &ok));
        if (!ok) {
            if (!JS_IsExceptionPending(cx))
                return false; // stopped: pass it on
            JS_ClearPendingException(cx);
            parts.append(QStringLiteral("<unprintable>"));
        }
    }
    qCDebug(lcScript).noquote() << from(cx)->label() << parts.join(QLatin1Char(' '));
    return true;
}

// --- ScriptEngine ---

ScriptEngine::ScriptEngine(const QString &label) : ScriptEngine(label, Options()) {}

ScriptEngine::ScriptEngine(const QString &label, Options options)
    : m_context(std::make_unique<Context>(label, options))
{
}

ScriptEngine::~ScriptEngine() = default;

QString ScriptEngine::label() const
{
    return m_context->label();
}

ScriptStatus ScriptEngine::evaluateResource(const QString &path)
{
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return makeError(ScriptError::Kind::ScriptMissing,
                         QStringLiteral("The script %1 was not found.").arg(path));
    const QByteArray bytes = file.readAll();
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString source = decoder.decode(bytes);
    if (decoder.hasError())
        return makeError(ScriptError::Kind::ScriptUnreadable,
                         QStringLiteral("The script %1 is not valid UTF-8.").arg(path));
    return evaluate(source, path);
}

ScriptStatus ScriptEngine::evaluate(const QString &source, const QString &fileName)
{
    return m_context->run([&] { return m_context->evaluate(source, fileName); });
}

bool ScriptEngine::hasFunction(const QString &path)
{
    const ScriptResult<bool> found =
        m_context->run([&]() -> ScriptResult<bool> { return m_context->hasFunction(path); });
    return found.ok() && found.value();
}

ScriptResult<std::optional<QString>> ScriptEngine::callForText(const QString &path,
                                                               const QJsonArray &arguments)
{
    return m_context->run([&]() -> ScriptResult<std::optional<QString>> {
        JS::RootedValue result(m_context->cx());
        if (auto error = m_context->call(path, arguments, &result))
            return *error;
        return m_context->toText(result);
    });
}

ScriptResult<QJsonValue> ScriptEngine::callForJson(const QString &path,
                                                   const QJsonArray &arguments)
{
    return m_context->run([&]() -> ScriptResult<QJsonValue> {
        JS::RootedValue result(m_context->cx());
        if (auto error = m_context->call(path, arguments, &result))
            return *error;
        return m_context->toJson(result);
    });
}

void ScriptEngine::collectGarbage()
{
    m_context->collectGarbage();
}
