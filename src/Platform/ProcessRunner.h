#pragma once

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

enum class ProcessExitStatus {
    Normal, // the program exited by itself; see exitCode
    Crashed, // a signal ended it; see signal
    TimedOut, // killed at the time limit
    OutputLimitExceeded, // killed when its output passed the limit
    Cancelled, // stopped by its owner
    FailedToStart, // never ran; see errorText
};

// How a child program ended.
struct ProcessExit
{
    ProcessExitStatus status = ProcessExitStatus::FailedToStart;
    int exitCode = -1; // when it exited by itself
    int signal = 0; // when a signal ended it
    QString errorText; // a sentence for anything but a normal exit

    [[nodiscard]] bool succeeded() const
    {
        return status == ProcessExitStatus::Normal && exitCode == 0;
    }
};

// How a child program ended and what it printed.
struct ProcessResult : ProcessExit
{
    QByteArray standardOutput; // with mergeStandardError, standard error as well
    QByteArray standardError;
};

// One program to run: always an argument list, never a shell line built from input.
struct ProcessRequest
{
    static constexpr qint64 kDefaultOutputLimit = 16 * 1024 * 1024;

    QString program; // a path, or a name looked up on the child's PATH
    QStringList arguments;
    std::optional<QByteArray> standardInput; // written, then closed; none: the null device
    QString workingDirectory; // empty: the caller's
    QMap<QString, QString> environment; // added to (or replacing) the inherited variables
    bool inheritEnvironment = true; // false: the child sees only `environment`
    bool mergeStandardError = false; // standard error into standardOutput, in order
    std::chrono::milliseconds timeLimit {0}; // 0: none
    // Bytes kept of both channels together; a program printing more is killed. 0: no limit.
    qint64 outputLimit = kDefaultOutputLimit;
};

// Runs child programs. run() waits on the calling thread and needs no event loop (for worker
// threads, or a short program on the main thread); an object runs one program at a time on a
// thread of its own and reports on the object's thread, from which it is also driven. A time
// limit or the output limit kills the program and what it started (its process group).
class ProcessRunner final : public QObject
{
    Q_OBJECT

public:
    enum class Channel { StandardOutput, StandardError };
    using OutputHandler = std::function<void(Channel channel, const QByteArray &bytes)>;

    // Runs REQUEST to its end. HANDLER, if given, gets each piece of output as it is read, on
    // the calling thread (only the bytes that are also kept in the result).
    [[nodiscard]] static ProcessResult run(const ProcessRequest &request,
                                           const OutputHandler &handler = {});
    // The absolute path of NAME: NAME itself when it holds a slash, else the first executable
    // file of that name in SEARCHPATHS (folders, in order); empty when there is none.
    [[nodiscard]] static QString findProgram(const QString &name, const QStringList &searchPaths);

    explicit ProcessRunner(QObject *parent = nullptr);
    // Kills a program that is still running and waits for it; no signal follows.
    ~ProcessRunner() override;

    // Starts REQUEST on a background thread; false (and nothing started) while one is running.
    // Every outcome, a failure to start included, arrives through finished().
    bool start(const ProcessRequest &request);
    // Kills the running program; finished() then reports Cancelled.
    void cancel();
    [[nodiscard]] bool isRunning() const { return m_running; }

Q_SIGNALS:
    void outputReceived(ProcessRunner::Channel channel, const QByteArray &bytes);
    // The last signal of a run; isRunning() is already false, so the slot may start another.
    void finished(const ProcessResult &result);

private:
    struct Run;
    std::shared_ptr<Run> m_run;
    bool m_running = false;
};
