#include "Modules/Data/AppBundleTool/MachOReader.h"

#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace MachOReader {
namespace {

constexpr quint32 thin32Big = 0xFEEDFACE;
constexpr quint32 thin64Big = 0xFEEDFACF;
constexpr quint32 thin32Little = 0xCEFAEDFE;
constexpr quint32 thin64Little = 0xCFFAEDFE;
constexpr quint32 fatBig = 0xCAFEBABE;
constexpr quint32 fat64Big = 0xCAFEBABF;
constexpr quint32 fatLittle = 0xBEBAFECA;
constexpr quint32 fat64Little = 0xBFBAFECA;

constexpr qint64 architectureProbe = 65536;

bool isThin(quint32 magic)
{
    return magic == thin32Big || magic == thin64Big || magic == thin32Little || magic == thin64Little;
}

bool isFat(quint32 magic)
{
    return magic == fatBig || magic == fat64Big || magic == fatLittle || magic == fat64Little;
}

ByteOrder fatOrder(quint32 magic)
{
    return magic == fatBig || magic == fat64Big ? ByteOrder::big : ByteOrder::little;
}

bool isFat64(quint32 magic)
{
    return magic == fat64Big || magic == fat64Little;
}

std::optional<quint64> readUnsigned(QByteArrayView bytes, qint64 offset, int width, ByteOrder order)
{
    qint64 end = 0;
    if (offset < 0 || __builtin_add_overflow(offset, qint64(width), &end) || end > bytes.size())
        return std::nullopt;
    quint64 value = 0;
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.data()) + offset;
    for (int i = 0; i < width; ++i) {
        const int index = order == ByteOrder::big ? i : width - 1 - i;
        value = (value << 8) | data[index];
    }
    return value;
}

std::optional<AppMachODependency::Kind> dependencyKind(quint32 command)
{
    switch (command) {
    case 0xC: return AppMachODependency::Kind::required;
    case 0x80000018: return AppMachODependency::Kind::weak;
    case 0x8000001F: return AppMachODependency::Kind::reexported;
    case 0x80000023: return AppMachODependency::Kind::upward;
    case 0x20: return AppMachODependency::Kind::lazy;
    default: return std::nullopt;
    }
}

constexpr quint32 runPathCommand = 0x8000001C;

} // namespace

FileHandle::FileHandle(const QString &path)
{
    const QByteArray encoded = path.toUtf8();
    const int fd = ::open(encoded.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return;
    struct stat info{};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return;
    }
    m_fd = fd;
}

FileHandle::~FileHandle()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::optional<quint32> uint32(QByteArrayView bytes, qint64 offset, ByteOrder order)
{
    const auto value = readUnsigned(bytes, offset, 4, order);
    return value ? std::optional<quint32>(quint32(*value)) : std::nullopt;
}

std::optional<quint64> uint64(QByteArrayView bytes, qint64 offset, ByteOrder order)
{
    return readUnsigned(bytes, offset, 8, order);
}

namespace {

// Up to COUNT bytes at OFFSET, read from the file itself.
std::optional<QByteArray> readDirect(const FileHandle &file, quint64 offset, qint64 count)
{
    QByteArray bytes;
    bytes.resize(qsizetype(count));
    qint64 filled = 0;
    while (filled < count) {
        quint64 position = 0;
        if (__builtin_add_overflow(offset, quint64(filled), &position)
            || position > quint64(std::numeric_limits<off_t>::max()))
            return std::nullopt;
        const ssize_t got = ::pread(file.descriptor(), bytes.data() + filled, size_t(count - filled),
                                    off_t(position));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (got == 0)
            break;
        filled += got;
    }
    bytes.resize(qsizetype(filled));
    return bytes;
}

} // namespace

std::optional<QByteArray> readData(const FileHandle &file, quint64 offset, qint64 count)
{
    if (count < 0 || !file.isOpen() || offset > quint64(std::numeric_limits<off_t>::max()))
        return std::nullopt;
    constexpr auto head = quint64(FileHandle::headBytes);
    if (offset >= head || quint64(count) > head - offset)
        return readDirect(file, offset, count);
    if (file.m_headState == FileHandle::Head::unread) {
        const auto bytes = readDirect(file, 0, FileHandle::headBytes);
        file.m_headState = bytes ? FileHandle::Head::read : FileHandle::Head::failed;
        if (bytes) {
            file.m_head = *bytes;
            file.m_headIsWhole = bytes->size() < FileHandle::headBytes;
        }
    }
    if (file.m_headState == FileHandle::Head::failed)
        return readDirect(file, offset, count);
    const auto available = quint64(file.m_head.size());
    if (offset + quint64(count) <= available)
        return file.m_head.mid(qsizetype(offset), qsizetype(count));
    // Past the end of a file that ended within the head: what a read would give, up to its end.
    if (file.m_headIsWhole)
        return offset >= available ? QByteArray() : file.m_head.mid(qsizetype(offset));
    return readDirect(file, offset, count);
}

bool isMachOFile(const QString &path)
{
    const FileHandle file(path);
    const auto bytes = readData(file, 0, 4);
    if (!bytes || bytes->size() < 4)
        return false;
    const quint32 magic = *uint32(*bytes, 0, ByteOrder::big);
    return isMachOMagic(magic);
}

QString architectureName(qint32 cpuType)
{
    switch (cpuType) {
    case 7: return QStringLiteral("i386");
    case 12: return QStringLiteral("arm");
    case 0x01000007: return QStringLiteral("x86_64");
    case 0x0100000C: return QStringLiteral("arm64");
    default: return QStringLiteral("CPU ") + QString::number(cpuType);
    }
}

int architectureSortOrder(const QString &name)
{
    if (name == QLatin1String("arm64"))
        return 0;
    if (name == QLatin1String("x86_64"))
        return 1;
    if (name == QLatin1String("arm"))
        return 2;
    if (name == QLatin1String("i386"))
        return 3;
    return 4;
}

QStringList architectureNames(const QList<qint32> &cpuTypes)
{
    QStringList names;
    for (const qint32 type : cpuTypes) {
        const QString name = architectureName(type);
        if (!names.contains(name))
            names.append(name);
    }
    std::stable_sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return architectureSortOrder(a) < architectureSortOrder(b);
    });
    return names;
}

QList<quint32> fatCPUTypeValues(QByteArrayView bytes, bool is64Bit, ByteOrder order)
{
    QList<quint32> values;
    const auto count = uint32(bytes, 4, order);
    if (!count || *count == 0)
        return values;
    const qint64 entries = std::min<qint64>(*count, maximumFatEntries);
    const qint64 width = is64Bit ? 32 : 20;
    for (qint64 i = 0; i < entries; ++i) {
        if (const auto type = uint32(bytes, 8 + i * width, order))
            values.append(*type);
    }
    return values;
}

QStringList architectureNamesAt(const QString &path)
{
    return architectureNamesIn(FileHandle(path));
}

QStringList architectureNamesIn(const FileHandle &file)
{
    const auto bytes = readData(file, 0, architectureProbe);
    if (!bytes || bytes->size() < 8)
        return {};
    const quint32 magic = *uint32(*bytes, 0, ByteOrder::big);
    QList<quint32> types;
    if (isFat(magic)) {
        types = fatCPUTypeValues(*bytes, isFat64(magic), fatOrder(magic));
    } else if (magic == thin32Big || magic == thin64Big) {
        if (const auto type = uint32(*bytes, 4, ByteOrder::big))
            types.append(*type);
    } else if (magic == thin32Little || magic == thin64Little) {
        if (const auto type = uint32(*bytes, 4, ByteOrder::little))
            types.append(*type);
    }
    QList<qint32> signedTypes;
    for (const quint32 type : types)
        signedTypes.append(qint32(type));
    return architectureNames(signedTypes);
}

QList<quint64> machOSliceOffsets(const FileHandle &file)
{
    const auto head = readData(file, 0, 8);
    if (!head)
        return {};
    const auto magic = uint32(*head, 0, ByteOrder::big);
    if (!magic)
        return {};
    if (isThin(*magic))
        return {0};
    if (!isFat(*magic))
        return {};
    const ByteOrder order = fatOrder(*magic);
    const qint64 width = isFat64(*magic) ? 32 : 20;
    const auto count = uint32(*head, 4, order);
    if (!count)
        return {};
    const qint64 entries = std::min<qint64>(*count, maximumFatEntries);
    const auto table = readData(file, 0, 8 + entries * width);
    if (!table || entries == 0)
        return {};
    QList<quint64> offsets;
    for (qint64 i = 0; i < entries; ++i) {
        const qint64 at = 16 + i * width;
        if (width == 20) {
            if (const auto small = uint32(*table, at, order))
                offsets.append(*small);
        } else if (const auto large = uint64(*table, at, order)) {
            offsets.append(*large);
        }
    }
    return offsets;
}

std::optional<QString> machOLoadCommandString(QByteArrayView bytes, qint64 commandOffset,
                                              qint64 commandSize, ByteOrder order)
{
    qint64 fieldOffset = 0;
    if (__builtin_add_overflow(commandOffset, qint64(8), &fieldOffset))
        return std::nullopt;
    const auto stringOffset = uint32(bytes, fieldOffset, order);
    if (!stringOffset)
        return std::nullopt;
    qint64 start = 0;
    qint64 end = 0;
    if (__builtin_add_overflow(commandOffset, qint64(*stringOffset), &start)
        || __builtin_add_overflow(commandOffset, commandSize, &end))
        return std::nullopt;
    end = std::min<qint64>(end, bytes.size());
    if (start < fieldOffset || start >= end)
        return std::nullopt;
    const QByteArrayView tail = bytes.sliced(start, end - start);
    const qsizetype nul = tail.indexOf('\0');
    const QByteArrayView text = nul < 0 ? tail : tail.first(nul);
    if (text.isEmpty())
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder.decode(text);
    if (decoder.hasError())
        return std::nullopt;
    return decoded;
}

bool isMachOMagic(quint32 magic)
{
    return isThin(magic) || isFat(magic);
}

bool isUniversalMagic(quint32 magic)
{
    return isFat(magic);
}

std::optional<MachOSlice> readMachOSlice(const FileHandle &file, quint64 sliceOffset)
{
    const auto header = readData(file, sliceOffset, 32);
    if (!header)
        return std::nullopt;
    const auto magic = uint32(*header, 0, ByteOrder::big);
    if (!magic || !isThin(*magic))
        return std::nullopt;
    MachOSlice slice;
    slice.order = *magic == thin32Big || *magic == thin64Big ? ByteOrder::big : ByteOrder::little;
    slice.headerSize = *magic == thin32Big || *magic == thin32Little ? 28 : 32;
    const auto cpuType = uint32(*header, 4, slice.order);
    const auto count = uint32(*header, 16, slice.order);
    const auto size = uint32(*header, 20, slice.order);
    if (!cpuType || !count || !size || *count > maximumCommandCount || *size > maximumCommandsSize)
        return std::nullopt;
    slice.cpuType = qint32(*cpuType);
    slice.commandCount = *count;
    const qint64 total = slice.headerSize + qint64(*size);
    auto bytes = readData(file, sliceOffset, total);
    if (bytes && bytes->size() >= total)
        slice.bytes = std::move(bytes);
    return slice;
}

void forEachLoadCommand(const MachOSlice &slice, const std::function<bool(quint32, qint64, quint32)> &visit)
{
    if (!slice.bytes)
        return;
    const QByteArray &bytes = *slice.bytes;
    qint64 cursor = slice.headerSize;
    for (quint32 index = 0; index < slice.commandCount; ++index) {
        const auto command = uint32(bytes, cursor, slice.order);
        const auto commandSize = uint32(bytes, cursor + 4, slice.order);
        if (!command || !commandSize || *commandSize < 8 || cursor + qint64(*commandSize) > bytes.size())
            return;
        if (!visit(*command, cursor, *commandSize))
            return;
        cursor += *commandSize;
    }
}

std::optional<MachOLoadCommands> machOLoadCommands(const FileHandle &file, quint64 sliceOffset)
{
    const auto slice = readMachOSlice(file, sliceOffset);
    if (!slice || !slice->bytes)
        return std::nullopt;
    MachOLoadCommands commands;
    forEachLoadCommand(*slice, [&](quint32 command, qint64 offset, quint32 size) {
        if (const auto kind = dependencyKind(command)) {
            if (auto path = machOLoadCommandString(*slice->bytes, offset, size, slice->order))
                commands.dependencies.append({*path, *kind});
        } else if (command == runPathCommand) {
            if (auto path = machOLoadCommandString(*slice->bytes, offset, size, slice->order))
                commands.runtimeSearchPaths.append(*path);
        }
        return true;
    });
    return commands;
}

QList<MachOLoadCommands> machOLoadCommandsAt(const QString &path)
{
    return machOLoadCommandsIn(FileHandle(path));
}

QList<MachOLoadCommands> machOLoadCommandsIn(const FileHandle &file)
{
    if (!file.isOpen())
        return {};
    QList<MachOLoadCommands> slices;
    for (const quint64 offset : machOSliceOffsets(file)) {
        if (auto commands = machOLoadCommands(file, offset))
            slices.append(std::move(*commands));
    }
    return slices;
}

} // namespace MachOReader
