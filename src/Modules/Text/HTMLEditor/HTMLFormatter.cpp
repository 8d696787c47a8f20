#include "Modules/Text/HTMLEditor/HTMLFormatter.h"

#include <QSet>

#include <algorithm>
#include <array>

namespace {

// Whitespace and line breaks (the platform's whitespace-and-newline set).
bool isWhitespace(QChar ch)
{
    return ch.isSpace();
}

bool isLineBreak(QChar ch)
{
    const char16_t u = ch.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// Spaces and tabs, without line breaks.
bool isSpaceOrTab(QChar ch)
{
    return ch == u'\t' || ch.category() == QChar::Separator_Space;
}

// What "." stops at when it does not match line breaks.
bool isLineTerminator(QChar ch)
{
    return isLineBreak(ch);
}

// A word character of the token pattern's "\b".
bool isWordChar(QChar ch)
{
    const char16_t u = ch.unicode();
    return ch.isLetterOrNumber() || ch.isMark() || ch.category() == QChar::Punctuation_Connector
        || u == 0x200C || u == 0x200D;
}

template<typename Predicate>
QStringView trimmed(QStringView text, Predicate drop)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && drop(text[start]))
        ++start;
    while (end > start && drop(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

QStringView trimWhitespace(QStringView text)
{
    return trimmed(text, isWhitespace);
}

const std::array<QLatin1StringView, 4> kRawTags {QLatin1StringView("script"), QLatin1StringView("style"),
                                                 QLatin1StringView("pre"), QLatin1StringView("textarea")};
const std::array<QLatin1StringView, 4> kRawClosings {
    QLatin1StringView("</script>"), QLatin1StringView("</style>"), QLatin1StringView("</pre>"),
    QLatin1StringView("</textarea>")};

// Cuts a text into the token pattern's tokens, left to right. Searches that found nothing
// are remembered, so a long text with many unclosed constructs stays linear.
class Tokenizer
{
public:
    explicit Tokenizer(QStringView text) : m_text(text) {}

    // Calls VISIT(token) for each token in order.
    template<typename Visit>
    void run(Visit &&visit)
    {
        const qsizetype n = m_text.size();
        qsizetype p = 0;
        while (p < n) {
            if (m_text[p] != u'<') {
                qsizetype q = m_text.indexOf(u'<', p);
                if (q < 0)
                    q = n;
                visit(m_text.mid(p, q - p));
                p = q;
                continue;
            }
            const qsizetype end = matchAt(p);
            if (end > p) {
                visit(m_text.mid(p, end - p));
                p = end;
            } else {
                // Starts no token; carried through on its own.
                visit(m_text.mid(p, 1));
                ++p;
            }
        }
    }

private:
    // The end of the token starting with "<" at P, or P when none does.
    qsizetype matchAt(qsizetype p)
    {
        const qsizetype n = m_text.size();
        // Raw-content blocks.
        const char16_t first = p + 1 < n ? (m_text[p + 1].unicode() | 0x20) : 0;
        const bool mayBeRaw = first == u's' || first == u'p' || first == u't';
        for (std::size_t k = 0; mayBeRaw && k < kRawTags.size(); ++k) {
            const QLatin1StringView name = kRawTags[k];
            const qsizetype nameEnd = p + 1 + name.size();
            if (nameEnd > n || m_text.mid(p + 1, name.size()).compare(name, Qt::CaseInsensitive) != 0)
                continue;
            if (nameEnd < n && isWordChar(m_text[nameEnd]))
                break;
            const qsizetype gt = nextGreater(nameEnd);
            if (gt < 0 || m_noClosing[k])
                break;
            const qsizetype closing = m_text.indexOf(kRawClosings[k], gt + 1, Qt::CaseInsensitive);
            if (closing < 0) {
                m_noClosing[k] = true;
                break;
            }
            return closing + kRawClosings[k].size();
        }
        if (p + 1 < n && m_text[p + 1] == u'!') {
            // Comment.
            if (!m_noCommentEnd && m_text.mid(p, 4) == u"<!--") {
                const qsizetype close = m_text.indexOf(u"-->", p + 4);
                if (close >= 0)
                    return close + 3;
                m_noCommentEnd = true;
            }
            // Declaration.
            const qsizetype gt = nextGreater(p + 2);
            if (gt >= 0)
                return gt + 1;
        }
        // Tag: at least one character before its ">".
        const qsizetype gt = nextGreater(p + 1);
        if (gt > p + 1)
            return gt + 1;
        return p;
    }

    qsizetype nextGreater(qsizetype from)
    {
        if (m_greater == -2 || (m_greater >= 0 && m_greater >= from))
            return m_greater == -2 ? -1 : m_greater;
        const qsizetype found = m_text.indexOf(u'>', from);
        m_greater = found < 0 ? -2 : found;
        return found;
    }

    QStringView m_text;
    qsizetype m_greater = -1; // last '>' found; -2 when none is left
    std::array<bool, 4> m_noClosing {};
    bool m_noCommentEnd = false;
};

template<typename Visit>
void forEachToken(QStringView text, Visit &&visit)
{
    Tokenizer(text).run(std::forward<Visit>(visit));
}

// The tag name as written (see tagName), without copying.
QStringView tagNameView(QStringView token)
{
    const qsizetype start = token.startsWith(u"</") ? 2 : 1;
    qsizetype end = start;
    while (end < token.size()) {
        const QChar ch = token[end];
        if (isWhitespace(ch) || ch == u'>' || ch == u'/')
            break;
        ++end;
    }
    if (end <= start)
        return {};
    return token.mid(start, end - start);
}

const std::array<QLatin1StringView, 14> kVoidTags {
    QLatin1StringView("area"),  QLatin1StringView("base"),  QLatin1StringView("br"),    QLatin1StringView("col"),
    QLatin1StringView("embed"), QLatin1StringView("hr"),    QLatin1StringView("img"),   QLatin1StringView("input"),
    QLatin1StringView("link"),  QLatin1StringView("meta"),  QLatin1StringView("param"), QLatin1StringView("source"),
    QLatin1StringView("track"), QLatin1StringView("wbr")};

template<std::size_t N>
bool isOneOf(QStringView name, const std::array<QLatin1StringView, N> &names)
{
    // Lower-casing can change the length only outside ASCII, where no listed name lies.
    for (const QLatin1StringView candidate : names) {
        if (candidate.size() == name.size() && name.compare(candidate, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The lower-cased tag name without allocating when it is already lower case.
QString lowerTagName(QStringView token)
{
    const qsizetype start = token.startsWith(u"</") ? 2 : 1;
    qsizetype end = start;
    while (end < token.size()) {
        const QChar ch = token[end];
        if (isWhitespace(ch) || ch == u'>' || ch == u'/')
            break;
        ++end;
    }
    if (end <= start || start > token.size())
        return {};
    return token.mid(start, end - start).toString().toLower();
}

// "\s{2,}" by " ", "." not matching line breaks elsewhere.
void collapseWhitespaceRuns(QStringView text, QString &out)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        if (!isWhitespace(text[i])) {
            qsizetype j = i + 1;
            while (j < n && !isWhitespace(text[j]))
                ++j;
            out.append(text.mid(i, j - i));
            i = j;
            continue;
        }
        qsizetype j = i + 1;
        while (j < n && isWhitespace(text[j]))
            ++j;
        if (j - i >= 2)
            out.append(u' ');
        else
            out.append(text[i]);
        i = j;
    }
}

// As collapseWhitespaceRuns, but a quoted attribute value inside a tag keeps its text as it is:
// its spaces are part of the value.
void collapseMarkupWhitespace(QStringView text, QString &out)
{
    const qsizetype n = text.size();
    qsizetype copied = 0;
    bool inTag = false;
    QChar previous; // inside a tag, the last character before the current one that is not a space
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = text[i];
        if (!inTag) {
            if (ch == u'<' && i + 1 < n && text[i + 1] != u'!') {
                inTag = true;
                previous = ch;
            }
            continue;
        }
        if (ch == u'>') {
            inTag = false;
            continue;
        }
        if ((ch == u'"' || ch == u'\'') && previous == u'=') {
            const qsizetype close = text.indexOf(ch, i + 1);
            const qsizetype end = close < 0 ? n : close + 1;
            collapseWhitespaceRuns(text.mid(copied, i - copied), out);
            out.append(text.mid(i, end - i));
            copied = end;
            i = end - 1;
            previous = ch;
            continue;
        }
        if (!isWhitespace(ch))
            previous = ch;
    }
    collapseWhitespaceRuns(text.mid(copied), out);
}

} // namespace

namespace HTMLFormatter {

const QStringList &voidTags()
{
    static const QStringList tags {
        QStringLiteral("area"),  QStringLiteral("base"),  QStringLiteral("br"),    QStringLiteral("col"),
        QStringLiteral("embed"), QStringLiteral("hr"),    QStringLiteral("img"),   QStringLiteral("input"),
        QStringLiteral("link"),  QStringLiteral("meta"),  QStringLiteral("param"), QStringLiteral("source"),
        QStringLiteral("track"), QStringLiteral("wbr")};
    return tags;
}

const QStringList &rawContentTags()
{
    static const QStringList tags {QStringLiteral("script"), QStringLiteral("style"), QStringLiteral("pre"),
                                   QStringLiteral("textarea")};
    return tags;
}

QStringList tokenize(const QString &text)
{
    QStringList tokens;
    forEachToken(text, [&tokens](QStringView token) { tokens.append(token.toString()); });
    return tokens;
}

std::optional<QString> tagName(QStringView token)
{
    if (token.isEmpty())
        return std::nullopt;
    QString name = lowerTagName(token);
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

bool isClosingTag(QStringView token)
{
    return token.startsWith(u"</");
}

bool isOpeningTag(QStringView token)
{
    if (!token.startsWith(u'<') || token.startsWith(u"</") || token.startsWith(u"<!") || token.startsWith(u"<?")
        || token.endsWith(u"/>"))
        return false;
    const QStringView name = tagNameView(token);
    if (name.isEmpty())
        return false;
    return !isOneOf(name, kVoidTags);
}

bool isRawContentBlock(QStringView token)
{
    if (!token.startsWith(u'<'))
        return false;
    const QStringView name = tagNameView(token);
    return !name.isEmpty() && isOneOf(name, kRawTags);
}

std::optional<RawContentBlock> rawContentBlock(QStringView token)
{
    const qsizetype gt = token.indexOf(u'>');
    if (gt < 0)
        return std::nullopt;
    const QString tag = lowerTagName(token);
    if (tag.isEmpty())
        return std::nullopt;
    const QString closing = QStringLiteral("</") + tag + u'>';
    const qsizetype closingAt = token.lastIndexOf(closing, -1, Qt::CaseInsensitive);
    if (closingAt < gt + 1)
        return std::nullopt;
    RawContentBlock block;
    block.tag = tag;
    block.openingTag = trimWhitespace(token.first(gt + 1)).toString();
    block.content = token.mid(gt + 1, closingAt - gt - 1).toString();
    block.closingTag = token.mid(closingAt, closing.size()).toString();
    return block;
}

QStringList formatRawContentBlock(QStringView token, int depth)
{
    const QString indent(qsizetype(depth) * indentWidth, u' ');
    const std::optional<RawContentBlock> block = rawContentBlock(token);
    if (!block)
        return {indent + token};
    if (block->tag == u"pre" || block->tag == u"textarea")
        return {indent + trimWhitespace(token)};

    const QString formatted = InlineContentFormatter::format(block->content, block->tag);
    const QStringView body = trimmed(QStringView(formatted), isLineBreak);
    const QString inner(qsizetype(depth + 1) * indentWidth, u' ');
    QStringList lines {indent + block->openingTag};
    qsizetype start = 0;
    for (qsizetype i = 0; i <= body.size(); ++i) {
        if (i == body.size() || isLineBreak(body[i])) {
            lines.append(inner + trimmed(body.mid(start, i - start), isSpaceOrTab));
            start = i + 1;
        }
    }
    lines.append(indent + block->closingTag);
    return lines;
}

QString minifyRawContentBlock(QStringView token)
{
    const std::optional<RawContentBlock> block = rawContentBlock(token);
    if (!block)
        return token.toString();
    return block->openingTag + InlineContentFormatter::minifyBlock(block->content, block->tag, block->openingTag)
        + block->closingTag;
}

QString minifyMarkup(QStringView token)
{
    if (!token.startsWith(u"<!--") && token.indexOf(u'<', 1) < 0) {
        // A plain tag: only the whitespace rule can apply.
        QString out;
        out.reserve(token.size());
        collapseMarkupWhitespace(token, out);
        return out;
    }
    // 1. Comments on one line, except conditional ones.
    QString withoutComments;
    QStringView current = token;
    if (token.contains(u"<!--")) {
        const qsizetype n = token.size();
        qsizetype copied = 0;
        qsizetype i = token.indexOf(u"<!--");
        while (i >= 0) {
            qsizetype end = -1;
            if (!token.mid(i + 4).startsWith(u"[if")) {
                for (qsizetype j = i + 4; j + 2 < n; ++j) {
                    if (isLineTerminator(token[j]))
                        break;
                    if (token[j] == u'-' && token[j + 1] == u'-' && token[j + 2] == u'>') {
                        end = j + 3;
                        break;
                    }
                }
            }
            if (end >= 0) {
                withoutComments.append(token.mid(copied, i - copied));
                copied = end;
                i = token.indexOf(u"<!--", end);
            } else {
                i = token.indexOf(u"<!--", i + 1);
            }
        }
        withoutComments.append(token.mid(copied));
        current = withoutComments;
    }
    // 2. Whitespace between tags.
    QString joined;
    if (current.size() > 2 && current.indexOf(u'<', 1) > 0) {
        const qsizetype n = current.size();
        qsizetype i = 0;
        while (i < n) {
            const QChar ch = current[i];
            if (ch == u'>' && i + 1 < n && isWhitespace(current[i + 1])) {
                qsizetype j = i + 1;
                while (j < n && isWhitespace(current[j]))
                    ++j;
                if (j < n && current[j] == u'<') {
                    joined.append(u"><");
                    i = j + 1;
                    continue;
                }
                joined.append(current.mid(i, j - i));
                i = j;
                continue;
            }
            joined.append(ch);
            ++i;
        }
        current = joined;
    }
    // 3. Runs of whitespace.
    QString out;
    out.reserve(current.size());
    collapseMarkupWhitespace(current, out);
    return out;
}

QString format(const QString &text)
{
    // Written through a raw buffer: a page yields hundreds of thousands of short lines, and
    // three appends a line cost more than the formatting itself.
    QString out;
    out.resize(text.size() * 2 + 64);
    QChar *base = out.data();
    qsizetype used = 0;
    const auto room = [&](qsizetype extra) {
        if (used + extra > out.size()) {
            out.resize(std::max(out.size() * 2, used + extra));
            base = out.data();
        }
    };
    const auto write = [&](QStringView piece) {
        room(piece.size());
        std::copy(piece.begin(), piece.end(), base + used);
        used += piece.size();
    };
    int depth = 0;
    bool first = true;
    const auto newLine = [&](int indent) {
        const qsizetype spaces = qsizetype(indent) * indentWidth;
        room(spaces + 1);
        if (!first)
            base[used++] = u'\n';
        first = false;
        std::fill_n(base + used, spaces, QChar(u' '));
        used += spaces;
    };
    forEachToken(text, [&](QStringView token) {
        const QStringView t = trimWhitespace(token);
        if (t.isEmpty())
            return;
        if (t.startsWith(u'<') && isRawContentBlock(t)) {
            for (const QString &line : formatRawContentBlock(t, depth)) {
                newLine(0);
                write(line);
            }
            return;
        }
        if (isClosingTag(t))
            depth = std::max(0, depth - 1);
        newLine(depth);
        write(t);
        if (isOpeningTag(t))
            ++depth;
    });
    out.truncate(used);
    return out;
}

QString minify(const QString &text)
{
    QString out;
    out.reserve(text.size());
    forEachToken(text, [&out](QStringView token) {
        if (token.startsWith(u'<') && isRawContentBlock(token)) {
            out.append(minifyRawContentBlock(token));
            return;
        }
        if (!token.startsWith(u'<')) {
            // A text run: only the whitespace rule can apply.
            collapseWhitespaceRuns(token, out);
            return;
        }
        if (!token.startsWith(u"<!--") && token.indexOf(u'<', 1) < 0) {
            collapseMarkupWhitespace(token, out);
            return;
        }
        out.append(minifyMarkup(token));
    });
    const QStringView result = trimWhitespace(out);
    if (result.size() == out.size())
        return out;
    return result.toString();
}

QString normalizeInlineCode(const QString &text)
{
    QString out;
    out.reserve(text.size() + 16);
    forEachToken(text, [&out](QStringView token) {
        if (token.startsWith(u'<') && isRawContentBlock(token)) {
            const QString name = lowerTagName(token);
            if (name == u"style" || name == u"script") {
                if (const std::optional<RawContentBlock> block = rawContentBlock(token)) {
                    out.append(block->openingTag);
                    out.append(InlineContentFormatter::minifyBlock(block->content, block->tag, block->openingTag));
                    out.append(block->closingTag);
                    return;
                }
            }
        }
        out.append(token);
    });
    return out;
}

} // namespace HTMLFormatter

namespace CSSFormatter {

namespace {

enum class StatementKind { selector, atRulePrelude, declaration, unknown };

// One pass over CSS that knows, at each character, whether it is in a string, a comment or
// parentheses, and what kind of statement holds it.
class CSSMinifier
{
public:
    explicit CSSMinifier(QStringView css) : m_css(css) {}

    QString run()
    {
        const qsizetype n = m_css.size();
        m_out.reserve(n);
        for (qsizetype i = 0; i < n; ++i) {
            const QChar ch = m_css[i];
            if (m_quote != 0) {
                m_out.append(ch);
                if (ch == u'\\' && i + 1 < n)
                    m_out.append(m_css[++i]);
                else if (ch.unicode() == m_quote)
                    m_quote = 0;
                continue;
            }
            if (ch == u'/' && i + 1 < n && m_css[i + 1] == u'*') {
                const qsizetype close = m_css.indexOf(u"*/", i + 2);
                if (close < 0)
                    break;
                i = close + 1;
                continue;
            }
            if (isWhitespace(ch)) {
                m_pending = true;
                continue;
            }
            startStatement(ch);
            if (ch == u'"' || ch == u'\'') {
                writePending(false);
                m_out.append(ch);
                m_quote = ch.unicode();
                m_pending = false;
                m_previousCompactsRight = false;
                continue;
            }
            if (ch == u'\\') {
                // An escape is an ordinary character with the next one copied as written.
                writePending(false);
                m_out.append(ch);
                if (i + 1 < n)
                    m_out.append(m_css[++i]);
                m_pending = false;
                m_previousCompactsRight = false;
                continue;
            }
            bool compactsLeft = false;
            bool compactsRight = false;
            classify(ch, i, compactsLeft, compactsRight);
            writePending(compactsLeft);
            m_out.append(ch);
            m_pending = false;
            m_previousCompactsRight = compactsRight;
            track(ch);
        }
        return m_out;
    }

private:
    void startStatement(QChar ch)
    {
        if (m_atStatementStart) {
            m_statementIsAtRule = ch == u'@';
            m_atStatementStart = false;
        }
    }

    void writePending(bool compactsLeft)
    {
        if (m_pending && !m_out.isEmpty() && !m_previousCompactsRight && !compactsLeft)
            m_out.append(u' ');
    }

    void track(QChar ch)
    {
        switch (ch.unicode()) {
        case u'(':
            ++m_parenDepth;
            break;
        case u')':
            m_parenDepth = std::max(0, m_parenDepth - 1);
            break;
        case u'{':
            ++m_braceDepth;
            m_atStatementStart = true;
            break;
        case u'}':
            m_braceDepth = std::max(0, m_braceDepth - 1);
            m_atStatementStart = true;
            break;
        case u';':
            if (m_parenDepth == 0)
                m_atStatementStart = true;
            break;
        default:
            break;
        }
    }

    void classify(QChar ch, qsizetype i, bool &left, bool &right)
    {
        switch (ch.unicode()) {
        case u'{':
        case u'}':
        case u';':
        case u',':
            left = right = true;
            return;
        case u'(':
            // "and (" and "not (" keep their space; nothing needs one after "(".
            right = true;
            return;
        case u')':
            left = true;
            return;
        case u':': {
            right = true;
            const StatementKind kind = statementKind(i);
            // In a selector the space before ":" is the descendant combinator.
            left = kind == StatementKind::declaration || kind == StatementKind::atRulePrelude;
            return;
        }
        case u'>':
        case u'+':
        case u'~':
            // Combinators only in a selector; "+" in calc() needs its spaces.
            if (m_parenDepth == 0 && statementKind(i) == StatementKind::selector)
                left = right = true;
            return;
        default:
            return;
        }
    }

    // What the statement holding position I is, found by its end: "{" ends a selector or an
    // at-rule's prelude, ";" or "}" a declaration. Cached until that end.
    StatementKind statementKind(qsizetype i)
    {
        if (i < m_kindValidUntil)
            return m_kind;
        const qsizetype n = m_css.size();
        int depth = m_parenDepth;
        char16_t quote = 0;
        qsizetype j = i;
        StatementKind kind = m_braceDepth > 0 ? StatementKind::declaration : StatementKind::unknown;
        for (; j < n; ++j) {
            const QChar ch = m_css[j];
            if (quote != 0) {
                if (ch == u'\\')
                    ++j;
                else if (ch.unicode() == quote)
                    quote = 0;
                continue;
            }
            if (ch == u'\\') {
                ++j;
                continue;
            }
            if (ch == u'"' || ch == u'\'') {
                quote = ch.unicode();
                continue;
            }
            if (ch == u'/' && j + 1 < n && m_css[j + 1] == u'*') {
                const qsizetype close = m_css.indexOf(u"*/", j + 2);
                if (close < 0) {
                    j = n;
                    break;
                }
                j = close + 1;
                continue;
            }
            if (ch == u'(') {
                ++depth;
            } else if (ch == u')') {
                depth = std::max(0, depth - 1);
            } else if (depth == 0 && ch == u'{') {
                kind = m_statementIsAtRule ? StatementKind::atRulePrelude : StatementKind::selector;
                break;
            } else if (depth == 0 && (ch == u';' || ch == u'}')) {
                kind = StatementKind::declaration;
                break;
            }
        }
        m_kind = kind;
        m_kindValidUntil = std::max(j, i + 1);
        return kind;
    }

    QStringView m_css;
    QString m_out;
    bool m_pending = false;
    bool m_previousCompactsRight = false;
    char16_t m_quote = 0;
    int m_parenDepth = 0;
    int m_braceDepth = 0;
    bool m_atStatementStart = true;
    bool m_statementIsAtRule = false;
    StatementKind m_kind = StatementKind::unknown;
    qsizetype m_kindValidUntil = -1;
};

} // namespace

QString minify(QStringView css)
{
    return CSSMinifier(css).run();
}

QString format(QStringView css)
{
    const QString minified = minify(css);
    QString out;
    out.reserve(minified.size() + minified.size() / 4);
    int depth = 0;
    int parenDepth = 0;
    char16_t quote = 0;
    const auto trimEnd = [&out](auto drop) {
        qsizetype end = out.size();
        while (end > 0 && drop(out[end - 1]))
            --end;
        out.truncate(end);
    };
    const qsizetype n = minified.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = minified[i];
        if (quote != 0) {
            out.append(ch);
            if (ch == u'\\' && i + 1 < n)
                out.append(minified[++i]);
            else if (ch.unicode() == quote)
                quote = 0;
            continue;
        }
        switch (ch.unicode()) {
        case u'"':
        case u'\'':
            quote = ch.unicode();
            out.append(ch);
            break;
        case u'\\':
            out.append(ch);
            if (i + 1 < n)
                out.append(minified[++i]);
            break;
        case u'(':
            ++parenDepth;
            out.append(ch);
            break;
        case u')':
            parenDepth = std::max(0, parenDepth - 1);
            out.append(ch);
            break;
        case u'{':
            trimEnd(isSpaceOrTab);
            out.append(u" {\n");
            ++depth;
            break;
        case u';':
            out.append(ch);
            if (parenDepth == 0)
                out.append(u'\n');
            break;
        case u'}':
            depth = std::max(0, depth - 1);
            trimEnd(isWhitespace);
            out.append(u"\n}\n");
            break;
        default:
            out.append(ch);
            break;
        }
    }
    return trimWhitespace(out).toString();
}

} // namespace CSSFormatter

namespace JavaScriptFormatter {

QString normalizeSemicolons(QStringView script)
{
    const QStringView text = trimWhitespace(script);
    if (text.isEmpty())
        return {};
    const QChar last = text.back();
    if (last == u';' || last == u'}' || last == u'{')
        return text.toString();
    return text + u';';
}

bool isJavaScriptBlock(QStringView openingTag)
{
    // Find a "type" attribute: whitespace, the name, optional spaces, "=".
    const qsizetype n = openingTag.size();
    for (qsizetype at = 0; at + 4 <= n; ++at) {
        at = openingTag.indexOf(QLatin1StringView("type"), at, Qt::CaseInsensitive);
        if (at < 0)
            break;
        if (at == 0 || !isWhitespace(openingTag[at - 1]))
            continue;
        qsizetype j = at + 4;
        while (j < n && isWhitespace(openingTag[j]))
            ++j;
        if (j >= n || openingTag[j] != u'=')
            continue;
        ++j;
        while (j < n && isWhitespace(openingTag[j]))
            ++j;
        QStringView value;
        if (j < n && (openingTag[j] == u'"' || openingTag[j] == u'\'')) {
            const qsizetype close = openingTag.indexOf(openingTag[j], j + 1);
            value = openingTag.mid(j + 1, (close < 0 ? n : close) - j - 1);
        } else {
            qsizetype end = j;
            while (end < n && !isWhitespace(openingTag[end]) && openingTag[end] != u'>')
                ++end;
            value = openingTag.mid(j, end - j);
        }
        if (const qsizetype semicolon = value.indexOf(u';'); semicolon >= 0)
            value = value.first(semicolon);
        const QString essence = trimWhitespace(value).toString().toLower();
        static const QSet<QString> javaScriptTypes {
            QString(), QStringLiteral("module"), QStringLiteral("text/javascript"),
            QStringLiteral("application/javascript"), QStringLiteral("application/ecmascript"),
            QStringLiteral("application/x-ecmascript"), QStringLiteral("application/x-javascript"),
            QStringLiteral("text/ecmascript"), QStringLiteral("text/javascript1.0"),
            QStringLiteral("text/javascript1.1"), QStringLiteral("text/javascript1.2"),
            QStringLiteral("text/javascript1.3"), QStringLiteral("text/javascript1.4"),
            QStringLiteral("text/javascript1.5"), QStringLiteral("text/jscript"),
            QStringLiteral("text/livescript"), QStringLiteral("text/x-ecmascript"),
            QStringLiteral("text/x-javascript")};
        return javaScriptTypes.contains(essence);
    }
    return true;
}

} // namespace JavaScriptFormatter

namespace InlineContentFormatter {

QString format(QStringView content, QStringView tag)
{
    if (tag == u"style")
        return CSSFormatter::format(content);
    return trimmed(content, isLineBreak).toString();
}

QString minify(QStringView content, QStringView tag)
{
    if (tag == u"style")
        return CSSFormatter::minify(content);
    if (tag == u"script")
        return JavaScriptFormatter::normalizeSemicolons(content);
    return content.toString();
}

QString minifyBlock(QStringView content, QStringView tag, QStringView openingTag)
{
    if (tag == u"script" && !JavaScriptFormatter::isJavaScriptBlock(openingTag))
        return content.toString();
    return minify(content, tag);
}

} // namespace InlineContentFormatter
