#include "Components/CodeEditor/JSONSyntaxHighlighter.h"

#include <algorithm>

std::optional<LexerCheckpoint> LexerCheckpointCache::checkpoint(qsizetype offset) const
{
    if (checkpoints.empty())
        return std::nullopt;
    const qsizetype divisor = stride < 2 ? 1 : stride;
    const qsizetype index = std::clamp<qsizetype>(offset / divisor, 0, qsizetype(checkpoints.size()) - 1);
    return checkpoints[std::size_t(index)];
}

LexerCheckpointCache JSONSyntaxHighlighter::makeDocumentCache(const TextSnapshot &text) const
{
    return buildCheckpointCache(text, checkpointStride);
}

LexerCheckpointCache JSONSyntaxHighlighter::buildCheckpointCache(const TextSnapshot &text,
                                                                 qsizetype stride)
{
    LexerCheckpointCache cache;
    cache.stride = stride;
    const qsizetype step = std::max<qsizetype>(1, stride);
    cache.checkpoints.reserve(std::size_t(text.length() / step + 1));
    cache.checkpoints.push_back({0, {}});
    qsizetype nextCheckpoint = step;
    bool inString = false;
    bool escaping = false;
    text.forEachChunk(0, text.length(), [&](QStringView chunk, qsizetype chunkStart) {
        const char16_t *units = reinterpret_cast<const char16_t *>(chunk.utf16());
        const qsizetype size = chunk.size();
        qsizetype i = 0;
        while (i < size) {
            // Runs up to the next checkpoint without looking at it on every character.
            const qsizetype stop = std::min(size, nextCheckpoint - chunkStart);
            for (; i < stop; ++i) {
                const char16_t unit = units[i];
                if (inString) {
                    if (escaping)
                        escaping = false;
                    else if (unit == u'\\')
                        escaping = true;
                    else if (unit == u'"')
                        inString = false;
                } else if (unit == u'"') {
                    inString = true;
                }
            }
            if (chunkStart + i == nextCheckpoint) {
                if (nextCheckpoint < text.length())
                    cache.checkpoints.push_back({nextCheckpoint, {inString, escaping}});
                nextCheckpoint += step;
            }
        }
        return true;
    });
    return cache;
}

namespace {

bool isIdentifierCharacter(char16_t unit)
{
    return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z');
}

bool isDigit(char16_t unit)
{
    return unit >= u'0' && unit <= u'9';
}

bool isWhitespace(char16_t unit)
{
    return unit == u' ' || unit == u'\t' || unit == u'\n' || unit == u'\r';
}

bool isPunctuation(char16_t unit)
{
    return unit == u'{' || unit == u'}' || unit == u'[' || unit == u']' || unit == u':' || unit == u',';
}

// Lexes a window of the text copied out of the snapshot: units [begin - 1, end + 1) where they
// exist, so that the keyword test can look one unit past either side.
class RangeLexer final
{
public:
    RangeLexer(const TextSnapshot &text, qsizetype begin, qsizetype start, qsizetype end,
               const JSONTheme &theme)
        : m_theme(theme), m_start(start), m_end(end), m_textLength(text.length())
    {
        m_windowStart = std::max<qsizetype>(0, begin - 1);
        m_window = text.mid(m_windowStart, std::min(m_textLength, end + 1) - m_windowStart);
    }

    QList<CodeEditorSpan> run(qsizetype begin, JSONLexerState state)
    {
        qsizetype position = begin;
        if (state.isInsideString) {
            const qsizetype stop = scanStringBody(position, state.isEscaping);
            appendSpan(position, stop, m_theme.stringColor);
            position = stop;
        }
        while (position < m_end) {
            const char16_t unit = at(position);
            if (isWhitespace(unit)) {
                ++position;
            } else if (isPunctuation(unit)) {
                appendSpan(position, position + 1, m_theme.punctuationColor);
                ++position;
            } else if (unit == u'"') {
                const qsizetype stop = scanStringBody(position + 1, false);
                appendSpan(position, stop, isKeyString(stop) ? m_theme.keyColor : m_theme.stringColor);
                position = stop;
            } else if (const qsizetype keyword = scanLiteral(position); keyword > 0) {
                const bool isNull = unit == u'n';
                appendSpan(position, position + keyword, isNull ? m_theme.nullColor : m_theme.booleanColor);
                position += keyword;
            } else if (const qsizetype number = scanNumber(position); number > 0) {
                appendSpan(position, position + number, m_theme.numberColor);
                position += number;
            } else {
                ++position;
            }
        }
        return std::move(m_spans);
    }

private:
    [[nodiscard]] char16_t at(qsizetype offset) const { return m_window.at(offset - m_windowStart).unicode(); }
    [[nodiscard]] bool exists(qsizetype offset) const
    {
        return offset >= m_windowStart && offset - m_windowStart < m_window.size();
    }

    // From just inside a string to after its closing quotation mark, or to the end.
    qsizetype scanStringBody(qsizetype position, bool escaping) const
    {
        for (; position < m_end; ++position) {
            const char16_t unit = at(position);
            if (escaping)
                escaping = false;
            else if (unit == u'\\')
                escaping = true;
            else if (unit == u'"')
                return position + 1;
        }
        return m_end;
    }

    bool isKeyString(qsizetype position) const
    {
        while (position < m_end && isWhitespace(at(position)))
            ++position;
        return position < m_end && at(position) == u':';
    }

    bool matchesKeyword(QStringView keyword, qsizetype position) const
    {
        if (position + keyword.size() > m_end)
            return false;
        for (qsizetype i = 0; i < keyword.size(); ++i) {
            if (at(position + i) != keyword[i].unicode())
                return false;
        }
        if (position > 0 && exists(position - 1) && isIdentifierCharacter(at(position - 1)))
            return false;
        const qsizetype after = position + keyword.size();
        if (after < m_textLength && exists(after) && isIdentifierCharacter(at(after)))
            return false;
        return true;
    }

    // The keyword's length, or 0.
    qsizetype scanLiteral(qsizetype position) const
    {
        if (matchesKeyword(u"true", position))
            return 4;
        if (matchesKeyword(u"false", position))
            return 5;
        if (matchesKeyword(u"null", position))
            return 4;
        return 0;
    }

    // The number's length, or 0.
    qsizetype scanNumber(qsizetype position) const
    {
        qsizetype i = position;
        if (at(i) == u'-') {
            ++i;
            if (i >= m_end || !isDigit(at(i)))
                return 0;
        }
        if (i >= m_end || !isDigit(at(i)))
            return 0;
        if (at(i) == u'0') {
            ++i;
        } else {
            while (i < m_end && isDigit(at(i)))
                ++i;
        }
        if (i < m_end && at(i) == u'.') {
            if (i + 1 >= m_end || !isDigit(at(i + 1)))
                return 0;
            i += 2;
            while (i < m_end && isDigit(at(i)))
                ++i;
        }
        if (i < m_end && (at(i) == u'e' || at(i) == u'E')) {
            qsizetype j = i + 1;
            if (j < m_end && (at(j) == u'+' || at(j) == u'-'))
                ++j;
            if (j >= m_end || !isDigit(at(j)))
                return 0;
            while (j < m_end && isDigit(at(j)))
                ++j;
            i = j;
        }
        return i - position;
    }

    void appendSpan(qsizetype from, qsizetype to, const QColor &color)
    {
        const qsizetype start = std::max(from, m_start);
        const qsizetype stop = std::min(to, m_end);
        if (stop - start >= 1)
            m_spans.append(CodeEditorSpan{{start, stop - start}, color, std::nullopt, std::nullopt});
    }

    const JSONTheme &m_theme;
    const qsizetype m_start;
    const qsizetype m_end;
    const qsizetype m_textLength;
    qsizetype m_windowStart = 0;
    QString m_window;
    QList<CodeEditorSpan> m_spans;
};

} // namespace

QList<CodeEditorSpan> JSONSyntaxHighlighter::highlight(const TextSnapshot &text, TextRange range,
                                                       const LexerCheckpointCache &cache) const
{
    const qsizetype length = text.length();
    if (length == 0)
        return {};
    const qsizetype start = std::clamp<qsizetype>(range.location, 0, length);
    const qsizetype end = std::clamp<qsizetype>(range.location + range.length, start, length);
    if (end - start < 1)
        return {};
    qsizetype begin = 0;
    JSONLexerState state;
    if (const auto checkpoint = cache.checkpoint(start); checkpoint && checkpoint->offset <= start) {
        begin = std::max<qsizetype>(0, checkpoint->offset);
        state = checkpoint->state;
    }
    if (begin >= end)
        return {};
    return RangeLexer(text, begin, start, end, m_theme).run(begin, state);
}
