#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <tree_sitter/api.h>

#include <vector>

// The UTF-8 copy of a text that tree-sitter parses, kept up to date edit by edit, with an
// index that turns UTF-16 positions (the text views' unit) into byte offsets and tree-sitter
// points and back without scanning the whole text. The index is a list of chunks of about
// two kilobytes, each knowing its bytes, UTF-16 units and line feeds, so an edit costs the size
// of the chunks it touches plus one pass over the chunk list. Not thread-safe: one owner.
class TreeSitterTextBuffer final
{
public:
    TreeSitterTextBuffer();

    void setText(QStringView text);
    // Replaces REMOVED units at POSITION with INSERTED (both clamped to the text) and returns
    // the edit in tree-sitter's terms.
    TSInputEdit replace(qsizetype position, qsizetype removed, QStringView inserted);

    [[nodiscard]] const QByteArray &bytes() const { return m_bytes; }
    [[nodiscard]] qsizetype byteLength() const { return m_bytes.size(); }
    [[nodiscard]] qsizetype length() const;

    // The byte offset of a UTF-16 position (a position inside a surrogate pair goes to the
    // pair's start), clamped to the text.
    [[nodiscard]] qsizetype byteOffset(qsizetype position) const;
    // The UTF-16 position of a byte offset (an offset inside a character goes to its start).
    [[nodiscard]] qsizetype position(qsizetype byteOffset) const;
    // Row (line feeds before) and column (bytes since the last line feed) of a byte offset.
    [[nodiscard]] TSPoint point(qsizetype byteOffset) const;

    // A tree-sitter input reading straight from the bytes.
    [[nodiscard]] TSInput input() const;

    static constexpr qsizetype ChunkTarget = 2048;

private:
    struct Chunk
    {
        qsizetype bytes = 0;
        qsizetype units = 0;
        qsizetype lineFeeds = 0;
    };

    void rebuildChunks(qsizetype fromByte, std::vector<Chunk> &into) const;
    void ensureIndex() const;
    [[nodiscard]] size_t chunkForByte(qsizetype byteOffset) const;
    [[nodiscard]] size_t chunkForPosition(qsizetype position) const;
    [[nodiscard]] Chunk measure(qsizetype from, qsizetype to) const;

    QByteArray m_bytes;
    std::vector<Chunk> m_chunks;
    // Prefix sums over the chunks, rebuilt after edits when first needed.
    mutable std::vector<qsizetype> m_byteStarts;
    mutable std::vector<qsizetype> m_unitStarts;
    mutable std::vector<qsizetype> m_rowStarts;
    mutable bool m_indexDirty = true;
};
