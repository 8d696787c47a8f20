#include "Components/CodeEditor/TextSnapshot.h"

#include <algorithm>

namespace {
// Small neighbouring pieces are joined, so typing in one place keeps the table short.
constexpr qsizetype kMergeLimit = 2048;
} // namespace

TextSnapshot::TextSnapshot() : m_data(std::make_shared<Data>()) {}

TextSnapshot::TextSnapshot(QString text)
{
    auto data = std::make_shared<Data>();
    data->length = text.size();
    if (!text.isEmpty()) {
        const qsizetype length = text.size();
        data->pieces.push_back({std::move(text), 0, length});
        data->starts.push_back(0);
    }
    m_data = std::move(data);
}

std::size_t TextSnapshot::pieceIndex(qsizetype position) const
{
    const auto &starts = m_data->starts;
    // The last piece starting at or before POSITION.
    auto it = std::upper_bound(starts.begin(), starts.end(), position);
    if (it == starts.begin())
        return 0;
    const auto index = static_cast<std::size_t>(it - starts.begin() - 1);
    const Piece &piece = m_data->pieces[index];
    if (position >= starts[index] + piece.length)
        return index + 1;
    return index;
}

QChar TextSnapshot::at(qsizetype index) const
{
    const std::size_t i = pieceIndex(index);
    if (i >= m_data->pieces.size())
        return QChar();
    const Piece &piece = m_data->pieces[i];
    return piece.buffer.at(piece.offset + (index - m_data->starts[i]));
}

QString TextSnapshot::mid(qsizetype from, qsizetype count) const
{
    from = std::clamp<qsizetype>(from, 0, length());
    const qsizetype to = count < 0 ? length() : std::min(length(), from + count);
    if (from >= to)
        return {};
    if (m_data->pieces.size() == 1 && from == 0 && to == length())
        return toString();
    QString result;
    result.reserve(to - from);
    forEachChunk(from, to, [&](QStringView chunk, qsizetype) {
        result.append(chunk);
        return true;
    });
    return result;
}

QString TextSnapshot::toString() const
{
    const Data &data = *m_data;
    if (data.pieces.empty())
        return {};
    if (data.pieces.size() == 1) {
        const Piece &piece = data.pieces.front();
        if (piece.offset == 0 && piece.length == piece.buffer.size())
            return piece.buffer;
    }
    QString result;
    result.reserve(data.length);
    for (const Piece &piece : data.pieces)
        result.append(piece.view());
    return result;
}

qsizetype TextSnapshot::indexOf(QChar ch, qsizetype from, qsizetype to) const
{
    qsizetype found = -1;
    forEachChunk(std::max<qsizetype>(0, from), to < 0 ? length() : to, [&](QStringView chunk, qsizetype start) {
        const qsizetype i = chunk.indexOf(ch);
        if (i >= 0) {
            found = start + i;
            return false;
        }
        return true;
    });
    return found;
}

qsizetype TextSnapshot::lastIndexOf(QChar ch, qsizetype before, qsizetype from) const
{
    before = std::min(before, length());
    from = std::max<qsizetype>(0, from);
    if (before <= from)
        return -1;
    const Data &data = *m_data;
    for (std::size_t i = pieceIndex(before - 1) + 1; i-- > 0;) {
        const qsizetype start = data.starts[i];
        const qsizetype skip = std::max<qsizetype>(0, from - start);
        const QStringView view = data.pieces[i].view().first(std::min(data.pieces[i].length, before - start)).sliced(skip);
        const qsizetype found = view.lastIndexOf(ch);
        if (found >= 0)
            return start + skip + found;
        if (start <= from)
            break;
    }
    return -1;
}

bool TextSnapshot::equals(QStringView text) const
{
    if (text.size() != length())
        return false;
    bool same = true;
    forEachChunk(0, length(), [&](QStringView chunk, qsizetype start) {
        same = chunk == text.mid(start, chunk.size());
        return same;
    });
    return same;
}

bool TextSnapshot::equals(const TextSnapshot &other) const
{
    if (isCopyOf(other))
        return true;
    if (other.length() != length())
        return false;
    bool same = true;
    forEachChunk(0, length(), [&](QStringView chunk, qsizetype at) {
        other.forEachChunk(at, at + chunk.size(), [&](QStringView theirs, qsizetype theirsAt) {
            same = theirs == chunk.sliced(theirsAt - at, theirs.size());
            return same;
        });
        return same;
    });
    return same;
}

TextSnapshot::Data &TextSnapshot::mutableData()
{
    // A copy held elsewhere (a background job) keeps the old table; this one gets its own.
    if (m_data.use_count() != 1)
        m_data = std::make_shared<Data>(*m_data);
    return const_cast<Data &>(*m_data);
}

void TextSnapshot::replace(qsizetype from, qsizetype count, const QString &text)
{
    from = std::clamp<qsizetype>(from, 0, length());
    count = std::clamp<qsizetype>(count, 0, length() - from);
    if (count == 0 && text.isEmpty())
        return;
    Data &data = mutableData();
    const qsizetype to = from + count;
    const std::size_t first = pieceIndex(from);
    const std::size_t last = pieceIndex(to); // piece holding the first unit kept after the removal

    std::vector<Piece> replacement;
    if (first < data.pieces.size() && data.starts[first] < from) {
        const Piece &piece = data.pieces[first];
        replacement.push_back({piece.buffer, piece.offset, from - data.starts[first]});
    }
    const std::size_t insertedIndex = first + replacement.size();
    if (!text.isEmpty())
        replacement.push_back({text, 0, text.size()});
    if (last < data.pieces.size() && data.starts[last] < to) {
        const Piece &piece = data.pieces[last];
        const qsizetype skip = to - data.starts[last];
        replacement.push_back({piece.buffer, piece.offset + skip, piece.length - skip});
    } else if (last < data.pieces.size() && data.starts[last] == to) {
        // The piece after the removal starts exactly at its end and stays whole.
    }
    const std::size_t eraseEnd = (last < data.pieces.size() && data.starts[last] < to) ? last + 1 : last;
    data.pieces.erase(data.pieces.begin() + static_cast<std::ptrdiff_t>(first),
                      data.pieces.begin() + static_cast<std::ptrdiff_t>(eraseEnd));
    data.pieces.insert(data.pieces.begin() + static_cast<std::ptrdiff_t>(first), replacement.begin(),
                       replacement.end());
    data.length += text.size() - count;
    data.starts.resize(data.pieces.size());
    recomputeStarts(data, first);
    if (!data.pieces.empty())
        mergeSmallNeighbours(data, std::min(insertedIndex, data.pieces.size() - 1));
}

void TextSnapshot::recomputeStarts(Data &data, std::size_t from)
{
    qsizetype start = from == 0 ? 0 : data.starts[from - 1] + data.pieces[from - 1].length;
    for (std::size_t i = from; i < data.pieces.size(); ++i) {
        data.starts[i] = start;
        start += data.pieces[i].length;
    }
}

void TextSnapshot::mergeSmallNeighbours(Data &data, std::size_t index)
{
    auto join = [&data](std::size_t left) {
        Piece &a = data.pieces[left];
        const Piece &b = data.pieces[left + 1];
        QString joined;
        joined.reserve(a.length + b.length);
        joined.append(a.view());
        joined.append(b.view());
        a = {joined, 0, joined.size()};
        data.pieces.erase(data.pieces.begin() + static_cast<std::ptrdiff_t>(left) + 1);
        data.starts.erase(data.starts.begin() + static_cast<std::ptrdiff_t>(left) + 1);
    };
    if (index + 1 < data.pieces.size()
        && data.pieces[index].length + data.pieces[index + 1].length <= kMergeLimit)
        join(index);
    if (index > 0 && data.pieces[index - 1].length + data.pieces[index].length <= kMergeLimit)
        join(index - 1);
}
