#include "Platform/RegularFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RegularFile {

Opened openForReading(const QByteArray &nativePath)
{
    Opened opened;
    const auto fail = [&opened](QString reason) {
        if (opened.fd >= 0)
            ::close(opened.fd);
        opened.fd = -1;
        opened.error = std::move(reason);
        return opened;
    };
    const auto systemText = [](int error) { return QString::fromLocal8Bit(std::strerror(error)); };
    // Non-blocking, so opening a named pipe with no writer returns at once.
    opened.fd = ::open(nativePath.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (opened.fd < 0)
        return fail(systemText(errno));
    struct stat info {};
    if (::fstat(opened.fd, &info) != 0)
        return fail(systemText(errno));
    if (S_ISDIR(info.st_mode))
        return fail(systemText(EISDIR));
    if (!S_ISREG(info.st_mode))
        return fail(QStringLiteral("Not a regular file"));
    opened.size = info.st_size;
    // Reads from here on may block like any file read.
    ::fcntl(opened.fd, F_SETFL, ::fcntl(opened.fd, F_GETFL) & ~O_NONBLOCK);
    return opened;
}

} // namespace RegularFile
