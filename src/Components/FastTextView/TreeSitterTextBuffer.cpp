#include "Components/FastTextView/TreeSitterTextBuffer.h"

#include <algorithm>
#include <cstring>

namespace {

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// UTF-16 units of the character whose lead byte is BYTE (0 for a continuation byte).
int unitsOfLead(unsigned char byte)
{
    if (byte < 0x80)
        return 1;
    if (isContinuation(byte))
        return 0;
    return byte >= 0xF0 ? 2 : 1;
}

const char *readBuffer(void *payload, uint32_t byteIndex, TSPoint, uint32_t *bytesRead)
{
    const auto *bytes = static_cast<const QByteArray *>(payload);
    if (byteIndex >= static_cast<uint32_t>(bytes->size())) {
        *bytesRead = 0;
        return "";
    }
    *bytesRead = static_cast<uint32_t>(bytes->size()) - byteIndex;
    return bytes->constData() + byteIndex;
}

} // namespace

TreeSitterTextBuffer::TreeSitterTextBuffer()
{
    setText({});
}

void TreeSitterTextBuffer::setText(QStringView text)
{
    m_bytes = text.toUtf8();
    m_chunks.clear();
    rebuildChunks(0, m_chunks);
    m_indexDirty = true;
}

qsizetype TreeSitterTextBuffer::length() const
{
    ensureIndex();
    return m_unitStarts.back();
}

TreeSitterTextBuffer::Chunk TreeSitterTextBuffer::measure(qsizetype from, qsizetype to) const
{
    Chunk chunk;
    chunk.bytes = to - from;
    const auto *data = reinterpret_cast<const unsigned char *>(m_bytes.constData());
    for (qsizetype i = from; i < to; ++i) {
        const unsigned char byte = data[i];
        chunk.units += unitsOfLead(byte);
        chunk.lineFeeds += byte == '\n' ? 1 : 0;
    }
    return chunk;
}

// Cuts the bytes from FROM_BYTE to the end into chunks of about ChunkTarget bytes, each ending
// at a character boundary.
void TreeSitterTextBuffer::rebuildChunks(qsizetype fromByte, std::vector<Chunk> &into) const
{
    const qsizetype size = m_bytes.size();
    const auto *data = reinterpret_cast<const unsigned char *>(m_bytes.constData());
    qsizetype start = fromByte;
    while (start < size) {
        qsizetype end = std::min(size, start + ChunkTarget);
        while (end < size && isContinuation(data[end]))
            ++end;
        into.push_back(measure(start, end));
        start = end;
    }
    if (into.empty())
        into.push_back({});
}

void TreeSitterTextBuffer::ensureIndex() const
{
    if (!m_indexDirty)
        return;
    const size_t count = m_chunks.size();
    m_byteStarts.resize(count + 1);
    m_unitStarts.resize(count + 1);
    m_rowStarts.resize(count + 1);
    m_byteStarts[0] = m_unitStarts[0] = m_rowStarts[0] = 0;
    for (size_t i = 0; i < count; ++i) {
        m_byteStarts[i + 1] = m_byteStarts[i] + m_chunks[i].bytes;
        m_unitStarts[i + 1] = m_unitStarts[i] + m_chunks[i].units;
        m_rowStarts[i + 1] = m_rowStarts[i] + m_chunks[i].lineFeeds;
    }
    m_indexDirty = false;
}

size_t TreeSitterTextBuffer::chunkForByte(qsizetype byteOffset) const
{
    ensureIndex();
    // The last chunk whose start is at or before the offset.
    const auto it = std::upper_bound(m_byteStarts.begin(), m_byteStarts.end() - 1, byteOffset);
    return static_cast<size_t>(std::max<std::ptrdiff_t>(0, (it - m_byteStarts.begin()) - 1));
}

size_t TreeSitterTextBuffer::chunkForPosition(qsizetype position) const
{
    ensureIndex();
    const auto it = std::upper_bound(m_unitStarts.begin(), m_unitStarts.end() - 1, position);
    return static_cast<size_t>(std::max<std::ptrdiff_t>(0, (it - m_unitStarts.begin()) - 1));
}

qsizetype TreeSitterTextBuffer::byteOffset(qsizetype position) const
{
    ensureIndex();
    position = std::clamp<qsizetype>(position, 0, m_unitStarts.back());
    const size_t chunk = chunkForPosition(position);
    qsizetype byte = m_byteStarts[chunk];
    qsizetype units = m_unitStarts[chunk];
    if (m_chunks[chunk].bytes == m_chunks[chunk].units)
        return byte + (position - units); // all ASCII
    const qsizetype end = m_byteStarts[chunk + 1];
    const auto *data = reinterpret_cast<const unsigned char *>(m_bytes.constData());
    while (byte < end) {
        const int step = unitsOfLead(data[byte]);
        if (units + step > position)
            break;
        units += step;
        ++byte;
        while (byte < end && isContinuation(data[byte]))
            ++byte;
    }
    return byte;
}

qsizetype TreeSitterTextBuffer::position(qsizetype byteOffset) const
{
    ensureIndex();
    byteOffset = std::clamp<qsizetype>(byteOffset, 0, m_bytes.size());
    const size_t chunk = chunkForByte(byteOffset);
    const qsizetype start = m_byteStarts[chunk];
    if (m_chunks[chunk].bytes == m_chunks[chunk].units)
        return m_unitStarts[chunk] + (byteOffset - start);
    const auto *data = reinterpret_cast<const unsigned char *>(m_bytes.constData());
    qsizetype units = m_unitStarts[chunk];
    for (qsizetype i = start; i < byteOffset; ++i)
        units += unitsOfLead(data[i]);
    // An offset inside a four-byte character counts the pair already; step back to its start.
    if (byteOffset < m_bytes.size() && isContinuation(data[byteOffset])) {
        qsizetype lead = byteOffset;
        while (lead > 0 && isContinuation(data[lead]))
            --lead;
        units -= unitsOfLead(data[lead]);
    }
    return units;
}

TSPoint TreeSitterTextBuffer::point(qsizetype byteOffset) const
{
    ensureIndex();
    byteOffset = std::clamp<qsizetype>(byteOffset, 0, m_bytes.size());
    size_t chunk = chunkForByte(byteOffset);
    const char *data = m_bytes.constData();
    const qsizetype chunkStart = m_byteStarts[chunk];
    qsizetype rows = m_rowStarts[chunk];
    rows += std::count(data + chunkStart, data + byteOffset, '\n');
    // The column runs back to the last line feed, which may lie chunks before this one.
    qsizetype lineStart = -1;
    for (qsizetype i = byteOffset - 1; i >= chunkStart; --i) {
        if (data[i] == '\n') {
            lineStart = i + 1;
            break;
        }
    }
    while (lineStart < 0 && chunk > 0) {
        --chunk;
        if (m_chunks[chunk].lineFeeds == 0)
            continue;
        const qsizetype from = m_byteStarts[chunk];
        for (qsizetype i = m_byteStarts[chunk + 1] - 1; i >= from; --i) {
            if (data[i] == '\n') {
                lineStart = i + 1;
                break;
            }
        }
    }
    if (lineStart < 0)
        lineStart = 0;
    return {static_cast<uint32_t>(rows), static_cast<uint32_t>(byteOffset - lineStart)};
}

TSInputEdit TreeSitterTextBuffer::replace(qsizetype position, qsizetype removed, QStringView inserted)
{
    ensureIndex();
    const qsizetype length = m_unitStarts.back();
    position = std::clamp<qsizetype>(position, 0, length);
    removed = std::clamp<qsizetype>(removed, 0, length - position);
    const qsizetype startByte = byteOffset(position);
    const qsizetype oldEndByte = byteOffset(position + removed);
    const QByteArray bytes = inserted.toUtf8();

    TSInputEdit edit{};
    edit.start_byte = static_cast<uint32_t>(startByte);
    edit.old_end_byte = static_cast<uint32_t>(oldEndByte);
    edit.new_end_byte = static_cast<uint32_t>(startByte + bytes.size());
    edit.start_point = point(startByte);
    edit.old_end_point = point(oldEndByte);
    // The new end: the start moved on by the inserted bytes' rows and columns.
    const qsizetype insertedRows = std::count(bytes.begin(), bytes.end(), '\n');
    if (insertedRows == 0) {
        edit.new_end_point = {edit.start_point.row,
                              edit.start_point.column + static_cast<uint32_t>(bytes.size())};
    } else {
        const qsizetype lastLineFeed = bytes.lastIndexOf('\n');
        edit.new_end_point = {edit.start_point.row + static_cast<uint32_t>(insertedRows),
                              static_cast<uint32_t>(bytes.size() - lastLineFeed - 1)};
    }

    // Re-measure only the chunks the edit touches: merge them with the new bytes, then cut
    // the merged stretch again.
    const size_t first = chunkForByte(startByte);
    const size_t last = chunkForByte(std::max<qsizetype>(startByte, oldEndByte - 1));
    const qsizetype stretchStart = m_byteStarts[first];
    const qsizetype stretchEnd = m_byteStarts[last + 1];
    m_bytes.replace(startByte, oldEndByte - startByte, bytes);
    const qsizetype newStretchEnd = stretchEnd + (bytes.size() - (oldEndByte - startByte));

    std::vector<Chunk> stretch;
    const auto *data = reinterpret_cast<const unsigned char *>(m_bytes.constData());
    qsizetype start = stretchStart;
    while (start < newStretchEnd) {
        qsizetype end = std::min(newStretchEnd, start + ChunkTarget);
        while (end < newStretchEnd && isContinuation(data[end]))
            ++end;
        stretch.push_back(measure(start, end));
        start = end;
    }
    m_chunks.erase(m_chunks.begin() + std::ptrdiff_t(first), m_chunks.begin() + std::ptrdiff_t(last) + 1);
    m_chunks.insert(m_chunks.begin() + std::ptrdiff_t(first), stretch.begin(), stretch.end());
    if (m_chunks.empty())
        m_chunks.push_back({});
    m_indexDirty = true;
    return edit;
}

TSInput TreeSitterTextBuffer::input() const
{
    TSInput input{};
    input.payload = const_cast<QByteArray *>(&m_bytes);
    input.read = readBuffer;
    input.encoding = TSInputEncodingUTF8;
    return input;
}
