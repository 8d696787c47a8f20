#pragma once

#include "Modules/Data/AppBundleTool/AppBundleToolModels.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The inspector's own reader of Mach-O files: whether a file is one, its architectures, where
// its slices start and, per slice, the libraries it loads and its run-path search paths. Reads
// only the bytes it needs with pread (never maps or loads a file), opens regular files only (a
// pipe or device named like a binary never blocks it), checks every offset sum for overflow,
// and never fails: bad input gives an empty or partial answer. Stateless; any thread.
namespace MachOReader {

enum class ByteOrder { big, little };

struct RawMachODependency
{
    QString path;
    AppMachODependency::Kind kind = AppMachODependency::Kind::required;
    friend bool operator==(const RawMachODependency &, const RawMachODependency &) = default;
};

struct MachOLoadCommands
{
    QList<RawMachODependency> dependencies;
    QStringList runtimeSearchPaths;
    friend bool operator==(const MachOLoadCommands &, const MachOLoadCommands &) = default;
};

// A read-only descriptor of a regular file, closed when it goes. Reads within the file's first
// headBytes are served from one read of them (the magic, the fat table, each slice's header and
// load commands are asked for in turn and nearly always lie there). One thread at a time.
class FileHandle
{
public:
    static constexpr qint64 headBytes = 65536;

    explicit FileHandle(const QString &path);
    ~FileHandle();
    FileHandle(const FileHandle &) = delete;
    FileHandle &operator=(const FileHandle &) = delete;
    [[nodiscard]] bool isOpen() const { return m_fd >= 0; }
    [[nodiscard]] int descriptor() const { return m_fd; }

private:
    friend std::optional<QByteArray> readData(const FileHandle &file, quint64 offset, qint64 count);
    enum class Head { unread, read, failed };
    int m_fd = -1;
    mutable Head m_headState = Head::unread;
    mutable bool m_headIsWhole = false; // the file ended within the head
    mutable QByteArray m_head;
};

constexpr int maximumFatEntries = 100;
constexpr quint32 maximumCommandCount = 10000;
constexpr quint32 maximumCommandsSize = 16777216;

[[nodiscard]] std::optional<quint32> uint32(QByteArrayView bytes, qint64 offset, ByteOrder order);
[[nodiscard]] std::optional<quint64> uint64(QByteArrayView bytes, qint64 offset, ByteOrder order);
// Up to COUNT bytes at OFFSET; nothing for a negative count or a failed read.
[[nodiscard]] std::optional<QByteArray> readData(const FileHandle &file, quint64 offset, qint64 count);

// Whether the first four bytes of a file, read big-endian, are a Mach-O magic: a thin one of
// either width and byte order, or a universal one.
[[nodiscard]] bool isMachOMagic(quint32 magic);
[[nodiscard]] bool isUniversalMagic(quint32 magic);

// A thin slice's header and, when all of them could be read, its load commands.
struct MachOSlice
{
    qint32 cpuType = 0;
    ByteOrder order = ByteOrder::big;
    quint32 commandCount = 0;
    qint64 headerSize = 0;
    std::optional<QByteArray> bytes; // the header and the commands together
};
// The slice at SLICEOFFSET; nothing when it has no thin Mach-O header or its commands pass the
// limits above.
[[nodiscard]] std::optional<MachOSlice> readMachOSlice(const FileHandle &file, quint64 sliceOffset);
// VISIT(command, offset in the slice's bytes, size) for each load command of SLICE in order,
// until one is malformed or VISIT returns false. Nothing when its commands were not read.
void forEachLoadCommand(const MachOSlice &slice, const std::function<bool(quint32, qint64, quint32)> &visit);

[[nodiscard]] bool isMachOFile(const QString &path);
[[nodiscard]] QString architectureName(qint32 cpuType);
[[nodiscard]] int architectureSortOrder(const QString &name);
// Distinct names of CPUTYPES, sorted by rank.
[[nodiscard]] QStringList architectureNames(const QList<qint32> &cpuTypes);
[[nodiscard]] QStringList architectureNamesAt(const QString &path);
[[nodiscard]] QStringList architectureNamesIn(const FileHandle &file);
[[nodiscard]] QList<quint32> fatCPUTypeValues(QByteArrayView bytes, bool is64Bit, ByteOrder order);
[[nodiscard]] QList<quint64> machOSliceOffsets(const FileHandle &file);
[[nodiscard]] std::optional<MachOLoadCommands> machOLoadCommands(const FileHandle &file,
                                                                 quint64 sliceOffset);
[[nodiscard]] std::optional<QString> machOLoadCommandString(QByteArrayView bytes, qint64 commandOffset,
                                                            qint64 commandSize, ByteOrder order);
// One entry per slice that could be read, in slice order.
[[nodiscard]] QList<MachOLoadCommands> machOLoadCommandsAt(const QString &path);
[[nodiscard]] QList<MachOLoadCommands> machOLoadCommandsIn(const FileHandle &file);

} // namespace MachOReader
