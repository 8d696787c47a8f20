#include "Modules/Graphics/TailwindColors/TailwindColorTable.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

TEST(TailwindColorTable, HoldsTwentySixFamiliesOfElevenShades)
{
    const auto &families = TailwindColorTable::families();
    ASSERT_EQ(families.size(), 26);
    EXPECT_EQ(families.first().name, QStringLiteral("Red"));
    EXPECT_EQ(families.last().name, QStringLiteral("Olive"));
    QSet<quint64> ids;
    for (const auto &family : families) {
        ASSERT_EQ(family.entries.size(), 11);
        for (const auto &entry : family.entries) {
            EXPECT_EQ(entry.hex.size(), 7);
            EXPECT_EQ(entry.hex, entry.hex.toLower());
            ids.insert(entry.id);
        }
    }
    EXPECT_EQ(ids.size(), 286);
    const auto &slate = families[17];
    EXPECT_EQ(slate.entries[0].name, QStringLiteral("slate-50"));
    EXPECT_EQ(slate.entries[0].hex, QStringLiteral("#f8fafc"));
    EXPECT_EQ(families[0].entries[10].hex, QStringLiteral("#450a0a"));
    EXPECT_EQ(TailwindColorTable::shadeLabels().last(), QStringLiteral("950"));
}

struct HexCase
{
    const char *label;
    const char *text;
    int r, g, b, a;
};

class ColorFromHex : public testing::TestWithParam<HexCase>
{ };

TEST_P(ColorFromHex, ReadsThreeSixOrEightDigits)
{
    const HexCase &c = GetParam();
    const QColor color = TailwindColorTable::colorFromHex(QLatin1String(c.text));
    EXPECT_EQ(color.red(), c.r);
    EXPECT_EQ(color.green(), c.g);
    EXPECT_EQ(color.blue(), c.b);
    EXPECT_EQ(color.alpha(), c.a);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ColorFromHex,
    testing::Values(HexCase {"Short", "fff", 255, 255, 255, 255},
                    HexCase {"Six", "ff0000", 255, 0, 0, 255},
                    HexCase {"Punctuated", " (#ff0000)! ", 255, 0, 0, 255},
                    HexCase {"AlphaFirst", "80ff0000", 255, 0, 0, 128},
                    HexCase {"FiveDigits", "12345", 1, 1, 0, 1},
                    HexCase {"Empty", "", 1, 1, 0, 1},
                    HexCase {"NoDigits", "zzzzzz", 0, 0, 0, 255},
                    HexCase {"StopsAtTheFirstNonDigit", "12zzzz", 0, 0, 0x12, 255},
                    HexCase {"ZeroXPrefix", "0xff0000", 255, 0, 0, 0}),
    [](const testing::TestParamInfo<HexCase> &info) { return std::string(info.param.label); });

TEST(TailwindColorTable, BordersContrastWithTheSwatch)
{
    EXPECT_EQ(TailwindColorTable::swatchBorderColor(QStringLiteral("#ffffff")),
              QColor::fromRgbF(0, 0, 0, 0.1f));
    EXPECT_EQ(TailwindColorTable::swatchBorderColor(QStringLiteral("#000000")),
              QColor::fromRgbF(1, 1, 1, 0.1f));
    EXPECT_EQ(TailwindColorTable::swatchBorderColor(QStringLiteral("#fff")),
              QColor::fromRgbF(0, 0, 0, 0.1f));
}

} // namespace
