#include "Platform/ChildProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>

#include <mutex>
#include <thread>
#include <vector>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// What execvp falls back to when the environment has no PATH.
const QString kDefaultSearchPath = QStringLiteral("/bin:/usr/bin");

ChildProcess::Exit decodeStatus(int status)
{
    ChildProcess::Exit exit;
    if (WIFEXITED(status)) {
        exit.exitCode = WEXITSTATUS(status);
    } else {
        exit.crashed = true;
        exit.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    return exit;
}

// Owns posix_spawn's attribute and file-action objects for one start.
struct SpawnSetup
{
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_t actions;
    SpawnSetup()
    {
        posix_spawnattr_init(&attributes);
        posix_spawn_file_actions_init(&actions);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup &) = delete;
    SpawnSetup &operator=(const SpawnSetup &) = delete;
};

// Builds a null-terminated vector of C strings over STORAGE.
std::vector<char *> cStrings(std::vector<QByteArray> &storage)
{
    std::vector<char *> pointers;
    pointers.reserve(storage.size() + 1);
    for (QByteArray &item : storage)
        pointers.push_back(item.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

ChildProcess::~ChildProcess()
{
    if (m_pid > 0)
        kill();
    release();
}

std::optional<QString> ChildProcess::start(const Spec &spec, const Stdio &stdio)
{
    if (m_pid > 0)
        return QStringLiteral("A program is already running.");
    ignoreBrokenPipeSignal();

    QMap<QString, QString> environment;
    if (spec.inheritEnvironment) {
        const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
        for (const QString &key : system.keys())
            environment.insert(key, system.value(key));
    }
    for (auto it = spec.environment.cbegin(); it != spec.environment.cend(); ++it)
        environment.insert(it.key(), it.value());

    if (spec.program.isEmpty())
        return QStringLiteral("No program was given.");
    const QString searchPath = environment.value(QStringLiteral("PATH"), kDefaultSearchPath);
    const QString program = findProgram(spec.program, searchPath.split(u':', Qt::SkipEmptyParts));
    if (program.isEmpty())
        return spec.program.contains(u'/')
            ? QStringLiteral("Could not start %1: it is not an executable file.").arg(spec.program)
            : QStringLiteral("Could not start %1: no such program on the search path.")
                  .arg(spec.program);
    if (!spec.workingDirectory.isEmpty() && !QFileInfo(spec.workingDirectory).isDir())
        return QStringLiteral("Could not start %1: the working folder %2 does not exist.")
            .arg(spec.program, spec.workingDirectory);

    // Everything the child needs is built here, before it exists.
    std::vector<QByteArray> argumentStorage;
    argumentStorage.push_back(QFile::encodeName(program));
    for (const QString &argument : spec.arguments)
        argumentStorage.push_back(QFile::encodeName(argument));
    std::vector<QByteArray> environmentStorage;
    for (auto it = environment.cbegin(); it != environment.cend(); ++it)
        environmentStorage.push_back(QFile::encodeName(it.key()) + '='
                                     + QFile::encodeName(it.value()));
    std::vector<char *> argv = cStrings(argumentStorage);
    std::vector<char *> envp = cStrings(environmentStorage);
    const QByteArray programPath = argumentStorage.front();
    const QByteArray terminalPath = QFile::encodeName(stdio.terminal);
    const QByteArray workingDirectory = QFile::encodeName(spec.workingDirectory);

    SpawnSetup setup;
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&setup.attributes, &signals);
    sigfillset(&signals); // glibc leaves its internal signals out
    posix_spawnattr_setsigdefault(&setup.attributes, &signals);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (stdio.terminal.isEmpty()) {
        flags |= POSIX_SPAWN_SETPGROUP;
        posix_spawnattr_setpgroup(&setup.attributes, 0);
    } else {
        // setsid runs before the file actions, so opening the terminal without O_NOCTTY makes
        // it the new session's controlling terminal.
        flags |= POSIX_SPAWN_SETSID;
    }
    posix_spawnattr_setflags(&setup.attributes, flags);

    if (!stdio.terminal.isEmpty()) {
        posix_spawn_file_actions_addopen(&setup.actions, 0, terminalPath.constData(), O_RDWR, 0);
        posix_spawn_file_actions_adddup2(&setup.actions, 0, 1);
        posix_spawn_file_actions_adddup2(&setup.actions, 0, 2);
    } else {
        // Descriptors below 3 would be overwritten by the earlier dup2 actions.
        const int sources[] = {stdio.input, stdio.output, stdio.error};
        for (const int source : sources) {
            if (source >= 0 && source < 3)
                return QStringLiteral("Could not start %1: a standard descriptor was passed on.")
                    .arg(spec.program);
        }
        const int openFlags[] = {O_RDONLY, O_WRONLY, O_WRONLY};
        for (int target = 0; target < 3; ++target) {
            if (sources[target] >= 0)
                posix_spawn_file_actions_adddup2(&setup.actions, sources[target], target);
            else
                posix_spawn_file_actions_addopen(&setup.actions, target, "/dev/null",
                                                 openFlags[target], 0);
        }
    }
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);
    if (!workingDirectory.isEmpty())
        posix_spawn_file_actions_addchdir_np(&setup.actions, workingDirectory.constData());

    pid_t pid = -1;
    const int error = posix_spawn(&pid, programPath.constData(), &setup.actions, &setup.attributes,
                                  argv.data(), envp.data());
    if (error != 0)
        return QStringLiteral("Could not start %1: %2").arg(spec.program, qt_error_string(error));
    m_pid = pid;
    // Through syscall(): glibc 2.36's <sys/pidfd.h> cannot be included from C++.
    m_pidfd = int(::syscall(SYS_pidfd_open, pid, 0));
    return std::nullopt;
}

void ChildProcess::signalGroup(int signal) const
{
    if (m_pid <= 0)
        return;
    if (::kill(-m_pid, signal) != 0)
        ::kill(m_pid, signal);
}

std::optional<ChildProcess::Exit> ChildProcess::tryReap()
{
    if (m_pid <= 0)
        return std::nullopt;
    int status = 0;
    pid_t reaped;
    do {
        reaped = ::waitpid(m_pid, &status, WNOHANG);
    } while (reaped < 0 && errno == EINTR);
    if (reaped == 0)
        return std::nullopt;
    const Exit exit = reaped > 0 ? decodeStatus(status) : Exit {true, -1, 0}; // reaped elsewhere
    release();
    return exit;
}

std::optional<ChildProcess::Exit> ChildProcess::waitFor(std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (std::optional<Exit> exit = tryReap())
            return exit;
        if (m_pid <= 0)
            return std::nullopt;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        if (m_pidfd >= 0) {
            pollfd watch {m_pidfd, POLLIN, 0};
            ::poll(&watch, 1, int(left.count()));
        } else {
            std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(10)));
        }
    }
    // It would not end in time (a program we may not signal, say): reap it in the background
    // rather than leave a zombie or block the caller.
    std::thread([pid = m_pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    }).detach();
    release();
    return std::nullopt;
}

std::optional<ChildProcess::Exit> ChildProcess::kill(std::chrono::milliseconds limit)
{
    signalGroup(SIGKILL);
    return waitFor(limit);
}

QString ChildProcess::findProgram(const QString &name, const QStringList &searchPaths)
{
    if (name.isEmpty())
        return {};
    const auto runnable = [](const QString &path) {
        const QFileInfo info(path);
        return info.isFile() && ::access(QFile::encodeName(path).constData(), X_OK) == 0;
    };
    if (name.contains(u'/')) {
        const QString path = QFileInfo(name).absoluteFilePath();
        return runnable(path) ? path : QString();
    }
    for (const QString &folder : searchPaths) {
        if (folder.isEmpty())
            continue;
        const QString path = QDir(folder).absoluteFilePath(name);
        if (runnable(path))
            return path;
    }
    return {};
}

void ChildProcess::ignoreBrokenPipeSignal()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction current = {};
        if (::sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
            struct sigaction ignore = {};
            ignore.sa_handler = SIG_IGN;
            sigemptyset(&ignore.sa_mask);
            ::sigaction(SIGPIPE, &ignore, nullptr);
        }
    });
}

void ChildProcess::release()
{
    if (m_pidfd >= 0)
        ::close(m_pidfd);
    m_pidfd = -1;
    m_pid = -1;
}
