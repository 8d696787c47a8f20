#include "Components/TextPatterns/ICURegularExpression.h"
#include "Components/TextPatterns/TextAttributeLayers.h"
#include "Components/TextPatterns/TextLines.h"

#include <gtest/gtest.h>

namespace {

TEST(ICURegularExpression, UsesTheICUSyntaxAndUTF16Offsets)
{
    // Look-behind, possessive quantifiers and \p classes are ICU's.
    const auto expression = ICURegularExpression::compile(QStringLiteral("(?<!x)\\p{Lu}++"));
    ASSERT_TRUE(expression);
    EXPECT_EQ(expression->matches(QStringLiteral("\U0001F642AB xCD")),
              (QList<TextRange>{{2, 2}, {7, 1}}));
}

TEST(ICURegularExpression, RefusesAPatternThatDoesNotCompile)
{
    QString error;
    EXPECT_FALSE(ICURegularExpression::compile(QStringLiteral("(unclosed"), 0, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(ICURegularExpression, ARangeAnchorsAtItsEndsButLookBehindSeesBeforeIt)
{
    const auto anchored = ICURegularExpression::compile(QStringLiteral("^b"));
    ASSERT_TRUE(anchored);
    EXPECT_EQ(anchored->matches(QStringLiteral("abc"), 1, 3), (QList<TextRange>{{1, 1}}));
    const auto behind = ICURegularExpression::compile(QStringLiteral("(?<!a)b"));
    ASSERT_TRUE(behind);
    // ICU's look-behind reads across the region's start, as the platform's expressions do.
    EXPECT_TRUE(behind->matches(QStringLiteral("abc"), 1, 3).isEmpty());
    EXPECT_EQ(behind->matches(QStringLiteral("xbc"), 1, 3), (QList<TextRange>{{1, 1}}));
}

TEST(ICURegularExpression, EmptyMatchesMoveOn)
{
    const auto expression = ICURegularExpression::compile(QStringLiteral("x*"));
    ASSERT_TRUE(expression);
    EXPECT_EQ(expression->matches(QStringLiteral("ab")).size(), 3);
}

// A text long enough to be searched in pieces gives the matches of one search from its start:
// matches that run across a cut, look-behind and anchors at a cut, empty matches, surrogate
// pairs astride a cut, and groups.
TEST(ICURegularExpression, ALongTextGivesTheMatchesOfOneSearch)
{
    QString text;
    int line = 0;
    while (text.size() < 2'600'000) {
        text += QStringLiteral("ab%1-word%2 xx caf\u00e9 \U0001F642 ABC abc\r\n").arg(line * 7919).arg(line % 13);
        if (line % 500 == 0)
            text += QString(line % 1000 == 0 ? 70'000 : 3'000, u'x') + QStringLiteral("\n") + QString(5'000, u'7') + QStringLiteral("-w");
        ++line;
    }
    // Something at and astride the cuts of the search's pieces, wherever they fall.
    for (qsizetype cut = 1 << 18; cut + 4 < text.size(); cut += 1 << 18) {
        if ((cut >> 18) % 2) {
            text[cut - 1] = QChar(0xD83D);
            text[cut] = QChar(0xDE42);
            text[cut + 2] = u'b';
        } else {
            text[cut - 1] = u'a';
            text[cut] = u'b';
            text[cut + 1] = u'c';
        }
    }
    struct Case
    {
        const char *pattern;
        unsigned options = ICURegularExpression::NoOptions;
    };
    const Case cases[] = {
        {"\\d+"},
        {"x+"},
        {"x*"},
        {"(?<=a)b"},
        {"^\\w+", ICURegularExpression::AnchorsMatchLines},
        {"$", ICURegularExpression::AnchorsMatchLines},
        {"\\b\\w{3}\\b"},
        {"[\\s\\S]{1000}"},
        {"\\w+"},
        {"\\p{So}"},
        {"abc", ICURegularExpression::CaseInsensitive},
        {".+", ICURegularExpression::DotMatchesLineSeparators},
        {"[^\\n]*"},
        {"no such text"},
        {"\\Aab"},
        {"7\\z"},
        {"(\\d+)-(w\\w+)?"},
    };
    for (const Case &each : cases) {
        const auto expression = ICURegularExpression::compile(QString::fromLatin1(each.pattern), each.options);
        ASSERT_TRUE(expression) << each.pattern;
        const QList<TextRange> expected = expression->matches(text);
        QList<TextRange> found;
        EXPECT_TRUE(expression->forEachMatch(text, 60'000, [&](qsizetype start, qsizetype end, const auto &) {
            found.append({start, end - start});
        })) << each.pattern;
        ASSERT_EQ(found.size(), expected.size()) << each.pattern;
        EXPECT_TRUE(found == expected) << each.pattern;
    }
    // Each match's groups are those of the match's own text.
    const auto grouped = ICURegularExpression::compile(QStringLiteral("(\\d+)-(w\\w+)?"));
    ASSERT_TRUE(grouped);
    const ICURegularExpression::BoundedMatches all = grouped->matchesWithGroups(text, 60'000);
    ASSERT_FALSE(all.timedOut);
    ASSERT_GT(all.matches.size(), 1000);
    for (qsizetype i = 0; i < all.matches.size(); i += 97) {
        const ICURegularExpression::GroupMatch &match = all.matches[i];
        const ICURegularExpression::BoundedMatches alone
            = grouped->matchesWithGroups(QStringView(text).mid(match.range.location, match.range.length), 1000);
        ASSERT_EQ(alone.matches.size(), 1) << i;
        ASSERT_EQ(alone.matches[0].groups.size(), match.groups.size());
        for (qsizetype g = 0; g < match.groups.size(); ++g) {
            ASSERT_EQ(alone.matches[0].groups[g].has_value(), match.groups[g].has_value()) << i;
            if (match.groups[g]) {
                EXPECT_EQ(alone.matches[0].groups[g]->location + match.range.location, match.groups[g]->location) << i;
                EXPECT_EQ(alone.matches[0].groups[g]->length, match.groups[g]->length) << i;
            }
        }
    }
}

// A runaway pattern on a text long enough to be searched in pieces still ends at its limit.
TEST(ICURegularExpression, ARunawayPatternOnALongTextStopsAtItsLimit)
{
    const QString text = QString(QString(28, u'x') + u'\n').repeated(52'000);
    const auto expression = ICURegularExpression::compile(QStringLiteral("(x+x+)+y"));
    ASSERT_TRUE(expression);
    qsizetype found = 0;
    EXPECT_FALSE(expression->forEachMatch(text, 100, [&](qsizetype, qsizetype, const auto &) { ++found; }));
    EXPECT_EQ(found, 0);
}

TEST(ICURegularExpression, EscapedPatternMatchesTheLiteral)
{
    const QString literal = QStringLiteral("1.5e+3 (a|b) [c] {d} ^$ \\ /");
    const auto expression = ICURegularExpression::compile(ICURegularExpression::escapedPattern(literal));
    ASSERT_TRUE(expression);
    const QString haystack = QStringLiteral("x") + literal;
    EXPECT_EQ(expression->matches(haystack), (QList<TextRange>{{1, literal.size()}}));
}

TEST(TextLines, CutsAtEveryNewlineCharacterOnItsOwn)
{
    const QString text = QStringLiteral("a\r\nb\u2028c\u0085");
    const QList<TextLines::Line> lines = TextLines::lines(text);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0].text, u"a");
    EXPECT_EQ(lines[1].text, u"");
    EXPECT_EQ(lines[2].start, 3);
    EXPECT_EQ(lines[3].text, u"c");
    EXPECT_EQ(lines[4].start, text.size());
    EXPECT_EQ(TextLines::lineCount(QString()), 1);
    EXPECT_EQ(TextLines::lineCount(text), 5);
}

TEST(TextLines, TrimsSpaceSeparatorsAndTabsOnly)
{
    EXPECT_EQ(TextLines::trimmed(u"\t \u00A0x y\u3000 "), u"x y");
    EXPECT_EQ(TextLines::trimmed(u"\nx\n"), u"\nx\n");
}

TEST(TextLines, EditedLinesReachIntoTheLineAnInsertedBreakStarts)
{
    // "ab\ncd\nef": lines at 0, 3 and 6.
    const QString text = QStringLiteral("ab\ncd\nef");
    struct Case
    {
        const char *name;
        TextRange edited;
        TextRange lines;
    };
    const Case cases[] = {
        {"a character typed", {4, 1}, {3, 3}},
        {"a break typed after the first line's text", {2, 1}, {0, 6}},
        {"a break typed at the end", {8, 0}, {6, 2}},
        {"a deletion", {1, 0}, {0, 3}},
        {"a paste of two lines", {1, 4}, {0, 6}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TextLines::editedLines(text, c.edited), c.lines) << c.name;
}

TEST(TextAttributeLayers, LaterLayersReplaceOnlyTheAttributesTheySet)
{
    TextAttributeLayers layers({10, 6});
    layers.set({10, 6}, std::nullopt, 4);   // a font over everything
    layers.set({12, 2}, 7);                 // a colour over the middle
    layers.set({8, 4}, 9, std::nullopt, true); // clipped to the piece
    const QList<TextAttributeLayers::Run> runs = layers.runs();
    ASSERT_EQ(runs.size(), 3);
    EXPECT_EQ(runs[0].range, (TextRange{10, 2}));
    EXPECT_EQ(runs[0].style, (TextAttributeLayers::Style{9, 4, true, 0}));
    EXPECT_EQ(runs[1].range, (TextRange{12, 2}));
    EXPECT_EQ(runs[1].style, (TextAttributeLayers::Style{7, 4, false, 0}));
    EXPECT_EQ(runs[2].range, (TextRange{14, 2}));
    EXPECT_EQ(runs[2].style, (TextAttributeLayers::Style{0, 4, false, 0}));
}

} // namespace
