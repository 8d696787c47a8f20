#include "Modules/Text/Regex/RegexSyntaxHighlighter.h"

#include <algorithm>

namespace {

// The range of a brace quantifier whose "{" is at FROM, scanning no further than LIMIT.
std::optional<TextRange> braceQuantifierRange(QStringView text, qsizetype from, qsizetype limit)
{
    bool sawDigit = false;
    for (qsizetype i = from + 1; i < limit; ++i) {
        const QChar c = text[i];
        if (c.unicode() >= '0' && c.unicode() <= '9') {
            sawDigit = true;
            continue;
        }
        if (c == u',')
            continue;
        if (c == u'}' && sawDigit)
            return TextRange {from, i - from + 1};
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

bool RegexSyntaxHighlighter::isShorthand(QChar c)
{
    static constexpr QStringView letters = u"ABDGSWZbdswz";
    return letters.contains(c);
}

bool RegexSyntaxHighlighter::characterClassState(QStringView text, qsizetype p)
{
    p = std::min(p, text.size());
    bool inClass = false;
    for (qsizetype i = 0; i < p; ++i) {
        const QChar c = text[i];
        if (c == u'\\') {
            ++i; // the escaped unit, never beyond P (the loop stops there)
        } else if (c == u'[') {
            inClass = true;
        } else if (c == u']' && inClass) {
            inClass = false;
        }
    }
    return inClass;
}

QList<CodeEditorSpan> RegexSyntaxHighlighter::highlight(const TextSnapshot &text, TextRange range,
                                                        const std::monostate &) const
{
    // The class state needs the text from its start; patterns are short.
    return highlight(text.toString(), range);
}

QList<CodeEditorSpan> RegexSyntaxHighlighter::highlight(QStringView text, TextRange range) const
{
    QList<CodeEditorSpan> spans;
    const qsizetype start = std::clamp<qsizetype>(range.location, 0, text.size());
    const qsizetype limit = std::clamp<qsizetype>(range.end(), start, text.size());
    if (start >= limit)
        return spans;
    const auto add = [&](qsizetype at, qsizetype length, const QColor &color) {
        spans.append({TextRange {at, length}, color, std::nullopt, std::nullopt});
    };
    bool inClass = characterClassState(text, start);
    qsizetype i = start;
    while (i < limit) {
        const QChar c = text[i];
        if (c == u'[') {
            if (!inClass) {
                add(i, 1, RegexThemes::bracket(m_theme));
                inClass = true;
            }
            ++i;
        } else if (c == u']') {
            if (inClass) {
                add(i, 1, RegexThemes::bracket(m_theme));
                inClass = false;
            }
            ++i;
        } else if (c == u'\\') {
            if (i + 1 < limit) {
                add(i, 2, isShorthand(text[i + 1]) ? RegexThemes::shorthand(m_theme)
                                                   : RegexThemes::escape(m_theme));
                i += 2;
            } else {
                add(i, 1, RegexThemes::escape(m_theme));
                ++i;
            }
        } else if (inClass) {
            if (c == u'-' || c == u'^')
                add(i, 1, RegexThemes::bracket(m_theme));
            ++i;
        } else if (c == u'(' || c == u')') {
            add(i, 1, RegexThemes::parenthesis(m_theme));
            ++i;
        } else if (c == u'^' || c == u'$') {
            add(i, 1, RegexThemes::beginEnd(m_theme));
            ++i;
        } else if (c == u'*' || c == u'+') {
            add(i, 1, RegexThemes::quantifier(m_theme));
            ++i;
        } else if (c == u'?') {
            // The "?" that opens a group construct such as "(?:" is not a quantifier.
            if (!(i > 0 && text[i - 1] == u'('))
                add(i, 1, RegexThemes::quantifier(m_theme));
            ++i;
        } else if (c == u'{') {
            if (const auto brace = braceQuantifierRange(text, i, limit)) {
                add(brace->location, brace->length, RegexThemes::quantifier(m_theme));
                i = brace->end();
            } else {
                ++i;
            }
        } else {
            ++i;
        }
    }
    return spans;
}
