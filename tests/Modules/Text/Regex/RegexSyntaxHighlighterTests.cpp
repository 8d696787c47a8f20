#include "Modules/Text/Regex/RegexSyntaxHighlighter.h"

#include "Extensions/NamedColors.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Each span as "text:role", the role named by the colour it carries.
QString describe(const QString &pattern, TextRange range, RegexTheme theme = RegexTheme::light)
{
    const RegexSyntaxHighlighter highlighter(theme);
    QStringList parts;
    for (const CodeEditorSpan &span : highlighter.highlight(QStringView(pattern), range)) {
        QString role = QStringLiteral("?");
        if (span.color == RegexThemes::bracket(theme))
            role = QStringLiteral("bracket");
        else if (span.color == RegexThemes::quantifier(theme))
            role = QStringLiteral("quantifier");
        else if (span.color == RegexThemes::parenthesis(theme))
            role = QStringLiteral("paren");
        else if (span.color == RegexThemes::beginEnd(theme))
            role = QStringLiteral("anchor");
        else if (span.color == RegexThemes::shorthand(theme))
            role = QStringLiteral("shorthand");
        else if (span.color == RegexThemes::escape(theme))
            role = QStringLiteral("escape");
        parts << pattern.mid(span.range.location, span.range.length) + u':' + role;
    }
    return parts.join(u' ');
}

QString describe(const QString &pattern)
{
    return describe(pattern, TextRange {0, pattern.size()});
}

struct SpanCase
{
    const char *pattern;
    const char *spans;
};

[[maybe_unused]] static void PrintTo(const SpanCase &c, std::ostream *os)
{
    *os << c.pattern;
}

class RegexSyntaxHighlighterCases : public testing::TestWithParam<SpanCase>
{
};

TEST_P(RegexSyntaxHighlighterCases, ColoursOnlyMetacharacters)
{
    EXPECT_EQ(describe(QString::fromUtf8(GetParam().pattern)).toStdString(), GetParam().spans);
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, RegexSyntaxHighlighterCases,
    testing::Values(
        SpanCase {"", ""},
        SpanCase {"^\\d{2,3}-\\w+$", "^:anchor \\d:shorthand {2,3}:quantifier \\w:shorthand +:quantifier $:anchor"},
        SpanCase {"[^a-z\\]]", "[:bracket ^:bracket -:bracket \\]:escape ]:bracket"},
        SpanCase {"[[a]", "[:bracket ]:bracket"},
        SpanCase {"(?:ab)?", "(:paren ):paren ?:quantifier"},
        SpanCase {"a*?", "*:quantifier ?:quantifier"},
        SpanCase {"\\(?", "\\(:escape"},
        SpanCase {"a{,5}", "{,5}:quantifier"},
        SpanCase {"a{}", ""},
        SpanCase {"a{,}", ""},
        SpanCase {"a{x}", ""},
        SpanCase {"a{2", ""},
        SpanCase {"\\\\", "\\\\:escape"},
        SpanCase {"a\\", "\\:escape"},
        SpanCase {"a|b.c", ""}));

TEST(RegexSyntaxHighlighter, ARangeInsideAnOpenClassClosesItAtItsFirstBracket)
{
    EXPECT_EQ(describe(QStringLiteral("[ab]c"), TextRange {3, 2}), "]:bracket");
    // A backslash that ends the requested range is a one-unit escape.
    EXPECT_EQ(describe(QStringLiteral("a\\d"), TextRange {0, 2}), "\\:escape");
    EXPECT_EQ(describe(QStringLiteral("abc"), TextRange {10, 2}), "");
    EXPECT_EQ(describe(QStringLiteral("abc"), TextRange {1, 0}), "");
}

TEST(RegexSyntaxHighlighter, TheDarkSetChangesShorthandsEscapesAndAnchors)
{
    const RegexSyntaxHighlighter dark(RegexTheme::dark);
    const auto spans = dark.highlight(QStringView(u"\\d\\.^"), TextRange {0, 5});
    ASSERT_EQ(spans.size(), 3);
    EXPECT_EQ(spans[0].color, NamedColors::violet500());
    EXPECT_EQ(spans[1].color, RegexThemes::escape(RegexTheme::dark));
    EXPECT_NE(spans[1].color, RegexThemes::escape(RegexTheme::light));
    EXPECT_EQ(spans[2].color, RegexThemes::beginEnd(RegexTheme::dark));
    EXPECT_NE(spans[2].color, RegexThemes::beginEnd(RegexTheme::light));
    EXPECT_EQ(RegexThemes::bracket(RegexTheme::dark), RegexThemes::bracket(RegexTheme::light));
}

} // namespace
