#include "Modules/Text/TextCompare/TextCompareDiff.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <deque>

namespace {

using Range = QPair<qsizetype, qsizetype>; // start, length

char32_t codePointAt(QStringView text, qsizetype i, qsizetype *width)
{
    const char16_t c = text[i].unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
        *width = 2;
        return QChar::surrogateToUcs4(c, text[i + 1].unicode());
    }
    *width = 1;
    return c;
}

enum class TokenClass { word, space, other };

TokenClass classOf(char32_t c)
{
    if (c < 0x80) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')
            return TokenClass::word;
        if ((c >= '\t' && c <= '\r') || c == ' ')
            return TokenClass::space;
        return TokenClass::other;
    }
    if (TextCompareDiff::isWordCharacter(c))
        return TokenClass::word;
    if (TextCompareDiff::isSpaceCharacter(c))
        return TokenClass::space;
    return TokenClass::other;
}

// Line I of a line table spans [starts[i], starts[i + 1] - 1).
std::vector<qsizetype> lineStarts(QStringView text)
{
    std::vector<qsizetype> starts;
    starts.push_back(0);
    qsizetype from = 0;
    while (true) {
        const qsizetype feed = text.indexOf(u'\n', from);
        if (feed < 0)
            break;
        starts.push_back(feed + 1);
        from = feed + 1;
    }
    starts.push_back(text.size() + 1);
    return starts;
}

std::vector<Range> lineRanges(const std::vector<qsizetype> &starts)
{
    std::vector<Range> ranges;
    ranges.reserve(starts.size() - 1);
    for (std::size_t i = 0; i + 1 < starts.size(); ++i)
        ranges.push_back({starts[i], starts[i + 1] - 1 - starts[i]});
    return ranges;
}

int digits(qsizetype value)
{
    int count = 1;
    while (value >= 10) {
        value /= 10;
        ++count;
    }
    return count;
}

QString rightAligned(qsizetype number, int width)
{
    return QString::number(number).rightJustified(width, u' ');
}

// Canonically equivalent items get one id: each item is looked up in its composed form, which
// is the item itself for text that is composed already (all text below U+0300 is).
class Interner
{
public:
    explicit Interner(std::size_t expected)
    {
        std::size_t size = 16;
        while (size < expected * 2)
            size *= 2;
        m_table.assign(size, kEmpty);
        m_views.reserve(expected);
        UErrorCode status = U_ZERO_ERROR;
        m_nfc = icu::Normalizer2::getNFCInstance(status);
        if (U_FAILURE(status))
            m_nfc = nullptr;
    }

    quint32 id(QStringView item)
    {
        const QStringView key = composed(item);
        const size_t hash = qHash(key, 0);
        const std::size_t mask = m_table.size() - 1;
        for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
            const quint32 entry = m_table[slot];
            if (entry == kEmpty) {
                const quint32 fresh = quint32(m_views.size());
                m_views.push_back(key);
                m_hashes.push_back(hash);
                m_table[slot] = fresh;
                if (m_views.size() * 2 > m_table.size())
                    grow();
                return fresh;
            }
            if (m_hashes[entry] == hash && m_views[entry] == key)
                return entry;
        }
    }

private:
    static constexpr quint32 kEmpty = 0xFFFFFFFFu;

    QStringView composed(QStringView item)
    {
        bool simple = true;
        for (const QChar c : item) {
            if (c.unicode() >= 0x300) {
                simple = false;
                break;
            }
        }
        if (simple || !m_nfc)
            return item;
        UErrorCode status = U_ZERO_ERROR;
        const icu::UnicodeString source(false, reinterpret_cast<const UChar *>(item.utf16()),
                                        int32_t(item.size()));
        if (m_nfc->isNormalized(source, status) && U_SUCCESS(status))
            return item;
        status = U_ZERO_ERROR;
        icu::UnicodeString normal = m_nfc->normalize(source, status);
        if (U_FAILURE(status))
            return item;
        m_normalized.emplace_back(reinterpret_cast<const QChar *>(normal.getBuffer()), normal.length());
        return m_normalized.back();
    }

    void grow()
    {
        std::vector<quint32> table(m_table.size() * 2, kEmpty);
        const std::size_t mask = table.size() - 1;
        for (quint32 entry = 0; entry < quint32(m_views.size()); ++entry) {
            std::size_t slot = m_hashes[entry] & mask;
            while (table[slot] != kEmpty)
                slot = (slot + 1) & mask;
            table[slot] = entry;
        }
        m_table.swap(table);
    }

    const icu::Normalizer2 *m_nfc = nullptr;
    std::vector<quint32> m_table;
    std::vector<QStringView> m_views;
    std::vector<size_t> m_hashes;
    std::deque<QString> m_normalized;
};

} // namespace

void DiffStyledText::append(QStringView characters, DiffBackground background, bool hasForeground)
{
    if (characters.isEmpty())
        return;
    text.append(characters);
    if (!runs.isEmpty() && runs.last().background == background
        && runs.last().hasForeground == hasForeground) {
        runs.last().length += characters.size();
        return;
    }
    runs.append({characters.size(), background, hasForeground});
}

void DiffStyledText::append(const DiffStyledText &other)
{
    qsizetype at = 0;
    for (const DiffStyledRun &run : other.runs) {
        append(QStringView(other.text).mid(at, run.length), run.background, run.hasForeground);
        at += run.length;
    }
}

namespace TextCompareDiff {

bool isWordCharacter(char32_t c)
{
    if (c == 0x200C || c == 0x200D)
        return true;
    if (u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC))
        return true;
    return (U_GET_GC_MASK(UChar32(c)) & (U_GC_M_MASK | U_GC_ND_MASK | U_GC_PC_MASK)) != 0;
}

bool isSpaceCharacter(char32_t c)
{
    // What ICU's \s takes: the White_Space property.
    return u_isUWhiteSpace(UChar32(c));
}

QList<Range> tokens(QStringView text)
{
    QList<Range> found;
    qsizetype i = 0;
    while (i < text.size()) {
        qsizetype width = 1;
        const TokenClass kind = classOf(codePointAt(text, i, &width));
        qsizetype end = i + width;
        while (end < text.size()) {
            if (classOf(codePointAt(text, end, &width)) != kind)
                break;
            end += width;
        }
        found.append({i, end - i});
        i = end;
    }
    return found;
}

void internItems(QStringView originalText, const std::vector<Range> &original,
                 QStringView updatedText, const std::vector<Range> &updated,
                 std::vector<quint32> *originalIDs, std::vector<quint32> *updatedIDs)
{
    Interner interner(original.size() + updated.size() / 4 + 16);
    originalIDs->resize(original.size());
    for (std::size_t i = 0; i < original.size(); ++i)
        (*originalIDs)[i] = interner.id(originalText.mid(original[i].first, original[i].second));
    updatedIDs->resize(updated.size());
    for (std::size_t i = 0; i < updated.size(); ++i)
        (*updatedIDs)[i] = interner.id(updatedText.mid(updated[i].first, updated[i].second));
}

QColor backgroundColor(DiffBackground background, bool isDark)
{
    const auto with = [](Qt::GlobalColor base, double alpha) {
        QColor color(base);
        color.setAlphaF(float(alpha));
        return color;
    };
    switch (background) {
    case DiffBackground::none:
        return QColor(Qt::transparent);
    case DiffBackground::numberColumn:
        return with(Qt::white, isDark ? 0.05 : 0.2);
    case DiffBackground::removedNumbers:
        return with(Qt::red, 0.3);
    case DiffBackground::removedLine:
        return with(Qt::red, 0.1);
    case DiffBackground::addedNumbers:
        return with(Qt::green, 0.3);
    case DiffBackground::addedLine:
        return with(Qt::green, 0.1);
    case DiffBackground::removedToken:
        return with(Qt::red, 0.2);
    case DiffBackground::addedToken:
        return with(Qt::green, 0.1);
    }
    return QColor(Qt::transparent);
}

DiffStyledText makeUnifiedLineDiff(const QString &original, const QString &updated)
{
    const auto result = TextDiffResult::make(TextDiffResult::Mode::line, original, updated);
    return result->lines(0, result->lineCount());
}

DiffStyledText makeUnifiedWordDiff(const QString &original, const QString &updated)
{
    return TextDiffResult::make(TextDiffResult::Mode::word, original, updated)->unnumberedWords();
}

DiffStyledText addLineNumbers(const DiffStyledText &input)
{
    DiffStyledText out;
    qsizetype run = 0;
    qsizetype runOffset = 0; // units of RUN already copied
    qsizetype p = 0;
    qsizetype number = 1;
    const QStringView text(input.text);
    while (true) {
        const qsizetype feed = text.indexOf(u'\n', p);
        const qsizetype lineEnd = feed < 0 ? text.size() : feed;
        out.append(rightAligned(number, 4) + QStringLiteral("  "), DiffBackground::numberColumn);
        // The line's characters with the runs they have in the input.
        qsizetype at = p;
        while (at < lineEnd) {
            const DiffStyledRun &current = input.runs[run];
            const qsizetype take = std::min(current.length - runOffset, lineEnd - at);
            out.append(text.mid(at, take), current.background, current.hasForeground);
            at += take;
            runOffset += take;
            if (runOffset == current.length) {
                ++run;
                runOffset = 0;
            }
        }
        out.append(u"\n", DiffBackground::none, false);
        if (feed < 0)
            break;
        // Past the input's own line feed.
        if (++runOffset == input.runs[run].length) {
            ++run;
            runOffset = 0;
        }
        p = feed + 1;
        ++number;
    }
    return out;
}

} // namespace TextCompareDiff

std::shared_ptr<const TextDiffResult> TextDiffResult::make(Mode mode, const QString &original,
                                                           const QString &updated,
                                                           const std::atomic<bool> *cancel)
{
    std::shared_ptr<TextDiffResult> result(new TextDiffResult);
    result->m_mode = mode;
    result->m_original = original;
    result->m_updated = updated;
    std::vector<quint32> originalIDs;
    std::vector<quint32> updatedIDs;

    if (mode == Mode::line) {
        result->m_originalLines = lineStarts(original);
        result->m_updatedLines = lineStarts(updated);
        const std::vector<Range> a = lineRanges(result->m_originalLines);
        const std::vector<Range> b = lineRanges(result->m_updatedLines);
        TextCompareDiff::internItems(original, a, updated, b, &originalIDs, &updatedIDs);
        auto runs = TextDiffEngine::diff(originalIDs, updatedIDs, cancel, &result->m_approximate);
        if (!runs)
            return nullptr;
        result->m_runs = std::move(*runs);
        result->m_numberWidth = digits(qsizetype(std::max(a.size(), b.size())));
        qsizetype lines = 0;
        result->m_runFirstLine.reserve(std::size_t(result->m_runs.size()));
        for (const DiffRun &run : std::as_const(result->m_runs)) {
            result->m_runFirstLine.push_back(lines);
            lines += run.count;
        }
        result->m_lineCount = lines;
        qsizetype longest = 0;
        for (const Range &line : a)
            longest = std::max(longest, line.second);
        for (const Range &line : b)
            longest = std::max(longest, line.second);
        result->m_longestLine = longest + 2 * result->m_numberWidth + 5;
        return result;
    }

    const QList<Range> aTokens = TextCompareDiff::tokens(original);
    const QList<Range> bTokens = TextCompareDiff::tokens(updated);
    const std::vector<Range> a(aTokens.begin(), aTokens.end());
    const std::vector<Range> b(bTokens.begin(), bTokens.end());
    TextCompareDiff::internItems(original, a, updated, b, &originalIDs, &updatedIDs);
    auto runs = TextDiffEngine::diff(originalIDs, updatedIDs, cancel, &result->m_approximate);
    if (!runs)
        return nullptr;
    result->m_runs = std::move(*runs);
    for (const DiffRun &run : std::as_const(result->m_runs)) {
        const bool fromUpdated = run.kind == DiffItemKind::added;
        const std::vector<Range> &tokens = fromUpdated ? b : a;
        const qsizetype first = fromUpdated ? run.updatedStart : run.originalStart;
        const qsizetype start = tokens[std::size_t(first)].first;
        const Range &last = tokens[std::size_t(first + run.count - 1)];
        const DiffBackground background = run.kind == DiffItemKind::unchanged ? DiffBackground::none
            : run.kind == DiffItemKind::removed                             ? DiffBackground::removedToken
                                                                            : DiffBackground::addedToken;
        result->m_pieces.push_back({fromUpdated, start, last.first + last.second - start, background});
    }
    result->m_lineStarts.push_back({0, 0});
    qsizetype position = 0;
    qsizetype lineStart = 0;
    qsizetype longest = 0;
    for (std::size_t index = 0; index < result->m_pieces.size(); ++index) {
        const Piece &piece = result->m_pieces[index];
        const QStringView text = QStringView(piece.fromUpdated ? updated : original).mid(piece.start, piece.length);
        qsizetype from = 0;
        while (true) {
            const qsizetype feed = text.indexOf(u'\n', from);
            if (feed < 0)
                break;
            longest = std::max(longest, position + feed - lineStart);
            lineStart = position + feed + 1;
            result->m_lineStarts.push_back({qsizetype(index), feed + 1});
            from = feed + 1;
        }
        position += piece.length;
    }
    longest = std::max(longest, position - lineStart);
    result->m_lineCount = qsizetype(result->m_lineStarts.size());
    result->m_longestLine = longest + std::max(4, digits(result->m_lineCount)) + 2;
    return result;
}

bool TextDiffResult::isUnchanged() const
{
    return std::all_of(m_runs.begin(), m_runs.end(),
                       [](const DiffRun &run) { return run.kind == DiffItemKind::unchanged; });
}

DiffStyledText TextDiffResult::line(qsizetype index) const
{
    return m_mode == Mode::line ? lineModeLine(index) : wordModeLine(index);
}

DiffStyledText TextDiffResult::lines(qsizetype from, qsizetype to) const
{
    DiffStyledText out;
    for (qsizetype index = std::max<qsizetype>(from, 0); index < std::min(to, m_lineCount); ++index)
        out.append(line(index));
    return out;
}

DiffStyledText TextDiffResult::lineModeLine(qsizetype index) const
{
    DiffStyledText out;
    if (index < 0 || index >= m_lineCount)
        return out;
    const auto it = std::upper_bound(m_runFirstLine.begin(), m_runFirstLine.end(), index);
    const std::size_t runIndex = std::size_t(it - m_runFirstLine.begin()) - 1;
    const DiffRun &run = m_runs[qsizetype(runIndex)];
    const qsizetype offset = index - m_runFirstLine[runIndex];
    const QString blank(m_numberWidth, u' ');
    const auto lineText = [](const QString &text, const std::vector<qsizetype> &starts, qsizetype i) {
        const qsizetype start = starts[std::size_t(i)];
        return QStringView(text).mid(start, starts[std::size_t(i) + 1] - 1 - start);
    };
    QString numbers;
    switch (run.kind) {
    case DiffItemKind::unchanged: {
        const qsizetype i = run.originalStart + offset;
        numbers = rightAligned(i + 1, m_numberWidth) + u' '
            + rightAligned(run.updatedStart + offset + 1, m_numberWidth) + u' ';
        out.append(numbers, DiffBackground::numberColumn);
        out.append(QStringLiteral("   ") + lineText(m_original, m_originalLines, i) + u'\n',
                   DiffBackground::none);
        break;
    }
    case DiffItemKind::removed: {
        const qsizetype i = run.originalStart + offset;
        out.append(rightAligned(i + 1, m_numberWidth) + u' ' + blank + u' ', DiffBackground::removedNumbers);
        out.append(QStringLiteral(" - ") + lineText(m_original, m_originalLines, i) + u'\n',
                   DiffBackground::removedLine);
        break;
    }
    case DiffItemKind::added: {
        const qsizetype j = run.updatedStart + offset;
        out.append(blank + u' ' + rightAligned(j + 1, m_numberWidth) + u' ', DiffBackground::addedNumbers);
        out.append(QStringLiteral(" + ") + lineText(m_updated, m_updatedLines, j) + u'\n',
                   DiffBackground::addedLine);
        break;
    }
    }
    return out;
}

DiffStyledText TextDiffResult::wordModeLine(qsizetype index) const
{
    DiffStyledText out;
    if (index < 0 || index >= m_lineCount)
        return out;
    out.append(rightAligned(index + 1, 4) + QStringLiteral("  "), DiffBackground::numberColumn);
    LineStart at = m_lineStarts[std::size_t(index)];
    while (std::size_t(at.piece) < m_pieces.size()) {
        const Piece &piece = m_pieces[std::size_t(at.piece)];
        const QStringView text
            = QStringView(piece.fromUpdated ? m_updated : m_original).mid(piece.start, piece.length);
        const qsizetype feed = text.indexOf(u'\n', at.offset);
        if (feed >= 0) {
            out.append(text.mid(at.offset, feed - at.offset), piece.background);
            break;
        }
        out.append(text.mid(at.offset), piece.background);
        at = {at.piece + 1, 0};
    }
    out.append(u"\n", DiffBackground::none, false);
    return out;
}

DiffStyledText TextDiffResult::unnumberedWords() const
{
    DiffStyledText out;
    for (const Piece &piece : m_pieces)
        out.append(QStringView(piece.fromUpdated ? m_updated : m_original).mid(piece.start, piece.length),
                   piece.background);
    return out;
}
