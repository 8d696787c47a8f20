#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QString>

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

// Why a script operation failed. description() is the text shown to the user.
struct ScriptError final
{
    enum class Kind {
        ScriptMissing,     // the script file or resource does not exist
        ScriptUnreadable,  // the script is not valid UTF-8
        SyntaxError,       // the script did not compile
        Exception,         // the script threw, or the promise it returned was rejected
        TimeLimit,         // the run went past the engine's time limit and was stopped
        OutOfMemory,       // the run went past the engine's heap limit
        NotLoaded,         // the function called is not defined (its script is not loaded)
        Unsettled,         // the result is a promise that nothing is left to settle
        EngineUnavailable, // the engine could not be started
    };

    Kind kind = Kind::Exception;
    // For SyntaxError and Exception: the thrown value as String(value) renders it
    // ("TypeError: x is null"); for the other kinds the same text as description().
    QString message;
    // Where the error was thrown, when the engine knows (line 1-based, column 0-based).
    QString fileName;
    int line = 0;
    int column = 0;

    [[nodiscard]] QString description() const;
};

// A value or the ScriptError that prevented it.
template<typename T>
class [[nodiscard]] ScriptResult final
{
public:
    ScriptResult(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    ScriptResult(ScriptError error) : m_state(std::in_place_index<1>, std::move(error)) {}

    [[nodiscard]] bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }
    [[nodiscard]] const T &value() const & { return std::get<0>(m_state); }
    [[nodiscard]] T &&value() && { return std::get<0>(std::move(m_state)); }
    [[nodiscard]] const ScriptError &error() const { return std::get<1>(m_state); }

private:
    std::variant<T, ScriptError> m_state;
};

using ScriptStatus = ScriptResult<std::monostate>;

// One JavaScript engine (a SpiderMonkey context with one global) living on its own serial
// queue. The context is created on the queue's thread at the first operation, used only there
// and destroyed there with the engine. Every operation enters the queue synchronously, so it
// may be called from any thread (calls are serialised) but never from inside a script callback.
//
// The global offers what the bundled browser libraries expect of a page: globalThis, global,
// self and window (the global itself), location (a local file page), an XMLHttpRequest stub
// that never goes to the network (every request answers 404), setTimeout/clearTimeout and
// console (to the debug log, category "brindlex.script").
//
// Each operation is one run: the script or call, then the promise job queue and the timers,
// pumped until its result settles. Timers fire in due order on a clock of their own without
// waiting in real time. Whatever is still queued when a run ends is dropped, so nothing carries
// over between runs but the global's state. A run that passes the time limit is stopped; the
// engine stays usable afterwards.
class ScriptEngine final
{
public:
    struct Options
    {
        std::chrono::milliseconds timeLimit{10000};
        std::size_t heapLimitBytes = std::size_t(512) << 20;
        // Collects garbage at every point where the engine holds values between calls into
        // the script (tests use it to catch values that are not rooted).
        bool collectGarbageOften = false;
    };

    // LABEL names the engine's queue (for example "com.brindlex.jsonrepair").
    explicit ScriptEngine(const QString &label);
    ScriptEngine(const QString &label, Options options);
    ~ScriptEngine();
    ScriptEngine(const ScriptEngine &) = delete;
    ScriptEngine &operator=(const ScriptEngine &) = delete;

    [[nodiscard]] QString label() const;

    // Reads a UTF-8 script from a resource path such as ":/scripts/jsonrepair.js" (or a file
    // path) and evaluates it in the global scope.
    ScriptStatus evaluateResource(const QString &path);
    // Evaluates SOURCE in the global scope; FILE_NAME appears in error locations.
    ScriptStatus evaluate(const QString &source,
                          const QString &fileName = QStringLiteral("inline.js"));

    // True when PATH ("html_beautify", "jsonrepair.jsonrepair") names a function.
    [[nodiscard]] bool hasFunction(const QString &path);

    // Calls the function at PATH with this set to the object holding it. Arguments are
    // converted by type: texts become strings, numbers, Booleans and null stay what they are,
    // arrays and objects become script objects. A promise result is settled first.
    // Text: String(result), or nothing when the result is undefined (null gives "null").
    ScriptResult<std::optional<QString>> callForText(const QString &path,
                                                     const QJsonArray &arguments = {});
    // JSON: the result as JSON.stringify sees it; undefined gives QJsonValue::Undefined.
    ScriptResult<QJsonValue> callForJson(const QString &path, const QJsonArray &arguments = {});

    // Frees what the scripts no longer reach.
    void collectGarbage();

private:
    class Context;
    std::unique_ptr<Context> m_context;
};
