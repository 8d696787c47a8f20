#include "Platform/StateLock.h"

#include "Platform/AtomicFile.h"
#include "Platform/StorageLocations.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

QString StateLock::defaultPath()
{
    return StorageLocations::stateDirectory() + QStringLiteral("/brindlex/state.lock");
}

StateLock::StateLock(QString path) : m_path(path.isEmpty() ? defaultPath() : std::move(path)) { }

StateLock::~StateLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool StateLock::tryLock()
{
    if (m_fd >= 0)
        return true;
    if (!AtomicFile::ensureFolder(QFileInfo(m_path).absolutePath(), 0700)) {
        m_errorString = QStringLiteral("Could not create the folder of “%1”.").arg(m_path);
        return false;
    }
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC,
                          0600);
    if (fd < 0) {
        m_errorString = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // flock: tied to this open file, so it goes with the process however it ends.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        m_errorString = errno == EWOULDBLOCK
                            ? QStringLiteral("Another Brindlex process holds “%1”.").arg(m_path)
                            : QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        return false;
    }
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
    if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.constData(), size_t(pid.size()), 0) < 0) {
        // The number is a courtesy for the message of a later process; the lock holds without it.
    }
    m_fd = fd;
    return true;
}

qint64 StateLock::holderProcessID() const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.read(32).trimmed().toLongLong();
}
