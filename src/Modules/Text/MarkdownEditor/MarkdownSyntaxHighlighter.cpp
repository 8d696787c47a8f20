#include "Modules/Text/MarkdownEditor/MarkdownSyntaxHighlighter.h"

#include "Components/CodeEditor/TextSnapshot.h"
#include "Modules/Text/MarkdownEditor/MarkdownFrontmatter.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

using MarkdownFrontmatter::lineAt;
using MarkdownFrontmatter::LineBounds;

bool isTerminator(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r' || u == 0x85 || u == 0x2028 || u == 0x2029;
}

bool isHorizontalWhitespace(QChar c)
{
    return c == u' ' || c == u'\t';
}

bool overlaps(TextRange a, TextRange b)
{
    return a.location < b.end() && b.location < a.end();
}

// The regular expressions, one compiled set per thread: the editor colours on two queues at once.
struct Patterns
{
    QRegularExpression heading{QStringLiteral("^\\s*(#{1,6})\\s+")};
    QRegularExpression quote{QStringLiteral("^\\s*>")};
    QRegularExpression listItem{QStringLiteral("^\\s*(?:[-*+]\\s|\\d+\\.\\s)")};
    QRegularExpression rule{QStringLiteral("^\\s*(?:-{3,}|\\*{3,}|_{3,})\\s*$")};
    QRegularExpression inlineCode{QStringLiteral("(?<!`)(`(?!`)[^`]+`(?!`))")};
    QRegularExpression strong{QStringLiteral("\\*\\*[^*]+\\*\\*|__[^_]+__")};
    QRegularExpression emphasis{
        QStringLiteral("(?<!\\*)\\*(?!\\*)[^*|\\n]+\\*(?!\\*)|(?<!_)_(?!_)[^_|\\n]+_(?!_)")};
    QRegularExpression link{QStringLiteral("\\[[^\\]]+\\]\\([^\\)]+\\)")};
    QRegularExpression strikethrough{QStringLiteral("~~[^~]+~~")};
    QRegularExpression yamlKey{QStringLiteral("^\\s*(?:-\\s+)?([A-Za-z_][A-Za-z0-9_.-]*)(\\s*:)")};
    QRegularExpression yamlSequence{QStringLiteral("^\\s*(-)\\s+")};
    QRegularExpression yamlConstant{
        QStringLiteral("(?i)(?<![A-Za-z0-9_.-])(?:true|false|null|~)(?![A-Za-z0-9_.-])")};
    QRegularExpression yamlNumber{QStringLiteral("(?<![A-Za-z0-9_.-])[-+]?\\d+(?:\\.\\d+)?(?![A-Za-z0-9_.-])")};
    QRegularExpression yamlPunctuation{QStringLiteral("[\\[\\]{},]")};

    static const Patterns &local()
    {
        thread_local const Patterns patterns;
        return patterns;
    }
};

// A range minus a list of ranges, in text order, without empty pieces.
QList<TextRange> subtract(const QList<TextRange> &removed, TextRange from)
{
    QList<TextRange> pieces;
    if (!from.isEmpty())
        pieces.append(from);
    for (const TextRange &cut : removed) {
        QList<TextRange> next;
        for (const TextRange &piece : pieces) {
            if (!overlaps(piece, cut)) {
                next.append(piece);
                continue;
            }
            if (cut.location > piece.location)
                next.append({piece.location, cut.location - piece.location});
            if (cut.end() < piece.end())
                next.append({cut.end(), piece.end() - cut.end()});
        }
        pieces = std::move(next);
    }
    return pieces;
}

TextRange trimmingWhitespace(QStringView text, TextRange range)
{
    qsizetype start = range.location;
    qsizetype end = range.end();
    while (start < end && isHorizontalWhitespace(text[start]))
        ++start;
    while (end > start && isHorizontalWhitespace(text[end - 1]))
        --end;
    return {start, end - start};
}

// Where a YAML comment starts within RANGE, if it does; quotes hide "#".
std::optional<qsizetype> yamlCommentLocation(QStringView text, TextRange range)
{
    enum class Quote { none, single, double_ } quote = Quote::none;
    for (qsizetype i = range.location; i < range.end(); ++i) {
        const QChar c = text[i];
        switch (quote) {
        case Quote::none:
            if (c == u'"')
                quote = Quote::double_;
            else if (c == u'\'')
                quote = Quote::single;
            else if (c == u'#' && (i == range.location || isHorizontalWhitespace(text[i - 1])))
                return i;
            break;
        case Quote::single:
            if (c == u'\'') {
                if (i + 1 < range.end() && text[i + 1] == u'\'')
                    ++i;
                else
                    quote = Quote::none;
            }
            break;
        case Quote::double_:
            if (c == u'\\')
                ++i;
            else if (c == u'"')
                quote = Quote::none;
            break;
        }
    }
    return std::nullopt;
}

QList<TextRange> yamlQuotedRanges(QStringView text, TextRange range)
{
    QList<TextRange> runs;
    enum class Quote { none, single, double_ } quote = Quote::none;
    qsizetype runStart = 0;
    for (qsizetype i = range.location; i < range.end(); ++i) {
        const QChar c = text[i];
        switch (quote) {
        case Quote::none:
            if (c == u'"' || c == u'\'') {
                quote = c == u'"' ? Quote::double_ : Quote::single;
                runStart = i;
            }
            break;
        case Quote::single:
            if (c == u'\'') {
                if (i + 1 < range.end() && text[i + 1] == u'\'') {
                    ++i;
                } else {
                    quote = Quote::none;
                    runs.append({runStart, i + 1 - runStart});
                }
            }
            break;
        case Quote::double_:
            if (c == u'\\') {
                ++i;
            } else if (c == u'"') {
                quote = Quote::none;
                runs.append({runStart, i + 1 - runStart});
            }
            break;
        }
    }
    if (quote != Quote::none)
        runs.append({runStart, range.end() - runStart});
    return runs;
}

// One call's work over CHUNK, the lines around the target, which starts at CHUNK_START in the
// whole text. Ranges are whole-text positions throughout.
class Colouring
{
public:
    Colouring(const Theme &theme, QStringView chunk, qsizetype chunkStart, TextRange target)
        : m_theme(theme), m_chunk(chunk), m_chunkStart(chunkStart), m_target(target)
    {
    }

    QList<CodeEditorSpan> spans;

    void append(TextRange range, ThemeToken token, std::optional<QFont> font = std::nullopt,
                std::optional<int> strike = std::nullopt)
    {
        appendColor(range, m_theme.color(token), std::move(font), strike);
    }

    void appendColor(TextRange range, const QColor &color, std::optional<QFont> font = std::nullopt,
                     std::optional<int> strike = std::nullopt)
    {
        const TextRange cut = range.intersected(m_target);
        if (cut.isEmpty())
            return;
        spans.append({cut, color, std::move(font), strike});
    }

    void appendPattern(const QRegularExpression &pattern, QStringView text, qsizetype textStart,
                       TextRange search, const QColor &color, std::optional<QFont> font = std::nullopt,
                       std::optional<int> strike = std::nullopt)
    {
        const qsizetype from = search.location - textStart;
        if (from < 0 || search.length <= 0 || from >= text.size())
            return;
        const QStringView subject = text.mid(from, std::min(search.length, text.size() - from));
        for (auto it = pattern.globalMatch(subject); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            appendColor({search.location + match.capturedStart(), match.capturedLength()}, color, font,
                        strike);
        }
    }

    // Chunk text of a whole-text range.
    [[nodiscard]] QStringView chunkText(TextRange range) const
    {
        return m_chunk.mid(range.location - m_chunkStart, range.length);
    }

private:
    const Theme &m_theme;
    QStringView m_chunk;
    qsizetype m_chunkStart;
    TextRange m_target;
};

void highlightYAMLScalar(Colouring &out, const Theme &theme, QStringView text, TextRange value)
{
    const Patterns &p = Patterns::local();
    out.append(value, ThemeToken::string);
    const QList<TextRange> pieces = subtract(yamlQuotedRanges(text, value), value);
    for (const TextRange &piece : pieces) {
        out.appendPattern(p.yamlConstant, text, 0, piece, theme.color(ThemeToken::constant));
        out.appendPattern(p.yamlNumber, text, 0, piece, theme.color(ThemeToken::number));
        out.appendPattern(p.yamlPunctuation, text, 0, piece, theme.color(ThemeToken::punctuation));
    }
}

// The front matter as YAML; TEXT is the document's start (positions are whole-text ones).
void highlightFrontmatter(Colouring &out, const Theme &theme, QStringView text, TextRange block)
{
    const Patterns &p = Patterns::local();
    qsizetype position = 0;
    while (position < block.end() && position < text.size()) {
        const LineBounds line = lineAt(text, position);
        position = line.end > line.start ? line.end : text.size();
        const TextRange content{line.start, line.contentsEnd - line.start};
        if (content.isEmpty())
            continue;
        const TextRange trimmed = trimmingWhitespace(text, content);
        if (trimmed.isEmpty())
            continue;
        const QStringView trimmedText = text.mid(trimmed.location, trimmed.length);
        if (trimmedText == u"---" || trimmedText == u"...") {
            out.append(trimmed, ThemeToken::comment);
            continue;
        }
        const std::optional<qsizetype> comment = yamlCommentLocation(text, content);
        const qsizetype valueEnd = comment.value_or(line.contentsEnd);
        const QStringView head = text.mid(line.start, valueEnd - line.start);
        std::optional<TextRange> value;
        if (const auto key = p.yamlKey.match(head); key.hasMatch()) {
            out.append({line.start + key.capturedStart(1), key.capturedLength(1)}, ThemeToken::property);
            const qsizetype colon = key.capturedView(2).indexOf(u':');
            if (colon >= 0)
                out.append({line.start + key.capturedStart(2) + colon, 1}, ThemeToken::punctuation);
            const qsizetype start = line.start + key.capturedEnd(0);
            value = trimmingWhitespace(text, {start, valueEnd - start});
        } else if (const auto dash = p.yamlSequence.match(head); dash.hasMatch()) {
            out.append({line.start + dash.capturedStart(1), 1}, ThemeToken::punctuation);
            const qsizetype start = line.start + dash.capturedEnd(0);
            value = trimmingWhitespace(text, {start, valueEnd - start});
        } else {
            qsizetype first = line.start;
            while (first < valueEnd && isHorizontalWhitespace(text[first]))
                ++first;
            if (first >= valueEnd || text[first] != u'#')
                value = trimmingWhitespace(text, {line.start, valueEnd - line.start});
        }
        if (value && !value->isEmpty())
            highlightYAMLScalar(out, theme, text, *value);
        if (comment)
            out.append({*comment, line.contentsEnd - *comment}, ThemeToken::comment);
    }
}

} // namespace

MarkdownSyntaxHighlighter::MarkdownSyntaxHighlighter(Theme theme, QFont baseFont, bool usesFontAttributes)
    : m_theme(std::move(theme)), m_baseFont(std::move(baseFont)), m_usesFontAttributes(usesFontAttributes)
{
}

QFont MarkdownSyntaxHighlighter::boldFont() const
{
    QFont font = m_baseFont;
    font.setBold(true);
    return font;
}

QFont MarkdownSyntaxHighlighter::italicFont() const
{
    QFont font = m_baseFont;
    font.setItalic(true);
    return font;
}

QFont MarkdownSyntaxHighlighter::headingFont(int level) const
{
    QFont font = boldFont();
    const int extra = std::max(0, (4 - level) * 2);
    if (extra > 0 && font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() + extra);
    return font;
}

MarkdownDocumentCache MarkdownSyntaxHighlighter::makeDocumentCache(const QString &text) const
{
    return makeDocumentCache(TextSnapshot(text));
}

QList<CodeEditorSpan> MarkdownSyntaxHighlighter::highlight(const QString &text, TextRange range,
                                                           const MarkdownDocumentCache &cache) const
{
    return highlight(TextSnapshot(text), range, cache);
}

MarkdownDocumentCache MarkdownSyntaxHighlighter::makeDocumentCache(const TextSnapshot &snapshot) const
{
    MarkdownDocumentCache cache;
    if (snapshot.isEmpty())
        return cache;
    const QString whole = snapshot.toString();
    const QStringView text(whole);
    const auto frontmatter = MarkdownFrontmatter::range(text);
    qsizetype position = frontmatter ? frontmatter->end() : 0;
    std::optional<qsizetype> openStart;
    while (position < text.size()) {
        const LineBounds line = lineAt(text, position);
        position = line.end;
        if (text.mid(line.start, line.contentsEnd - line.start).trimmed().startsWith(u"```")) {
            if (!openStart) {
                openStart = line.start;
            } else {
                cache.fencedCodeRanges.append({*openStart, line.end - *openStart});
                openStart.reset();
            }
        }
    }
    if (openStart)
        cache.fencedCodeRanges.append({*openStart, text.size() - *openStart});
    return cache;
}

QList<CodeEditorSpan> MarkdownSyntaxHighlighter::highlight(const TextSnapshot &text, TextRange requested,
                                                           const MarkdownDocumentCache &cache) const
{
    const qsizetype length = text.length();
    if (requested.location < 0 || requested.location >= length || requested.length <= 0)
        return {};
    const TextRange target{requested.location, std::min(requested.length, length - requested.location)};

    // The line range of the target: from its first line's start to its last line's end.
    qsizetype chunkStart = target.location;
    while (chunkStart > 0 && !isTerminator(text.at(chunkStart - 1)))
        --chunkStart;
    qsizetype chunkEnd = target.end() - 1;
    while (chunkEnd < length && !isTerminator(text.at(chunkEnd)))
        ++chunkEnd;
    if (chunkEnd < length) {
        if (text.at(chunkEnd) == u'\r' && chunkEnd + 1 < length && text.at(chunkEnd + 1) == u'\n')
            chunkEnd += 2;
        else
            chunkEnd += 1;
    }
    const QString chunkString = text.mid(chunkStart, chunkEnd - chunkStart);
    const QStringView chunk(chunkString);
    const TextRange lineRange{chunkStart, chunkEnd - chunkStart};

    Colouring out(m_theme, chunk, chunkStart, target);
    const QFont bold = boldFont();
    const QFont italic = italicFont();
    const QColor codeColor = m_theme.color(ThemeToken::string);

    // Only the blocks that reach the lines coloured matter; the cache is in text order.
    QList<TextRange> fenced;
    const QList<TextRange> &all = cache.fencedCodeRanges;
    auto first = std::lower_bound(all.begin(), all.end(), lineRange.location,
                                  [](const TextRange &r, qsizetype at) { return r.end() <= at; });
    for (auto it = first; it != all.end() && it->location < lineRange.end(); ++it) {
        if (it->location < 0 || it->location >= length || it->length < 0)
            continue;
        const TextRange clamped{it->location, std::min(it->length, length - it->location)};
        if (!clamped.isEmpty())
            fenced.append(clamped);
    }

    const std::optional<TextRange> frontmatter = MarkdownFrontmatter::range(text);
    if (frontmatter && frontmatter->location < target.end()) {
        const QString head = text.mid(0, frontmatter->end());
        highlightFrontmatter(out, m_theme, head, *frontmatter);
    }
    for (const TextRange &block : fenced)
        out.append(block, ThemeToken::string, m_baseFont);

    const Patterns &p = Patterns::local();
    QList<TextRange> rules;
    const QColor foreground = m_theme.foregroundColor.value_or(Theme::platformTextColor());
    for (qsizetype position = 0; position < chunk.size();) {
        const LineBounds line = lineAt(chunk, position);
        position = line.end > line.start ? line.end : chunk.size();
        const TextRange content{chunkStart + line.start, line.contentsEnd - line.start};
        if (frontmatter && overlaps(*frontmatter, content))
            continue;
        if (std::any_of(fenced.begin(), fenced.end(), [&](const TextRange &b) { return overlaps(b, content); }))
            continue;
        if (content.isEmpty())
            continue;
        const QStringView lineText = chunk.mid(line.start, content.length);
        if (const auto heading = p.heading.match(lineText); heading.hasMatch()) {
            const int level = int(heading.capturedLength(1));
            out.appendColor(content, foreground, headingFont(level));
            out.append({content.location, heading.capturedEnd(0)}, ThemeToken::type);
        } else if (p.quote.match(lineText).hasMatch()) {
            out.append(content, ThemeToken::comment);
        } else if (const auto item = p.listItem.match(lineText); item.hasMatch()) {
            out.append({content.location, item.capturedEnd(0)}, ThemeToken::constant);
        } else if (p.rule.match(lineText).hasMatch()) {
            rules.append(content);
            out.append(content, ThemeToken::comment);
        }
    }

    QList<TextRange> removed = fenced;
    if (frontmatter)
        removed.append(*frontmatter);
    removed.append(rules);
    const QList<TextRange> pieces = subtract(removed, lineRange);
    for (const TextRange &piece : pieces) {
        out.appendPattern(p.inlineCode, chunk, chunkStart, piece, codeColor, m_baseFont);
        out.appendPattern(p.strong, chunk, chunkStart, piece, m_theme.color(ThemeToken::keyword), bold);
        out.appendPattern(p.emphasis, chunk, chunkStart, piece, m_theme.color(ThemeToken::variable), italic);
        out.appendPattern(p.link, chunk, chunkStart, piece, m_theme.color(ThemeToken::function));
        out.appendPattern(p.strikethrough, chunk, chunkStart, piece, m_theme.color(ThemeToken::comment),
                          std::nullopt, 1);
    }
    return std::move(out.spans);
}
