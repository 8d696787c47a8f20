#include "Platform/LargeReads.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace LargeReads {

void adviseHugePages(void *data, qsizetype size)
{
#if defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t page = 4096;
    // Only whole pages inside the buffer are advised.
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + std::uintptr_t(size)) & ~(page - 1);
    if (size >= qsizetype(2) << 20 && end > begin)
        ::madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#else
    Q_UNUSED(data);
    Q_UNUSED(size);
#endif
}

std::optional<QByteArray> readWholeFile(QFile &file, int parts, QString *error)
{
    const qint64 size = file.size();
    constexpr qint64 minimumPart = qint64(4) << 20;
    const int fd = file.handle();
    parts = int(std::clamp<qint64>(size / minimumPart, 1, std::max(1, parts)));
    if (fd < 0 || size <= 0 || parts < 2 || file.pos() != 0) {
        QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError) {
            if (error)
                *error = file.errorString();
            return std::nullopt;
        }
        return bytes;
    }
    QByteArray bytes(size, Qt::Uninitialized);
    adviseHugePages(bytes.data(), size);
    // Each part reads its own stretch; a file that shrank meanwhile ends where its reads end.
    std::atomic<int> failure{0};
    std::vector<qint64> lengths(std::size_t(parts), 0);
    const auto readPart = [&](int part) {
        const qint64 from = size / parts * part;
        const qint64 to = part + 1 == parts ? size : size / parts * (part + 1);
        qint64 at = from;
        while (at < to) {
            const ssize_t got = ::pread(fd, bytes.data() + at, std::size_t(to - at), off_t(at));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                failure = errno;
                break;
            }
            if (got == 0)
                break;
            at += got;
        }
        lengths[std::size_t(part)] = at - from;
    };
    std::vector<std::thread> threads;
    threads.reserve(std::size_t(parts - 1));
    for (int part = 1; part < parts; ++part)
        threads.emplace_back(readPart, part);
    readPart(0);
    for (std::thread &thread : threads)
        thread.join();
    if (failure) {
        if (error)
            *error = qt_error_string(failure);
        return std::nullopt;
    }
    // A part cut short by a shrinking file: the text is what the file held up to there.
    qint64 length = 0;
    for (int part = 0; part < parts; ++part) {
        const qint64 expected = (part + 1 == parts ? size : size / parts * (part + 1)) - size / parts * part;
        length += lengths[std::size_t(part)];
        if (lengths[std::size_t(part)] < expected) {
            bytes.truncate(length);
            return bytes;
        }
    }
    // What the file grew by while it was read.
    if (!file.seek(size)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    const QByteArray rest = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    if (!rest.isEmpty())
        bytes.append(rest);
    return bytes;
}

} // namespace LargeReads
