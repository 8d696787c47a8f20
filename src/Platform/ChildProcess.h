#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

#include <sys/types.h>

// One child process started with posix_spawn, shared by ProcessRunner and PseudoTerminalRunner.
// The program gets an argument vector (never a shell line), default signal handling and an
// empty signal mask, and only the standard descriptors: every other descriptor is closed in the
// child, whether or not it was marked close-on-exec. The child leads a new process group (or a
// new session, on a terminal), so a time limit or a stop reaches what it started as well.
// The owner reaps it; the destructor kills and reaps a child that is still there, so no zombie
// is left behind.
class ChildProcess final
{
public:
    struct Spec
    {
        QString program; // a path, or a name looked up on the child's PATH
        QStringList arguments;
        QString workingDirectory; // empty: the caller's
        QMap<QString, QString> environment; // added to (or replacing) the inherited variables
        bool inheritEnvironment = true; // false: the child sees only `environment`
    };

    // Where the child's standard descriptors come from. A descriptor of -1 means the null
    // device. With `terminal`, the child starts a new session and opens that terminal (the
    // slave side of a pseudo-terminal) as descriptors 0, 1 and 2 and as its controlling terminal.
    struct Stdio
    {
        int input = -1;
        int output = -1;
        int error = -1;
        QString terminal;
    };

    struct Exit
    {
        bool crashed = false; // ended by a signal
        int exitCode = -1; // when not crashed
        int signal = 0; // when crashed
    };

    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    // Starts the program; on failure returns a sentence saying why and leaves nothing running.
    [[nodiscard]] std::optional<QString> start(const Spec &spec, const Stdio &stdio);

    [[nodiscard]] bool isStarted() const { return m_pid > 0; }
    [[nodiscard]] pid_t pid() const { return m_pid; }
    // Readable once the child has ended (a pidfd); -1 when the kernel has none, so poll instead.
    [[nodiscard]] int exitDescriptor() const { return m_pidfd; }

    // Signals the child's whole process group; nothing once it has been reaped.
    void signalGroup(int signal) const;
    // Reaps the child if it has ended.
    std::optional<Exit> tryReap();
    // Waits for the child to end, at most LIMIT; after that a background thread reaps it.
    std::optional<Exit> waitFor(std::chrono::milliseconds limit);
    // SIGKILL to the group, then waitFor(LIMIT).
    std::optional<Exit> kill(std::chrono::milliseconds limit = std::chrono::seconds(5));

    // The absolute path of NAME: NAME itself when it holds a slash, else the first executable
    // file called NAME in the folders of SEARCHPATHS; empty when there is none.
    [[nodiscard]] static QString findProgram(const QString &name, const QStringList &searchPaths);
    // Pipes to children must not kill this process with SIGPIPE; Qt's own process code does the
    // same. Children still start with the default action.
    static void ignoreBrokenPipeSignal();

private:
    void release();

    pid_t m_pid = -1;
    int m_pidfd = -1;
};
