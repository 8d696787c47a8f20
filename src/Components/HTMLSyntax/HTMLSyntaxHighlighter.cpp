#include "Components/HTMLSyntax/HTMLSyntaxHighlighter.h"

namespace {

bool isSpace(QChar ch)
{
    return ch.isSpace();
}

bool isAsciiLetter(QChar ch)
{
    const char16_t u = ch.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

bool isDigit(QChar ch)
{
    const char16_t u = ch.unicode();
    return u >= u'0' && u <= u'9';
}

// [A-Za-z0-9:-]
bool isTagNameChar(QChar ch)
{
    return isAsciiLetter(ch) || isDigit(ch) || ch == u':' || ch == u'-';
}

// [A-Za-z_:]
bool isAttributeStart(QChar ch)
{
    return isAsciiLetter(ch) || ch == u'_' || ch == u':';
}

// [-A-Za-z0-9_:.]
bool isAttributeChar(QChar ch)
{
    return isAsciiLetter(ch) || isDigit(ch) || ch == u'-' || ch == u'_' || ch == u':' || ch == u'.';
}

// The scan of one call: PIECE is the clipped range's text, starting at BASE in the document.
struct Scan
{
    const TextSnapshot &text;
    QStringView piece;
    qsizetype base;
    const HTMLSyntaxHighlighter &colors;
    QList<CodeEditorSpan> spans;
    // The last ">" found by the attribute look-ahead; -2 once none is left in the text.
    qsizetype greater = -1;

    void add(qsizetype start, qsizetype length, const QColor &color)
    {
        spans.append(CodeEditorSpan {TextRange {base + start, length}, color, std::nullopt, std::nullopt});
    }

    qsizetype nextGreater(qsizetype from)
    {
        if (greater == -2)
            return -1;
        if (greater >= from)
            return greater;
        const qsizetype found = text.indexOf(u'>', from);
        greater = found < 0 ? -2 : found;
        return found;
    }

    // "</?\s*[A-Za-z][A-Za-z0-9:-]*" at P: the match's end, or P.
    qsizetype tagStart(qsizetype p) const
    {
        const qsizetype n = piece.size();
        const auto afterPrefix = [&](qsizetype q) -> qsizetype {
            while (q < n && isSpace(piece[q]))
                ++q;
            if (q >= n || !isAsciiLetter(piece[q]))
                return -1;
            ++q;
            while (q < n && isTagNameChar(piece[q]))
                ++q;
            return q;
        };
        if (p + 1 < n && piece[p + 1] == u'/') {
            if (const qsizetype end = afterPrefix(p + 2); end > 0)
                return end;
        }
        const qsizetype end = afterPrefix(p + 1);
        return end > 0 ? end : p;
    }

    void tags()
    {
        const qsizetype n = piece.size();
        qsizetype p = 0;
        while (p < n) {
            const QChar ch = piece[p];
            if (ch == u'>') {
                add(p, 1, colors.tagColor());
                ++p;
            } else if (ch == u'/' && p + 1 < n && piece[p + 1] == u'>') {
                add(p, 2, colors.tagColor());
                p += 2;
            } else if (ch == u'<') {
                const qsizetype end = tagStart(p);
                if (end == p) {
                    ++p;
                    continue;
                }
                const qsizetype prefix = piece.mid(p).startsWith(u"</") ? 2 : 1;
                add(p, prefix, colors.tagColor());
                if (end - p > prefix)
                    add(p + prefix, end - p - prefix, colors.tagColor());
                attributes(base + end);
                p = end;
            } else {
                ++p;
            }
        }
    }

    // The attribute names, "=" and quoted values of the tag whose name ends at SEARCH_START.
    void attributes(qsizetype searchStart)
    {
        if (searchStart >= text.length())
            return;
        const qsizetype gt = nextGreater(searchStart);
        if (gt < 0)
            return;
        const qsizetype from = std::max(searchStart, base) - base;
        const qsizetype to = std::min(gt, base + piece.size()) - base;
        if (to <= from)
            return;
        const QStringView region = piece.mid(from, to - from);
        const qsizetype n = region.size();

        // "\s+([A-Za-z_:][-A-Za-z0-9_:.]*)(\s*=)?"
        qsizetype q = 0;
        while (q < n) {
            if (!isSpace(region[q])) {
                ++q;
                continue;
            }
            qsizetype r = q;
            while (r < n && isSpace(region[r]))
                ++r;
            if (r >= n || !isAttributeStart(region[r])) {
                q = r;
                continue;
            }
            qsizetype s = r + 1;
            while (s < n && isAttributeChar(region[s]))
                ++s;
            add(from + r, s - r, colors.attributeColor());
            qsizetype t = s;
            while (t < n && isSpace(region[t]))
                ++t;
            if (t < n && region[t] == u'=') {
                add(from + t, 1, colors.tagColor());
                q = t + 1;
            } else {
                q = s;
            }
        }

        // "\"[^\"]*\"|'[^']*'"
        bool noDouble = false;
        bool noSingle = false;
        q = 0;
        while (q < n) {
            const QChar ch = region[q];
            if ((ch == u'"' && !noDouble) || (ch == u'\'' && !noSingle)) {
                const qsizetype close = region.indexOf(ch, q + 1);
                if (close >= 0) {
                    add(from + q, close - q + 1, colors.valueColor());
                    q = close + 1;
                    continue;
                }
                // No partner: no later quote of this kind has one either.
                (ch == u'"' ? noDouble : noSingle) = true;
            }
            ++q;
        }
    }

    // "<!--.*?-->", "." matching line breaks.
    void comments()
    {
        qsizetype p = piece.indexOf(u"<!--");
        while (p >= 0) {
            const qsizetype close = piece.indexOf(u"-->", p + 4);
            if (close < 0)
                return;
            add(p, close + 3 - p, colors.commentColor());
            p = piece.indexOf(u"<!--", close + 3);
        }
    }

    // "(?i)<!doctype\s+([A-Za-z][A-Za-z0-9:-]*)\s*>"
    void doctypes()
    {
        const qsizetype n = piece.size();
        qsizetype p = piece.indexOf(QLatin1StringView("<!doctype"), 0, Qt::CaseInsensitive);
        while (p >= 0) {
            qsizetype q = p + 9;
            qsizetype end = -1;
            if (q < n && isSpace(piece[q])) {
                while (q < n && isSpace(piece[q]))
                    ++q;
                if (q < n && isAsciiLetter(piece[q])) {
                    ++q;
                    while (q < n && isTagNameChar(piece[q]))
                        ++q;
                    while (q < n && isSpace(piece[q]))
                        ++q;
                    if (q < n && piece[q] == u'>')
                        end = q + 1;
                }
            }
            if (end > 0) {
                add(p, end - p, colors.doctypeColor());
                p = piece.indexOf(QLatin1StringView("<!doctype"), end, Qt::CaseInsensitive);
            } else {
                p = piece.indexOf(QLatin1StringView("<!doctype"), p + 1, Qt::CaseInsensitive);
            }
        }
    }
};

} // namespace

HTMLSyntaxHighlighter::HTMLSyntaxHighlighter(const Theme &theme)
    : m_tagColor(theme.color(ThemeToken::tag)),
      m_attributeColor(theme.color(ThemeToken::attribute)),
      m_valueColor(theme.color(QStringLiteral("string.quoted.double.json"))),
      m_commentColor(theme.color(QStringLiteral("comment"))),
      m_doctypeColor(theme.color(ThemeToken::constant))
{
}

QList<CodeEditorSpan> HTMLSyntaxHighlighter::highlight(const TextSnapshot &text, TextRange range,
                                                       const std::monostate &) const
{
    return makeSpans(text, range);
}

QList<CodeEditorSpan> HTMLSyntaxHighlighter::makeSpans(const QString &text, TextRange range) const
{
    return makeSpans(TextSnapshot(text), range);
}

QList<CodeEditorSpan> HTMLSyntaxHighlighter::makeSpans(const TextSnapshot &text, TextRange range) const
{
    if (text.isEmpty() || range.length <= 0)
        return {};
    const TextRange clipped = range.intersected(TextRange {0, text.length()});
    if (clipped.isEmpty())
        return {};
    const QString piece = text.mid(clipped.location, clipped.length);
    Scan scan {text, piece, clipped.location, *this, {}};
    scan.tags();
    scan.comments();
    scan.doctypes();
    return std::move(scan.spans);
}
