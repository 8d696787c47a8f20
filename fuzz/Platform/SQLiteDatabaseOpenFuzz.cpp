// Opens hostile bytes as the object store: open must never crash, an unusable file must be moved
// aside byte for byte, and a file that opens must take a write.
//
// The first input byte picks the mode. Even: the rest is the whole file. Odd: the rest patches a
// real store image ([2-byte offset][1-byte length][bytes] ...), which reaches far deeper into
// SQLite's file format than random bytes, which it refuses at the header.
#include "Storage/ModelContainer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

std::unique_ptr<QTemporaryDir> workDir;
QByteArray storeImage;

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString folder()
{
    return workDir->path() + QStringLiteral("/store");
}

void clearFolder()
{
    QDir(folder()).removeRecursively();
    QDir().mkpath(folder());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // tmpfs when there is one: every open syncs, and disks make that slow.
    const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm")
                                                                   : QDir::tempPath();
    workDir = std::make_unique<QTemporaryDir>(base + QStringLiteral("/brindlex-fuzz-XXXXXX"));
    clearFolder();
    {
        auto store = ModelContainer::open(folder());
        if (!store)
            __builtin_trap();
        for (int i = 0; i < 3; ++i) {
            WhoisEntry entry{0, QStringLiteral("example%1.com").arg(i), QStringLiteral("text"),
                             QDateTime::fromMSecsSinceEpoch(i, Qt::UTC),
                             QDateTime::fromMSecsSinceEpoch(i, Qt::UTC),
                             QDateTime::fromMSecsSinceEpoch(i, Qt::UTC), i == 1};
            (void)(*store)->insert(entry);
            SpeedTestResult result{0, QDateTime::fromMSecsSinceEpoch(i, Qt::UTC), 0.01, 100, 10,
                                   QStringLiteral("Server"), QStringLiteral("Land")};
            (void)(*store)->insert(result);
        }
    }
    storeImage = readAll(folder() + QStringLiteral("/default.store"));
    if (storeImage.isEmpty())
        __builtin_trap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    QByteArray file;
    if (data[0] % 2 == 0) {
        file = QByteArray(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    } else {
        file = storeImage;
        for (size_t at = 1; at + 3 <= size;) {
            const qsizetype offset = (qsizetype(data[at]) << 8 | data[at + 1]) % file.size();
            const size_t length = std::min<size_t>(data[at + 2], size - at - 3);
            for (size_t i = 0; i < length && offset + qsizetype(i) < file.size(); ++i)
                file[offset + qsizetype(i)] = char(data[at + 3 + i]);
            at += 3 + length;
        }
    }

    clearFolder();
    const QString path = folder() + QStringLiteral("/default.store");
    {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size())
            __builtin_trap();
    }

    auto store = ModelContainer::open(folder());
    if (!store)
        return 0; // a typed error is a fine answer
    if (!(*store)->movedAsidePath().isEmpty() && readAll((*store)->movedAsidePath()) != file)
        __builtin_trap(); // the old file must be kept exactly as it was
    WhoisEntry entry{0, QStringLiteral("q"), QStringLiteral("r"),
                     QDateTime::fromMSecsSinceEpoch(1, Qt::UTC),
                     QDateTime::fromMSecsSinceEpoch(2, Qt::UTC),
                     QDateTime::fromMSecsSinceEpoch(3, Qt::UTC), false};
    if ((*store)->insert(entry).ok()) {
        auto back = (*store)->fetchWhoisEntries(QStringLiteral("q"));
        if (!back || back->empty())
            __builtin_trap(); // a write that succeeded must read back
    }
    (void)(*store)->fetchWhoisEntries();
    (void)(*store)->fetchSpeedTestResults();
    return 0;
}
