#pragma once

#include "Platform/ProcessRunner.h"

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>

class ChildProcess;
class QSocketNotifier;
class QTimer;

// One program to run on a pseudo-terminal: an argument list, never a shell line.
struct PseudoTerminalRequest
{
    QString program; // a path, or a name looked up on the child's PATH
    QStringList arguments;
    QString workingDirectory; // empty: the caller's
    QMap<QString, QString> environment; // added to (or replacing) the inherited variables
    bool inheritEnvironment = true; // false: the child sees only `environment`
    unsigned short rows = 24;
    unsigned short columns = 80;
};

// Runs one program at a time with a pseudo-terminal as its standard input, output, error and
// controlling terminal, for programs that print differently (or at all) when not on a terminal.
// Output is streamed as it comes, on the object's thread (which needs an event loop). The
// program leads a session of its own, so terminate() reaches whatever it started there.
// Owned by whoever runs the program; the destructor kills a program still running and reaps it.
class PseudoTerminalRunner final : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kDefaultGracePeriod {2000};

    explicit PseudoTerminalRunner(QObject *parent = nullptr);
    ~PseudoTerminalRunner() override;

    // Starts REQUEST; false (and nothing started) while a program is running. Every outcome, a
    // failure to start included, arrives through finished().
    bool start(const PseudoTerminalRequest &request);
    // Types BYTES into the terminal (so the terminal echoes them, as for a user); false when no
    // program is running.
    bool write(const QByteArray &bytes);
    void setWindowSize(unsigned short rows, unsigned short columns);
    // SIGTERM to the program's process group, SIGKILL after GRACEPERIOD if it is still there;
    // finished() then reports Cancelled.
    void terminate(std::chrono::milliseconds gracePeriod = kDefaultGracePeriod);

    [[nodiscard]] bool isRunning() const { return m_running; }
    // The program's process identifier while it runs, else -1.
    [[nodiscard]] qint64 processId() const;

Q_SIGNALS:
    void outputReceived(const QByteArray &bytes);
    // The last signal of a run, after all output; isRunning() is already false.
    void finished(const ProcessExit &exit);

private:
    void readOutput();
    void writePending();
    void checkExit();
    void finish();
    void closeTerminal();

    std::unique_ptr<ChildProcess> m_child;
    int m_master = -1;
    QSocketNotifier *m_readNotifier = nullptr;
    QSocketNotifier *m_writeNotifier = nullptr;
    QSocketNotifier *m_exitNotifier = nullptr;
    QTimer *m_exitPoll = nullptr; // without a pidfd
    QTimer *m_killTimer = nullptr;
    QTimer *m_drainTimer = nullptr;
    QByteArray m_pendingInput;
    QString m_program;
    ProcessExit m_exit;
    bool m_running = false;
    bool m_exited = false;
    bool m_outputClosed = false;
    bool m_terminateRequested = false;
};
