#include "Platform/PseudoTerminalRunner.h"

#include "Platform/ChildProcess.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr qsizetype kReadChunk = 64 * 1024;
constexpr int kReadsPerWakeUp = 16; // then back to the event loop, so a flood cannot starve it
constexpr std::chrono::milliseconds kExitPollInterval {20}; // only without a pidfd
// After the program ends, what it wrote may still be on its way through the terminal; a
// program it left behind may also keep the terminal open. Wait this long at most.
constexpr std::chrono::milliseconds kDrainLimit {250};

QString signalName(int signal)
{
    const char *abbreviation = sigabbrev_np(signal);
    return abbreviation ? QStringLiteral("SIG") + QString::fromLatin1(abbreviation)
                        : QString::number(signal);
}

} // namespace

PseudoTerminalRunner::PseudoTerminalRunner(QObject *parent) : QObject(parent) { }

PseudoTerminalRunner::~PseudoTerminalRunner()
{
    if (m_child && m_child->isStarted())
        m_child->kill();
    closeTerminal();
}

bool PseudoTerminalRunner::start(const PseudoTerminalRequest &request)
{
    if (m_running)
        return false;
    m_running = true;
    m_exited = false;
    m_outputClosed = false;
    m_terminateRequested = false;
    m_pendingInput.clear();
    m_program = request.program;
    m_exit = ProcessExit();

    const auto failToStart = [this](const QString &reason) {
        closeTerminal();
        m_exit.status = ProcessExitStatus::FailedToStart;
        m_exit.errorText = reason;
        // Reported on a later turn, like every other outcome.
        QTimer::singleShot(0, this, [this] {
            m_running = false;
            Q_EMIT finished(m_exit);
        });
        return true;
    };

    // Close-on-exec from the start, so no program started meanwhile by another thread keeps
    // this terminal open.
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char slaveName[128] = {};
    if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0
        || ::ptsname_r(m_master, slaveName, sizeof slaveName) != 0)
        return failToStart(QStringLiteral("Could not start %1: no pseudo-terminal (%2).")
                               .arg(request.program, qt_error_string(errno)));
    const winsize size {request.rows, request.columns, 0, 0};
    ::ioctl(m_master, TIOCSWINSZ, &size);

    m_child = std::make_unique<ChildProcess>();
    ChildProcess::Stdio stdio;
    stdio.terminal = QString::fromLocal8Bit(slaveName);
    const ChildProcess::Spec spec {request.program, request.arguments, request.workingDirectory,
                                   request.environment, request.inheritEnvironment};
    if (std::optional<QString> failure = m_child->start(spec, stdio))
        return failToStart(*failure);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);

    m_readNotifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &PseudoTerminalRunner::readOutput);
    m_writeNotifier = new QSocketNotifier(m_master, QSocketNotifier::Write, this);
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this,
            &PseudoTerminalRunner::writePending);
    if (m_child->exitDescriptor() >= 0) {
        m_exitNotifier
            = new QSocketNotifier(m_child->exitDescriptor(), QSocketNotifier::Read, this);
        connect(m_exitNotifier, &QSocketNotifier::activated, this,
                &PseudoTerminalRunner::checkExit);
    } else {
        m_exitPoll = new QTimer(this);
        connect(m_exitPoll, &QTimer::timeout, this, &PseudoTerminalRunner::checkExit);
        m_exitPoll->start(kExitPollInterval);
    }
    return true;
}

bool PseudoTerminalRunner::write(const QByteArray &bytes)
{
    if (!m_running || m_exited || m_master < 0)
        return false;
    m_pendingInput.append(bytes);
    writePending();
    return true;
}

void PseudoTerminalRunner::setWindowSize(unsigned short rows, unsigned short columns)
{
    if (m_master < 0)
        return;
    // The kernel sends SIGWINCH to the terminal's foreground programs.
    const winsize size {rows, columns, 0, 0};
    ::ioctl(m_master, TIOCSWINSZ, &size);
}

void PseudoTerminalRunner::terminate(std::chrono::milliseconds gracePeriod)
{
    if (!m_running || m_exited || !m_child || !m_child->isStarted())
        return;
    m_terminateRequested = true;
    m_child->signalGroup(SIGTERM);
    if (!m_killTimer) {
        m_killTimer = new QTimer(this);
        m_killTimer->setSingleShot(true);
        connect(m_killTimer, &QTimer::timeout, this, [this] {
            if (m_child && m_child->isStarted())
                m_child->signalGroup(SIGKILL);
        });
    }
    m_killTimer->start(gracePeriod);
}

qint64 PseudoTerminalRunner::processId() const
{
    return m_child && m_child->isStarted() ? qint64(m_child->pid()) : -1;
}

void PseudoTerminalRunner::readOutput()
{
    if (m_master < 0 || m_outputClosed)
        return;
    QByteArray buffer(kReadChunk, Qt::Uninitialized);
    for (int i = 0; i < kReadsPerWakeUp; ++i) {
        const ssize_t count = ::read(m_master, buffer.data(), buffer.size());
        if (count > 0) {
            Q_EMIT outputReceived(buffer.left(count));
            continue;
        }
        if (count < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        // EIO: every holder of the terminal's other side has closed it.
        m_outputClosed = true;
        m_readNotifier->setEnabled(false);
        if (m_exited)
            finish();
        return;
    }
}

void PseudoTerminalRunner::writePending()
{
    while (!m_pendingInput.isEmpty() && m_master >= 0) {
        const ssize_t count = ::write(m_master, m_pendingInput.constData(), m_pendingInput.size());
        if (count > 0) {
            m_pendingInput.remove(0, count);
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && errno == EAGAIN) {
            m_writeNotifier->setEnabled(true); // the terminal's input queue is full
            return;
        }
        m_pendingInput.clear();
    }
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(false);
}

void PseudoTerminalRunner::checkExit()
{
    if (!m_child || m_exited)
        return;
    const std::optional<ChildProcess::Exit> exit = m_child->tryReap();
    if (!exit)
        return;
    m_exited = true;
    m_exit.exitCode = exit->exitCode;
    m_exit.signal = exit->signal;
    m_exit.status = exit->crashed ? ProcessExitStatus::Crashed : ProcessExitStatus::Normal;
    if (m_exitNotifier)
        m_exitNotifier->setEnabled(false);
    if (m_exitPoll)
        m_exitPoll->stop();
    if (m_killTimer)
        m_killTimer->stop();
    m_pendingInput.clear();

    readOutput();
    if (!m_running || m_outputClosed) {
        if (m_running)
            finish();
        return;
    }
    if (!m_drainTimer) {
        m_drainTimer = new QTimer(this);
        m_drainTimer->setSingleShot(true);
        connect(m_drainTimer, &QTimer::timeout, this, [this] {
            readOutput();
            if (m_running)
                finish();
        });
    }
    m_drainTimer->start(kDrainLimit);
}

void PseudoTerminalRunner::finish()
{
    if (!m_running)
        return;
    if (m_drainTimer)
        m_drainTimer->stop();
    closeTerminal();
    if (m_terminateRequested) {
        m_exit.status = ProcessExitStatus::Cancelled;
        m_exit.errorText = QStringLiteral("%1 was stopped.").arg(m_program);
    } else if (m_exit.status == ProcessExitStatus::Crashed) {
        m_exit.errorText = QStringLiteral("%1 was ended by signal %2.")
                               .arg(m_program, signalName(m_exit.signal));
    }
    m_running = false;
    Q_EMIT finished(m_exit);
}

void PseudoTerminalRunner::closeTerminal()
{
    // Off before their descriptors close; deleted later, since this may run inside one of
    // their own signals.
    const auto retire = [](QSocketNotifier *&notifier) {
        if (notifier) {
            notifier->setEnabled(false);
            notifier->deleteLater();
            notifier = nullptr;
        }
    };
    retire(m_readNotifier);
    retire(m_writeNotifier);
    retire(m_exitNotifier);
    if (m_exitPoll) {
        m_exitPoll->stop();
        m_exitPoll->deleteLater();
        m_exitPoll = nullptr;
    }
    if (m_master >= 0)
        ::close(m_master);
    m_master = -1;
    if (m_child && !m_child->isStarted())
        m_child.reset(); // reaped: drops its pidfd
}
