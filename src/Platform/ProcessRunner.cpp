#include "Platform/ProcessRunner.h"

#include "Platform/ChildProcess.h"

#include <atomic>
#include <thread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

constexpr std::chrono::milliseconds kExitPollInterval {10}; // only without a pidfd
constexpr qsizetype kReadChunk = 64 * 1024;

// A descriptor closed with its owner.
struct Descriptor
{
    int fd = -1;
    Descriptor() = default;
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    ~Descriptor() { close(); }
    [[nodiscard]] bool isOpen() const { return fd >= 0; }
    void close()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
};

// A pipe whose ends are close-on-exec and above the standard descriptors.
bool makePipe(Descriptor &readEnd, Descriptor &writeEnd)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return false;
    for (int &end : ends) {
        if (end < 3) {
            const int moved = ::fcntl(end, F_DUPFD_CLOEXEC, 3);
            ::close(end);
            end = moved;
        }
    }
    readEnd.fd = ends[0];
    writeEnd.fd = ends[1];
    return readEnd.isOpen() && writeEnd.isOpen();
}

void setNonBlocking(const Descriptor &descriptor)
{
    if (descriptor.isOpen())
        ::fcntl(descriptor.fd, F_SETFL, ::fcntl(descriptor.fd, F_GETFL) | O_NONBLOCK);
}

QString seconds(std::chrono::milliseconds duration)
{
    return QString::number(double(duration.count()) / 1000.0);
}

QString signalName(int signal)
{
    const char *abbreviation = sigabbrev_np(signal);
    return abbreviation ? QStringLiteral("SIG") + QString::fromLatin1(abbreviation)
                        : QString::number(signal);
}

// The one loop behind both forms: feeds standard input, reads both channels, watches the time
// limit, the output limit and a cancel request, and reaps the child.
ProcessResult runProcess(const ProcessRequest &request, const ProcessRunner::OutputHandler &handler,
                         int wakeFd, const std::atomic<bool> *cancelled)
{
    using Channel = ProcessRunner::Channel;
    ProcessResult result;

    Descriptor outRead, outWrite, errRead, errWrite, inRead, inWrite;
    if (!makePipe(outRead, outWrite)
        || (!request.mergeStandardError && !makePipe(errRead, errWrite))
        || (request.standardInput && !makePipe(inRead, inWrite))) {
        result.errorText
            = QStringLiteral("Could not start %1: %2").arg(request.program, qt_error_string(errno));
        return result;
    }

    ChildProcess child;
    ChildProcess::Stdio stdio;
    stdio.input = inRead.fd;
    stdio.output = outWrite.fd;
    stdio.error = request.mergeStandardError ? outWrite.fd : errWrite.fd;
    const ChildProcess::Spec spec {request.program, request.arguments, request.workingDirectory,
                                   request.environment, request.inheritEnvironment};
    if (std::optional<QString> failure = child.start(spec, stdio)) {
        result.errorText = *failure;
        return result;
    }
    inRead.close();
    outWrite.close();
    errWrite.close();
    setNonBlocking(outRead);
    setNonBlocking(errRead);
    setNonBlocking(inWrite);

    const QByteArray input = request.standardInput.value_or(QByteArray());
    qsizetype written = 0;
    if (input.isEmpty())
        inWrite.close();

    using Clock = std::chrono::steady_clock;
    const bool hasDeadline = request.timeLimit.count() > 0;
    const Clock::time_point deadline
        = hasDeadline ? Clock::now() + request.timeLimit : Clock::time_point::max();
    const bool limited = request.outputLimit > 0;
    qint64 kept = 0;
    std::optional<ProcessExitStatus> stoppedAs; // why we killed it, if we did
    std::optional<ChildProcess::Exit> exit;
    QByteArray buffer(kReadChunk, Qt::Uninitialized);

    // Reads once from DESCRIPTOR; false when nothing more is there for now.
    const auto readFrom = [&](Descriptor &descriptor, Channel channel) {
        const ssize_t count = ::read(descriptor.fd, buffer.data(), buffer.size());
        if (count < 0) {
            if (errno == EINTR)
                return true;
            if (errno != EAGAIN)
                descriptor.close();
            return false;
        }
        if (count == 0) {
            descriptor.close();
            return false;
        }
        qint64 take = count;
        if (limited && kept + count > request.outputLimit) {
            take = request.outputLimit - kept;
            stoppedAs = ProcessExitStatus::OutputLimitExceeded;
        }
        if (take > 0) {
            const QByteArray piece = buffer.left(qsizetype(take));
            (channel == Channel::StandardOutput ? result.standardOutput : result.standardError)
                .append(piece);
            kept += take;
            if (handler)
                handler(channel, piece);
        }
        return !stoppedAs;
    };
    const auto writeInput = [&] {
        const ssize_t count
            = ::write(inWrite.fd, input.constData() + written, input.size() - written);
        if (count > 0)
            written += count;
        else if (count < 0 && errno != EAGAIN && errno != EINTR)
            inWrite.close(); // the program closed its input (EPIPE): it wants no more
        if (written == input.size())
            inWrite.close();
    };

    bool ended = false;
    while (!ended) {
        if (!stoppedAs && cancelled && cancelled->load())
            stoppedAs = ProcessExitStatus::Cancelled;
        int timeout = -1;
        if (!stoppedAs && hasDeadline) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                stoppedAs = ProcessExitStatus::TimedOut;
            timeout = int(std::min<long long>(left.count(), 24 * 3600 * 1000));
        }
        if (stoppedAs) {
            exit = child.kill();
            break;
        }
        if (child.exitDescriptor() < 0)
            timeout = timeout < 0 ? int(kExitPollInterval.count())
                                  : std::min(timeout, int(kExitPollInterval.count()));

        pollfd watches[5];
        int count = 0;
        const auto watch = [&](int fd, short events) {
            if (fd < 0)
                return -1;
            watches[count] = pollfd {fd, events, 0};
            return count++;
        };
        const int outIndex = watch(outRead.fd, POLLIN);
        const int errIndex = watch(errRead.fd, POLLIN);
        const int inIndex = watch(inWrite.fd, POLLOUT);
        const int exitIndex = watch(child.exitDescriptor(), POLLIN);
        const int wakeIndex = watch(wakeFd, POLLIN);
        if (::poll(watches, nfds_t(count), timeout) < 0 && errno != EINTR)
            break; // cannot happen with valid descriptors; the child is killed below
        const auto ready = [&](int index) { return index >= 0 && watches[index].revents != 0; };

        if (ready(wakeIndex))
            continue; // the cancel flag is read at the top
        if (ready(outIndex))
            readFrom(outRead, Channel::StandardOutput);
        if (ready(errIndex) && !stoppedAs)
            readFrom(errRead, Channel::StandardError);
        if (ready(inIndex))
            writeInput();
        if (stoppedAs)
            continue;
        if (exitIndex < 0 || ready(exitIndex)) {
            exit = child.tryReap();
            ended = exit.has_value();
        }
    }
    if (child.isStarted())
        exit = child.kill(); // only after a failed poll

    // What the program wrote before it ended is in the pipes; take it without waiting for
    // programs it left behind, which may hold the pipes open.
    if (stoppedAs != ProcessExitStatus::OutputLimitExceeded) {
        while (outRead.isOpen() && readFrom(outRead, Channel::StandardOutput)) { }
        while (errRead.isOpen() && readFrom(errRead, Channel::StandardError)) { }
    }

    if (exit) {
        result.exitCode = exit->exitCode;
        result.signal = exit->signal;
    }
    if (stoppedAs) {
        result.status = *stoppedAs;
        switch (*stoppedAs) {
        case ProcessExitStatus::TimedOut:
            result.errorText
                = QStringLiteral("%1 did not finish within %2 seconds and was stopped.")
                      .arg(request.program, seconds(request.timeLimit));
            break;
        case ProcessExitStatus::OutputLimitExceeded:
            result.errorText = QStringLiteral("%1 printed more than %2 bytes and was stopped.")
                                   .arg(request.program)
                                   .arg(request.outputLimit);
            break;
        default:
            result.errorText = QStringLiteral("%1 was stopped.").arg(request.program);
            break;
        }
    } else if (exit && exit->crashed) {
        result.status = ProcessExitStatus::Crashed;
        result.errorText = QStringLiteral("%1 was ended by signal %2.")
                               .arg(request.program, signalName(exit->signal));
    } else {
        result.status = ProcessExitStatus::Normal;
    }
    return result;
}

} // namespace

struct ProcessRunner::Run
{
    std::atomic<bool> cancelled {false};
    int wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    std::thread thread;

    ~Run()
    {
        if (thread.joinable())
            thread.join();
        if (wakeFd >= 0)
            ::close(wakeFd);
    }
    void cancel()
    {
        cancelled = true;
        const uint64_t one = 1;
        if (wakeFd >= 0 && ::write(wakeFd, &one, sizeof one) < 0) {
            // Already signalled (the counter is full): the loop wakes all the same.
        }
    }
};

ProcessResult ProcessRunner::run(const ProcessRequest &request, const OutputHandler &handler)
{
    return runProcess(request, handler, -1, nullptr);
}

QString ProcessRunner::findProgram(const QString &name, const QStringList &searchPaths)
{
    return ChildProcess::findProgram(name, searchPaths);
}

ProcessRunner::ProcessRunner(QObject *parent) : QObject(parent) { }

ProcessRunner::~ProcessRunner()
{
    if (m_run)
        m_run->cancel();
    m_run.reset(); // joins the thread; reports it still posts are dropped with this object
}

bool ProcessRunner::start(const ProcessRequest &request)
{
    if (m_running)
        return false;
    auto run = std::make_shared<Run>();
    m_run = run;
    m_running = true;
    // Reports are posted to this object: the destructor joins the thread before the object
    // goes, and events still queued for it are dropped with it.
    run->thread = std::thread([this, request, run = run.get()] {
        const ProcessResult result = runProcess(
            request,
            [this](Channel channel, const QByteArray &bytes) {
                QMetaObject::invokeMethod(
                    this, [this, channel, bytes] { Q_EMIT outputReceived(channel, bytes); },
                    Qt::QueuedConnection);
            },
            run->wakeFd, &run->cancelled);
        QMetaObject::invokeMethod(
            this,
            [this, result, run] {
                if (m_run.get() != run)
                    return;
                m_run.reset(); // the thread has nothing left to do; joining is immediate
                m_running = false;
                Q_EMIT finished(result);
            },
            Qt::QueuedConnection);
    });
    return true;
}

void ProcessRunner::cancel()
{
    if (m_run)
        m_run->cancel();
}
