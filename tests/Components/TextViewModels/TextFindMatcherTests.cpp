#include "Components/FindBar/TextFindMatcher.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct FindCase
{
    const char *name;
    QString query;
    QString text;
    QList<TextRange> expected;
};

[[maybe_unused]] static void PrintTo(const FindCase &c, std::ostream *os)
{
    *os << c.name;
}

class TextFindMatcherTest : public ::testing::TestWithParam<FindCase>
{
};

TEST_P(TextFindMatcherTest, FindsTheExpectedRanges)
{
    const FindCase &c = GetParam();
    EXPECT_EQ(TextFindMatcher::findRanges(c.query, c.text), c.expected) << c.name;
}

const QString eAcute = QString(QChar(0x00E9));
const QString eCombining = QStringLiteral("e") + QChar(0x0301);

INSTANTIATE_TEST_SUITE_P(
    Cases, TextFindMatcherTest,
    ::testing::Values(
        FindCase{"empty query", QString(), QStringLiteral("abc"), {}},
        FindCase{"no occurrence", QStringLiteral("zz"), QStringLiteral("abc"), {}},
        FindCase{"non-overlapping", QStringLiteral("aa"), QStringLiteral("aaaa"), {{0, 2}, {2, 2}}},
        FindCase{"odd run", QStringLiteral("aa"), QStringLiteral("aaaaa"), {{0, 2}, {2, 2}}},
        FindCase{"case-insensitive", QStringLiteral("find"), QStringLiteral("Find, FIND and find"),
                 {{0, 4}, {6, 4}, {15, 4}}},
        FindCase{"upper-case query", QStringLiteral("FIND"), QStringLiteral("find"), {{0, 4}}},
        FindCase{"after an emoji, in UTF-16 units", QStringLiteral("ab"),
                 QStringLiteral("\U0001F642 ab"), {{3, 2}}},
        FindCase{"precomposed query, decomposed text", eAcute, QStringLiteral("caf") + eCombining,
                 {{3, 2}}},
        FindCase{"decomposed query, precomposed text", eCombining, QStringLiteral("caf") + eAcute,
                 {{3, 1}}},
        FindCase{"upper-case accented letter", QString(QChar(0x00C9)), QStringLiteral("x") + eCombining,
                 {{1, 2}}},
        FindCase{"no half of a composed character (precomposed)", QStringLiteral("e"), eAcute, {}},
        FindCase{"no half of a composed character (decomposed)", QStringLiteral("e"), eCombining, {}},
        FindCase{"accents are not ignored", QStringLiteral("cafe"), QStringLiteral("caf") + eAcute, {}},
        FindCase{"full case folding", QStringLiteral("STRASSE"), QStringLiteral("die stra\u00DFe"),
                 {{4, 6}}},
        FindCase{"Kelvin sign", QStringLiteral("k"), QString(QChar(0x212A)), {{0, 1}}},
        FindCase{"Greek sigma forms", QString(QChar(0x03A3)), QString(QChar(0x03C2)), {{0, 1}}},
        FindCase{"Cyrillic", QStringLiteral("\u0414\u0410"), QStringLiteral("\u0434\u0430\u043D\u043D\u044B\u0435"),
                 {{0, 2}}},
        FindCase{"a recurring accented letter", QString(QChar(0x00C9)),
                 eAcute + QStringLiteral(" x ") + eAcute + eCombining, {{0, 1}, {4, 1}, {5, 2}}},
        FindCase{"case outside the BMP", QStringLiteral("\U00010428x"),
                 QStringLiteral("\U00010400X \U00010400y \U00010428X"), {{0, 3}, {8, 3}}},
        FindCase{"needle longer than text", QStringLiteral("abcdef"), QStringLiteral("abc"), {}},
        FindCase{"match at the very end", QStringLiteral("yz"), QStringLiteral("xyz"), {{1, 2}}},
        FindCase{"combining mark after the match breaks it", QStringLiteral("ab"),
                 QStringLiteral("ab") + QChar(0x0301) + QStringLiteral(" ab"), {{4, 2}}}),
    [](const ::testing::TestParamInfo<FindCase> &info) {
        std::string name = info.param.name;
        for (char &c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST(TextFindMatcher, MatchesAreAscendingAndDisjointOnLargeMixedText)
{
    QString text;
    for (int i = 0; i < 2000; ++i)
        text += QStringLiteral("R\u00E9sum\u00E9 resume RESUME \U0001F44D ");
    const QList<TextRange> ranges = TextFindMatcher::findRanges(QStringLiteral("resume"), text);
    ASSERT_EQ(ranges.size(), 4000);
    for (qsizetype i = 1; i < ranges.size(); ++i)
        EXPECT_GE(ranges[i].location, ranges[i - 1].end());
}

} // namespace
