#pragma once

#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

// An immutable view of a whole text that is cheap to copy: a table of pieces of shared,
// never-changed string buffers. The editor keeps its live text as one and hands copies to
// background highlighting, so taking a snapshot per keystroke costs a reference count, not a
// copy of a document that may hold fifty million characters. Editing a snapshot (replace)
// changes only that copy. Positions are UTF-16 code units.
class TextSnapshot final
{
public:
    TextSnapshot();
    explicit TextSnapshot(QString text);

    [[nodiscard]] qsizetype length() const { return m_data->length; }
    [[nodiscard]] bool isEmpty() const { return m_data->length == 0; }

    // The unit at INDEX, which must lie in [0, length()).
    [[nodiscard]] QChar at(qsizetype index) const;
    // Units from FROM, COUNT of them (the rest of the text for a negative count), clamped.
    [[nodiscard]] QString mid(qsizetype from, qsizetype count = -1) const;
    // The whole text; free when the text is still the single string it was made from.
    [[nodiscard]] QString toString() const;

    // Calls VISIT(chunk, chunkStart) for the contiguous chunks covering [from, to) in order,
    // until it returns false.
    template<typename Visit>
    void forEachChunk(qsizetype from, qsizetype to, Visit &&visit) const;

    // First index of CH in [FROM, TO) (TO negative: the text's end), or -1.
    [[nodiscard]] qsizetype indexOf(QChar ch, qsizetype from = 0, qsizetype to = -1) const;
    // Last index of CH in [FROM, BEFORE), searched backwards from BEFORE, or -1.
    [[nodiscard]] qsizetype lastIndexOf(QChar ch, qsizetype before, qsizetype from = 0) const;

    [[nodiscard]] bool equals(QStringView text) const;
    // The same for another snapshot, compared piece by piece without making either whole.
    [[nodiscard]] bool equals(const TextSnapshot &other) const;
    // Whether OTHER is a copy of this very snapshot (so, surely the same text), at no cost.
    [[nodiscard]] bool isCopyOf(const TextSnapshot &other) const { return m_data == other.m_data; }

    // Replaces COUNT units at FROM with TEXT (both clamped to the text).
    void replace(qsizetype from, qsizetype count, const QString &text);

    [[nodiscard]] std::size_t pieceCount() const { return m_data->pieces.size(); }

private:
    struct Piece
    {
        QString buffer;
        qsizetype offset = 0;
        qsizetype length = 0;
        [[nodiscard]] QStringView view() const { return QStringView(buffer).mid(offset, length); }
    };
    struct Data
    {
        std::vector<Piece> pieces;
        std::vector<qsizetype> starts; // start of each piece in the text
        qsizetype length = 0;
    };

    // Index of the piece holding POSITION (pieces.size() at the end of the text).
    [[nodiscard]] std::size_t pieceIndex(qsizetype position) const;
    Data &mutableData();
    static void mergeSmallNeighbours(Data &data, std::size_t index);
    static void recomputeStarts(Data &data, std::size_t from);

    std::shared_ptr<const Data> m_data;
};

template<typename Visit>
void TextSnapshot::forEachChunk(qsizetype from, qsizetype to, Visit &&visit) const
{
    from = std::max<qsizetype>(0, from);
    to = std::min(to, length());
    if (from >= to)
        return;
    const Data &data = *m_data;
    for (std::size_t i = pieceIndex(from); i < data.pieces.size(); ++i) {
        const qsizetype start = data.starts[i];
        if (start >= to)
            break;
        const Piece &piece = data.pieces[i];
        const qsizetype localFrom = std::max(from, start) - start;
        const qsizetype localTo = std::min(to, start + piece.length) - start;
        if (!visit(piece.view().mid(localFrom, localTo - localFrom), start + localFrom))
            break;
    }
}
