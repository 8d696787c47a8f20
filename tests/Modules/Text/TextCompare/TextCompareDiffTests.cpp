#include "Modules/Text/TextCompare/TextCompareDiff.h"

#include "Components/TextPatterns/ICURegularExpression.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>

namespace {

using B = DiffBackground;

struct Piece
{
    QString text;
    B background;
    bool hasForeground = true;
};

DiffStyledText styled(const QList<Piece> &pieces)
{
    DiffStyledText out;
    for (const Piece &piece : pieces)
        out.append(piece.text, piece.background, piece.hasForeground);
    return out;
}

QString describe(const DiffStyledText &text)
{
    QString out;
    qsizetype at = 0;
    for (const DiffStyledRun &run : text.runs) {
        out += u'[' + QString::number(int(run.background)) + (run.hasForeground ? QString() : QStringLiteral("!"))
            + u':' + text.text.mid(at, run.length) + u']';
        at += run.length;
    }
    return out;
}

#define EXPECT_STYLED_EQ(actual, expected) \
    EXPECT_EQ(describe(actual).toStdString(), describe(expected).toStdString())

TEST(TextCompareLineDiff, WorkedExampleOneListsEveryLine)
{
    const DiffStyledText expected = styled({
        {"1 1 ", B::numberColumn}, {"   a\n", B::none},
        {"2   ", B::removedNumbers}, {" - b\n", B::removedLine},
        {"  2 ", B::addedNumbers}, {" + x\n", B::addedLine},
        {"3 3 ", B::numberColumn}, {"   c\n", B::none},
        {"  4 ", B::addedNumbers}, {" + d\n", B::addedLine},
    });
    EXPECT_STYLED_EQ(TextCompareDiff::makeUnifiedLineDiff("a\nb\nc", "a\nx\nc\nd"), expected);
}

TEST(TextCompareLineDiff, TheTieBreakKeepsTheSecondLine)
{
    const DiffStyledText expected = styled({
        {"1   ", B::removedNumbers}, {" - a\n", B::removedLine},
        {"2 1 ", B::numberColumn}, {"   b\n", B::none},
        {"  2 ", B::addedNumbers}, {" + a\n", B::addedLine},
    });
    EXPECT_STYLED_EQ(TextCompareDiff::makeUnifiedLineDiff("a\nb", "b\na"), expected);
}

TEST(TextCompareLineDiff, NumberColumnsWidenWithTheLongerText)
{
    const QString nine = "1\n2\n3\n4\n5\n6\n7\n8\n9";
    const DiffStyledText result = TextCompareDiff::makeUnifiedLineDiff(nine, nine + "\n10");
    EXPECT_TRUE(result.text.startsWith(" 1  1    1\n"));
    EXPECT_TRUE(result.text.endsWith("   10  + 10\n"));
}

struct LineCase
{
    const char *original;
    const char *updated;
    const char *text;
};

[[maybe_unused]] static void PrintTo(const LineCase &c, std::ostream *os)
{
    *os << '"' << c.original << "\" to \"" << c.updated << '"';
}

class TextCompareLineCases : public testing::TestWithParam<LineCase>
{
};

TEST_P(TextCompareLineCases, RendersTheExpectedLines)
{
    EXPECT_EQ(TextCompareDiff::makeUnifiedLineDiff(GetParam().original, GetParam().updated).text,
              QString::fromUtf8(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, TextCompareLineCases,
    testing::Values(
        LineCase {"a\nb", "a\nb", "1 1    a\n2 2    b\n"},
        // The empty text has one empty line.
        LineCase {"", "a", "1    - \n  1  + a\n"},
        LineCase {"a\n", "a", "1 1    a\n2    - \n"},
        // A carriage return stays part of its line.
        LineCase {"a\r\nb", "a\nb", "1    - a\r\n  1  + a\n2 2    b\n"},
        // Canonically equivalent lines are one line, shown as the original has it.
        LineCase {"caf\u00e9", "cafe\u0301", "1 1    caf\u00e9\n"},
        // A common end is not simply cut off: the first x pairs with the only x.
        LineCase {"x\nx", "x", "1 1    x\n2    - x\n"}));

TEST(TextCompareWordDiff, WorkedExampleFourMarksTheChangedWord)
{
    const DiffStyledText expected = styled({
        {"   1  ", B::numberColumn},
        {"the ", B::none},
        {"quick", B::removedToken},
        {"slow", B::addedToken},
        {" fox", B::none},
        {"\n", B::none, false},
    });
    EXPECT_STYLED_EQ(TextCompareDiff::addLineNumbers(
                         TextCompareDiff::makeUnifiedWordDiff("the quick fox", "the slow fox")),
                     expected);
}

TEST(TextCompareWordDiff, ChangedNumbersAndWhiteSpaceAreTokensOfTheirOwn)
{
    EXPECT_STYLED_EQ(TextCompareDiff::makeUnifiedWordDiff("x = 1;", "x = 10;"),
                     styled({{"x = ", B::none}, {"1", B::removedToken}, {"10", B::addedToken},
                             {";", B::none}}));
    EXPECT_STYLED_EQ(TextCompareDiff::makeUnifiedWordDiff("a b", "a  b"),
                     styled({{"a", B::none}, {" ", B::removedToken}, {"  ", B::addedToken},
                             {"b", B::none}}));
}

TEST(TextCompareWordDiff, NumbersEveryLineAndAFinalEmptyOne)
{
    const DiffStyledText numbered
        = TextCompareDiff::addLineNumbers(TextCompareDiff::makeUnifiedWordDiff("a\nb\n", "a\nb\n"));
    EXPECT_EQ(numbered.text, "   1  a\n   2  b\n   3  \n");
    // Emoji and combining marks stay whole after their number.
    const DiffStyledText wide = TextCompareDiff::addLineNumbers(
        TextCompareDiff::makeUnifiedWordDiff("\U0001F44D\U0001F3FD e\u0301\nz", "\U0001F44D\U0001F3FD e\u0301\nz"));
    EXPECT_EQ(wide.text, QString::fromUtf8("   1  \U0001F44D\U0001F3FD e\u0301\n   2  z\n"));
}

TEST(TextCompareWordDiff, LineFeedsInChangedWhiteSpaceLoseTheirColourWhenNumbered)
{
    const DiffStyledText words = TextCompareDiff::makeUnifiedWordDiff("a\nb", "a \nb");
    EXPECT_STYLED_EQ(words, styled({{"a", B::none}, {"\n", B::removedToken}, {" \n", B::addedToken},
                                    {"b", B::none}}));
    EXPECT_STYLED_EQ(TextCompareDiff::addLineNumbers(words),
                     styled({{"   1  ", B::numberColumn}, {"a", B::none}, {"\n", B::none, false},
                             {"   2  ", B::numberColumn}, {" ", B::addedToken}, {"\n", B::none, false},
                             {"   3  ", B::numberColumn}, {"b", B::none}, {"\n", B::none, false}}));
}

TEST(TextCompareWordDiff, TokensAreThoseOfTheTokenExpression)
{
    const auto expression = ICURegularExpression::compile(QStringLiteral("(\\w+|[^\\w\\s]+|\\s+)"));
    ASSERT_TRUE(expression);
    const QList<char32_t> alphabet {'a', 'Z', '9', '_', ' ', '\t', '\n', '\r', '\v', '\f', '.', ';',
                                    0x00A0, 0x0085, 0x2028, 0x200B, 0x200C, 0x200D, 0x0301, 0x00E9,
                                    0x0663, 0x203F, 0x4E16, 0x1F44D, 0x1F3FD, 0xD800, 0x3000};
    std::mt19937 random(11);
    for (int round = 0; round < 3000; ++round) {
        QString text;
        const int length = int(random() % 12);
        for (int i = 0; i < length; ++i) {
            const char32_t c = alphabet[qsizetype(random() % alphabet.size())];
            if (c == 0xD800)
                text.append(QChar(char16_t(c)));
            else
                text.append(QString::fromUcs4(&c, 1));
        }
        QList<QPair<qsizetype, qsizetype>> expected;
        for (const TextRange &match : expression->matches(text))
            expected.append({match.location, match.length});
        ASSERT_EQ(TextCompareDiff::tokens(text), expected) << text.toStdString();
    }
}

TEST(TextDiffResult, FormatsTheSameLinesAsTheWholeRendering)
{
    std::mt19937 random(5);
    const QStringList words {"a", "b", " ", "\n", "c1", ".", "  "};
    for (int round = 0; round < 300; ++round) {
        QString original;
        QString updated;
        for (int i = int(random() % 20); i > 0; --i)
            original += words[qsizetype(random() % words.size())];
        for (int i = int(random() % 20); i > 0; --i)
            updated += words[qsizetype(random() % words.size())];
        const auto words = TextDiffResult::make(TextDiffResult::Mode::word, original, updated);
        ASSERT_TRUE(words);
        EXPECT_STYLED_EQ(words->lines(0, words->lineCount()),
                         TextCompareDiff::addLineNumbers(words->unnumberedWords()));
        const auto lines = TextDiffResult::make(TextDiffResult::Mode::line, original, updated);
        EXPECT_EQ(lines->lineCount(), lines->lines(0, lines->lineCount()).text.count(u'\n'));
    }
}

TEST(TextDiffResult, ColoursAreTheFixedSystemColours)
{
    EXPECT_EQ(TextCompareDiff::backgroundColor(B::removedNumbers, false), QColor::fromRgbF(1, 0, 0, 0.3f));
    EXPECT_EQ(TextCompareDiff::backgroundColor(B::addedLine, true), QColor::fromRgbF(0, 1, 0, 0.1f));
    EXPECT_EQ(TextCompareDiff::backgroundColor(B::numberColumn, true).alphaF(), QColor::fromRgbF(1, 1, 1, 0.05f).alphaF());
    EXPECT_EQ(TextCompareDiff::backgroundColor(B::numberColumn, false).alphaF(), QColor::fromRgbF(1, 1, 1, 0.2f).alphaF());
}

} // namespace
