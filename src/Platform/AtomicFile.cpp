#include "Platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

AtomicFile::Testing::WriteCall &writeCallOverride()
{
    static AtomicFile::Testing::WriteCall call;
    return call;
}

long writeSome(int fd, const char *data, unsigned long size)
{
    if (const auto &call = writeCallOverride())
        return call(fd, data, size);
    return static_cast<long>(::write(fd, data, size));
}

AtomicFileError failure(const QString &path, int error)
{
    const QString reason = QString::fromLocal8Bit(std::strerror(error));
    return {QStringLiteral("Could not save “%1”: %2").arg(QDir::toNativeSeparators(path), reason),
            reason, error};
}

// The file a write replaces: a symbolic link is followed so the link itself stays.
QString resolvedTarget(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return info.absoluteFilePath();
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

void closeQuietly(int fd)
{
    while (::close(fd) != 0 && errno == EINTR) {
    }
}

} // namespace

namespace AtomicFile {

Options ownerOnly()
{
    Options options;
    options.mode = 0600;
    options.forceMode = true;
    options.createFolders = true;
    options.privateFolders = true;
    return options;
}

bool ensureFolder(const QString &folder, unsigned mode, bool force)
{
    const QString clean = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (QFileInfo(clean).isDir()) {
        if (force) {
            struct stat status{};
            const QByteArray encoded = QFile::encodeName(clean);
            if (::stat(encoded.constData(), &status) == 0 && (status.st_mode & 07777) != mode)
                ::chmod(encoded.constData(), mode);
        }
        return true;
    }
    const QString parent = QFileInfo(clean).path();
    if (parent != clean && !ensureFolder(parent, mode, false))
        return false;
    const QByteArray encoded = QFile::encodeName(clean);
    if (::mkdir(encoded.constData(), mode) != 0 && errno != EEXIST)
        return false;
    // mkdir's mode passes through the umask; a private folder must not depend on it.
    if (force || mode == 0700)
        ::chmod(encoded.constData(), mode);
    return QFileInfo(clean).isDir();
}

namespace {

// The bytes of a write, a part at a time; an empty part ends them.
using PartSource = std::function<QByteArrayView()>;

std::optional<AtomicFileError> writeParts(const QString &path, const PartSource &nextPart,
                                          const Options &options)
{
    const QString target = resolvedTarget(path);
    const QFileInfo targetInfo(target);
    const QString folder = targetInfo.absolutePath();
    if (options.createFolders && !QFileInfo(folder).isDir()) {
        const unsigned folderMode = options.privateFolders ? 0700 : 0777;
        if (!ensureFolder(folder, folderMode, false))
            return failure(path, errno ? errno : ENOENT);
    }
    if (targetInfo.isDir())
        return failure(path, EISDIR);

    QByteArray tempName = QFile::encodeName(folder + QStringLiteral("/.")
                                            + targetInfo.fileName() + QStringLiteral(".XXXXXX"));
    const int fd = ::mkstemp(tempName.data());
    if (fd < 0)
        return failure(path, errno);
    const auto abandon = [&](int error) {
        closeQuietly(fd);
        ::unlink(tempName.constData());
        return failure(path, error);
    };

    // The new file takes the old one's mode and owner; a new file takes the asked mode, or
    // the usual 0666 less the umask.
    const QByteArray encodedTarget = QFile::encodeName(target);
    struct stat old{};
    const bool exists = ::stat(encodedTarget.constData(), &old) == 0;
    unsigned mode = 0;
    if (exists && !options.forceMode) {
        mode = old.st_mode & 07777;
    } else if (options.mode) {
        mode = *options.mode;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0)
        return abandon(errno);
    if (exists && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())
        && ::fchown(fd, old.st_uid, old.st_gid) != 0) {
        // Only root may give a file away; anyone else's copy becomes their own, as with any editor.
    }

    qsizetype total = 0;
    for (QByteArrayView part = nextPart(); !part.isEmpty(); part = nextPart()) {
        const char *data = part.data();
        qsizetype left = part.size();
        while (left > 0) {
            const unsigned long chunk = static_cast<unsigned long>(std::min<qsizetype>(left, 1 << 30));
            const long written = writeSome(fd, data, chunk);
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                return abandon(errno);
            }
            if (written == 0)
                return abandon(ENOSPC);
            data += written;
            left -= written;
        }
        total += part.size();
    }
    // Delayed allocation reports a full disk only here, on some file systems.
    if (options.sync && ::fsync(fd) != 0)
        return abandon(errno);
    struct stat written{};
    if (::fstat(fd, &written) != 0)
        return abandon(errno);
    if (written.st_size != total)
        return abandon(EIO);
    if (::close(fd) != 0 && errno != EINTR) {
        const int error = errno;
        ::unlink(tempName.constData());
        return failure(path, error);
    }
    if (::rename(tempName.constData(), encodedTarget.constData()) != 0) {
        const int error = errno;
        ::unlink(tempName.constData());
        return failure(path, error);
    }
    if (!options.sync)
        return std::nullopt;
    // The rename itself reaches the disk with the folder's sync.
    const int folderFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        closeQuietly(folderFd);
    }
    return std::nullopt;
}

} // namespace

std::optional<AtomicFileError> write(const QString &path, QByteArrayView bytes, const Options &options)
{
    bool given = false;
    return writeParts(path, [&]() -> QByteArrayView {
        if (given)
            return {};
        given = true;
        return bytes;
    }, options);
}

std::optional<AtomicFileError> writeText(const QString &path, const QString &text, const Options &options)
{
    constexpr qsizetype partLength = qsizetype(1) << 20;
    qsizetype from = 0;
    QByteArray part;
    return writeParts(path, [&]() -> QByteArrayView {
        if (from >= text.size())
            return {};
        qsizetype to = std::min(text.size(), from + partLength);
        // A surrogate pair is encoded whole, in one part.
        if (to < text.size() && text.at(to - 1).isHighSurrogate())
            --to;
        part = QStringView(text).sliced(from, to - from).toUtf8();
        from = to;
        return part;
    }, options);
}

namespace Testing {
void setWriteCall(WriteCall call)
{
    writeCallOverride() = std::move(call);
}
} // namespace Testing

} // namespace AtomicFile
