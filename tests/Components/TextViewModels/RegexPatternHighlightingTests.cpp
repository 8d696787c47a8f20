#include "Components/RegexTextView/RegexPatternHighlighting.h"
#include "Components/RegexTextView/RegexTheme.h"

#include <gtest/gtest.h>

namespace {

using namespace RegexPatternHighlighting;
using Style = TextAttributeLayers::Style;

std::vector<Style> stylesOf(const QString &text)
{
    std::vector<Style> styles(size_t(text.size()));
    for (const TextAttributeLayers::Run &run : highlight(text).runs())
        for (qsizetype i = run.range.location; i < run.range.end(); ++i)
            styles[size_t(i)] = run.style;
    return styles;
}

Style style(int color, int background = Plain)
{
    return Style{color, 0, false, background};
}

TEST(RegexPatternHighlighting, TheGroupPatternIsTheNineLevelOne)
{
    ASSERT_EQ(passPatterns().size(), 7);
    EXPECT_EQ(passPatterns()[0].size(), 130);
    EXPECT_TRUE(passPatterns()[0].startsWith(u"\\((?:[^()]|\\((?:"));
}

TEST(RegexPatternHighlighting, ColoursEachPartOfAnAnchoredPattern)
{
    const QString text = QStringLiteral("^(\\d{3})-[a-z]+$");
    const auto s = stylesOf(text);
    EXPECT_EQ(s[0], style(BeginEnd));
    EXPECT_EQ(s[1], style(Parenthesis, ParenthesisBackground));
    EXPECT_EQ(s[2], style(Shorthand, EscapeBackground));
    EXPECT_EQ(s[3], style(Shorthand, EscapeBackground));
    EXPECT_EQ(s[4], style(Quantifier, QuantifierBackground));
    EXPECT_EQ(s[5], style(Quantifier, QuantifierBackground)); // the digit, recoloured last
    EXPECT_EQ(s[7], style(Parenthesis, ParenthesisBackground));
    EXPECT_EQ(s[8], style(Plain)); // the hyphen between group and class
    EXPECT_EQ(s[9], style(Bracket, BracketBackground));
    EXPECT_EQ(s[10], style(Foreground, BracketBackground));
    EXPECT_EQ(s[11], style(Bracket, BracketBackground));
    EXPECT_EQ(s[12], style(Foreground, BracketBackground));
    EXPECT_EQ(s[14], style(Quantifier, QuantifierBackground));
    EXPECT_EQ(s[15], style(BeginEnd));
}

TEST(RegexPatternHighlighting, ClassesEscapesAndGroups)
{
    const auto negated = stylesOf(QStringLiteral("[^a]"));
    EXPECT_EQ(negated[1], style(BeginEnd, BracketBackground));
    EXPECT_EQ(negated[2], style(Foreground, BracketBackground));
    const auto upper = stylesOf(QStringLiteral("\\S"));
    EXPECT_EQ(upper[0], style(Escape, EscapeBackground));
    EXPECT_EQ(upper[1], style(Escape, EscapeBackground));
    const auto two = stylesOf(QStringLiteral("(a)(b)"));
    EXPECT_EQ(two[2], style(Parenthesis, ParenthesisBackground));
    EXPECT_EQ(two[3], style(Parenthesis, ParenthesisBackground));
    const auto unbalanced = stylesOf(QStringLiteral("(a(b)"));
    EXPECT_EQ(unbalanced[0], style(Plain));
    EXPECT_EQ(unbalanced[2], style(Parenthesis, ParenthesisBackground));
    const QString ten = QString(10, u'(') + u'x' + QString(10, u')');
    const auto deep = stylesOf(ten);
    EXPECT_EQ(deep[0], style(Plain));
    EXPECT_EQ(deep[1], style(Parenthesis, ParenthesisBackground));
    EXPECT_EQ(deep[20], style(Plain));
}

TEST(RegexPatternHighlighting, EmojiAndEmptyPatterns)
{
    EXPECT_TRUE(highlight(QString()).runs().isEmpty());
    const QString text = QStringLiteral("\U0001F642+");
    const auto s = stylesOf(text);
    EXPECT_EQ(s[2], style(Quantifier, QuantifierBackground));
}

TEST(RegexTheme, TheTwoThemesDifferWhereTheyShould)
{
    using namespace RegexThemes;
    EXPECT_EQ(parenthesis(RegexTheme::light), parenthesis(RegexTheme::dark));
    EXPECT_EQ(bracket(RegexTheme::light), bracket(RegexTheme::dark));
    EXPECT_EQ(quantifier(RegexTheme::light), quantifier(RegexTheme::dark));
    EXPECT_NE(foreground(RegexTheme::light), foreground(RegexTheme::dark));
    EXPECT_NE(beginEnd(RegexTheme::light), beginEnd(RegexTheme::dark));
    EXPECT_NE(escape(RegexTheme::light), escape(RegexTheme::dark));
    EXPECT_NE(shorthand(RegexTheme::light), shorthand(RegexTheme::dark));
    for (auto background : {parenthesisBackground, bracketBackground, escapeBackground, quantifierBackground}) {
        EXPECT_EQ(background(RegexTheme::light).alphaF(), 1.0f);
        EXPECT_NEAR(background(RegexTheme::dark).alphaF(), 0.1, 0.01);
    }
    EXPECT_EQ(parenthesisBackground(RegexTheme::dark).rgb(), parenthesis(RegexTheme::dark).rgb());
}

} // namespace
