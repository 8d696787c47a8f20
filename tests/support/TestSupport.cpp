#include "support/TestSupport.h"

#include "Platform/AtomicFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace testing_support {

namespace {
constexpr const char *kVariables[] = {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME",
                                      "XDG_CACHE_HOME"};
}

TemporaryXdgFolders::TemporaryXdgFolders()
{
    const QString folders[] = {dataHome(), configHome(), stateHome(), cacheHome()};
    for (int i = 0; i < 4; ++i) {
        const QByteArray name(kVariables[i]);
        m_previous[name] = qEnvironmentVariableIsSet(kVariables[i])
                               ? std::optional<QByteArray>(qgetenv(kVariables[i]))
                               : std::nullopt;
        QDir().mkpath(folders[i]);
        qputenv(kVariables[i], folders[i].toLocal8Bit());
    }
}

TemporaryXdgFolders::~TemporaryXdgFolders()
{
    for (const auto &[name, value] : m_previous) {
        if (value)
            qputenv(name.constData(), *value);
        else
            qunsetenv(name.constData());
    }
}

SmallFileSystem::SmallFileSystem(int kilobytes)
{
    const QByteArray where = QFile::encodeName(m_dir.path());
    const QByteArray size = "size=" + QByteArray::number(kilobytes) + "k,mode=0755";
    m_mounted = ::geteuid() == 0
                && ::mount("tmpfs", where.constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                           size.constData())
                       == 0;
}

SmallFileSystem::~SmallFileSystem()
{
    release();
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

void SmallFileSystem::fill()
{
    m_filled = true;
    if (!m_mounted) {
        const QString root = m_dir.path() + u'/';
        AtomicFile::Testing::setWriteCall([root](int fd, const void *data, unsigned long size) {
            const QString file = QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(fd))
                                     .symLinkTarget();
            if (file.startsWith(root)) {
                errno = ENOSPC;
                return -1L;
            }
            return static_cast<long>(::write(fd, data, size));
        });
        return;
    }
    const QByteArray filler = QFile::encodeName(m_dir.path() + QStringLiteral("/.filler"));
    const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0)
        return;
    const QByteArray block(4096, 'x');
    for (int chunk = 4096; chunk > 0; chunk /= 2) {
        while (::write(fd, block.constData(), static_cast<size_t>(chunk)) == chunk) {
        }
    }
    ::close(fd);
}

void SmallFileSystem::release()
{
    if (!m_filled)
        return;
    m_filled = false;
    if (!m_mounted)
        AtomicFile::Testing::setWriteCall(nullptr);
    else
        QFile::remove(m_dir.path() + QStringLiteral("/.filler"));
}

bool waitUntil(const std::function<bool()> &predicate, int timeoutMs)
{
    if (predicate())
        return true;
    // A real loop that blocks between events, so idle-time work (aboutToBlock) runs as in the
    // application.
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (predicate())
            loop.quit();
    });
    poll.start(5);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return predicate();
}

void spinEventLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

namespace {
QMutex s_logMutex;
QStringList s_logLines;

void keepLogLine(QtMsgType, const QMessageLogContext &, const QString &message)
{
    const QMutexLocker lock(&s_logMutex);
    s_logLines.append(message);
}
} // namespace

LogCapture::LogCapture()
{
    {
        const QMutexLocker lock(&s_logMutex);
        s_logLines.clear();
    }
    m_previous = qInstallMessageHandler(&keepLogLine);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(m_previous);
}

QStringList LogCapture::lines() const
{
    const QMutexLocker lock(&s_logMutex);
    return s_logLines;
}

StdoutCapture::StdoutCapture()
{
    std::fflush(stdout);
    m_saved = dup(STDOUT_FILENO);
    m_file = std::tmpfile();
    dup2(fileno(m_file), STDOUT_FILENO);
}

StdoutCapture::~StdoutCapture()
{
    restore();
    if (m_file)
        std::fclose(m_file);
}

std::string StdoutCapture::text()
{
    restore();
    std::string out;
    std::rewind(m_file);
    char buffer[512];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, m_file)) > 0)
        out.append(buffer, n);
    return out;
}

void StdoutCapture::restore()
{
    if (m_saved < 0)
        return;
    std::fflush(stdout);
    dup2(m_saved, STDOUT_FILENO);
    close(m_saved);
    m_saved = -1;
}

} // namespace testing_support
