#include "Modules/Data/HexViewer/HexDump.h"

#include <algorithm>
#include <array>

namespace HexDump {

namespace {

constexpr char kHex[] = "0123456789abcdef";

constexpr std::array<std::array<char, 2>, 256> makePairs()
{
    std::array<std::array<char, 2>, 256> pairs {};
    for (int i = 0; i < 256; ++i)
        pairs[std::size_t(i)] = {kHex[i >> 4], kHex[i & 0xF]};
    return pairs;
}
constexpr auto kPairs = makePairs();

char *writeOffset(char *o, qint64 offset)
{
    // At least eight digits; more once the offset needs them.
    int digits = 8;
    while (digits < 16 && (quint64(offset) >> (digits * 4)) != 0)
        ++digits;
    for (int i = digits - 1; i >= 0; --i)
        *o++ = kHex[(quint64(offset) >> (i * 4)) & 0xF];
    return o;
}

// Writes one row at O; returns the end. Room for offset (16) + 4 + 3 * width + 3 + width.
char *writeRow(char *o, qint64 offset, const unsigned char *bytes, int count, int width)
{
    o = writeOffset(o, offset);
    *o++ = ' ';
    *o++ = ' ';
    const int firstGroup = width < 8 ? width : 8;
    for (int i = 0; i < width; ++i) {
        if (i > 0) {
            *o++ = ' ';
            if (i == firstGroup)
                *o++ = ' ';
        }
        if (i < count) {
            const auto &pair = kPairs[bytes[i]];
            *o++ = pair[0];
            *o++ = pair[1];
        } else {
            *o++ = ' ';
            *o++ = ' ';
        }
    }
    *o++ = ' ';
    *o++ = ' ';
    *o++ = '|';
    for (int i = 0; i < count; ++i) {
        const unsigned char b = bytes[i];
        *o++ = b >= 0x20 && b <= 0x7E ? char(b) : '.';
    }
    *o++ = '|';
    return o;
}

int rowCapacity(int width)
{
    return 16 + 4 + 3 * width + 3 + width + 1;
}

// The same row for the common 16-byte width, with the cells unrolled.
char *writeFullRow16(char *o, qint64 offset, const unsigned char *b)
{
    o = writeOffset(o, offset);
    *o++ = ' ';
    *o++ = ' ';
    for (int i = 0; i < 16; ++i) {
        const auto &pair = kPairs[b[i]];
        o[0] = pair[0];
        o[1] = pair[1];
        o[2] = ' ';
        o += 3;
        if (i == 7)
            *o++ = ' ';
    }
    *o++ = ' ';
    *o++ = '|';
    for (int i = 0; i < 16; ++i)
        o[i] = b[i] >= 0x20 && b[i] <= 0x7E ? char(b[i]) : '.';
    o += 16;
    *o++ = '|';
    return o;
}

} // namespace

void appendRow(QByteArray &out, qint64 offset, const unsigned char *bytes, int count, int bytesPerRow)
{
    const qsizetype start = out.size();
    out.resize(start + rowCapacity(bytesPerRow));
    char *end = writeRow(out.data() + start, offset, bytes, count, bytesPerRow);
    out.truncate(end - out.constData());
}

namespace {

// Writes rows FIRST_ROW .. END_ROW - 1 of DATA at O, each but the very first of the dump
// preceded by a line feed; returns the end.
char *writeRows(char *o, const unsigned char *bytes, qsizetype size, qint64 firstOffset, int bytesPerRow,
                qsizetype firstRow, qsizetype endRow)
{
    for (qsizetype row = firstRow; row < endRow; ++row) {
        if (row > 0)
            *o++ = '\n';
        const qsizetype at = row * bytesPerRow;
        const int count = int(std::min<qsizetype>(bytesPerRow, size - at));
        if (bytesPerRow == 16 && count == 16)
            o = writeFullRow16(o, firstOffset + at, bytes + at);
        else
            o = writeRow(o, firstOffset + at, bytes + at, count, bytesPerRow);
    }
    return o;
}

} // namespace

QByteArray formatLatin1(const char *data, qsizetype size, qint64 firstOffset, int bytesPerRow)
{
    if (size <= 0 || bytesPerRow <= 0)
        return {};
    const qsizetype rows = (size + bytesPerRow - 1) / bytesPerRow;
    QByteArray out(rows * rowCapacity(bytesPerRow), Qt::Uninitialized);
    char *end = writeRows(out.data(), reinterpret_cast<const unsigned char *>(data), size, firstOffset,
                          bytesPerRow, 0, rows);
    out.truncate(end - out.constData());
    return out;
}

void formatChunks(const char *data, qsizetype size, const std::function<void(const char *, qsizetype)> &sink,
                  qint64 firstOffset, int bytesPerRow)
{
    if (size <= 0 || bytesPerRow <= 0)
        return;
    constexpr qsizetype kRowsPerChunk = 1024;
    const qsizetype rows = (size + bytesPerRow - 1) / bytesPerRow;
    QByteArray buffer(kRowsPerChunk * rowCapacity(bytesPerRow), Qt::Uninitialized);
    const auto *bytes = reinterpret_cast<const unsigned char *>(data);
    for (qsizetype first = 0; first < rows; first += kRowsPerChunk) {
        char *end = writeRows(buffer.data(), bytes, size, firstOffset, bytesPerRow, first,
                              std::min(rows, first + kRowsPerChunk));
        sink(buffer.constData(), end - buffer.constData());
    }
}

QString formatHexDump(const QByteArray &bytes, int bytesPerRow)
{
    if (bytes.isEmpty())
        return emptyFileMessage;
    return QString::fromLatin1(formatLatin1(bytes.constData(), bytes.size(), 0, bytesPerRow));
}

} // namespace HexDump
