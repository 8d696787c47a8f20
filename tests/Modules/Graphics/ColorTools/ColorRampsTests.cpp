#include "Modules/Graphics/ColorTools/ColorRamps.h"

#include <gtest/gtest.h>

using ColorExtensions::hexString;
using ColorExtensions::RGB;
using ColorExtensions::toHSL;

namespace {

QStringList hexes(const std::vector<RGB> &colors)
{
    QStringList list;
    for (const RGB &c : colors)
        list.append(hexString(c));
    return list;
}

TEST(Shades, BlueRunsFromNearlyWhiteThroughItselfToNearlyBlack)
{
    const RGB blue {0, 0, 1};
    const auto shades = ColorRamps::shades(blue);
    ASSERT_EQ(shades.size(), 26u);
    EXPECT_EQ(hexString(shades[0]), QStringLiteral("#EDEDFF"));
    EXPECT_EQ(hexString(shades[13]), QStringLiteral("#0000FF"));
    EXPECT_EQ(hexString(shades[25]), QStringLiteral("#000014"));
    EXPECT_EQ(ColorRamps::closestColorIndex(blue, shades), 13u);

    const auto tones = ColorRamps::tones(blue);
    ASSERT_EQ(tones.size(), 13u);
    EXPECT_EQ(hexString(tones[0]), QStringLiteral("#767689"));
    EXPECT_EQ(hexString(tones[12]), QStringLiteral("#0000FF"));
}

TEST(Shades, PivotFollowsTheLightness)
{
    const RGB dark = ColorExtensions::rgbFromHSL(0.3, 0.6, 0.2);
    const auto shades = ColorRamps::shades(dark);
    EXPECT_NEAR(toHSL(shades[21]).l, 0.2, 1e-9);
    const double expected[] = {0.16, 0.12, 0.08, 0.04};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(toHSL(shades[size_t(22 + i)]).l, expected[i], 1e-9);
    for (int i = 0; i < 21; ++i)
        EXPECT_GT(toHSL(shades[size_t(i)]).l, 0.2);

    const auto white = ColorRamps::shades({1, 1, 1});
    const auto black = ColorRamps::shades({0, 0, 0});
    for (int i = 0; i < 26; ++i) {
        EXPECT_NEAR(toHSL(white[size_t(i)]).l, 1 - (i + 1) / 27.0, 1e-9);
        EXPECT_NEAR(toHSL(black[size_t(i)]).l, (26 - i) / 27.0, 1e-9);
    }
    EXPECT_EQ(ColorRamps::closestColorIndex({1, 1, 1}, white), 0u);
    EXPECT_EQ(ColorRamps::closestColorIndex({0, 0, 0}, black), 25u);
}

TEST(Tones, AGreyRampsFromGreyishRedToRed)
{
    const auto tones = ColorRamps::tones({128 / 255.0, 128 / 255.0, 128 / 255.0});
    EXPECT_EQ(hexString(tones.front()), QStringLiteral("#8A7676"));
    EXPECT_EQ(hexString(tones.back()), QStringLiteral("#FF0101"));
}

TEST(Harmonies, RedAndBlueGiveTheClassicSchemes)
{
    const auto red = ColorRamps::harmonies({1, 0, 0});
    ASSERT_EQ(red.size(), 6u);
    EXPECT_EQ(red[0].caption, QStringLiteral("Complementary"));
    EXPECT_EQ(hexes(red[0].colors), (QStringList {"#FF0000", "#00FFFF"}));
    EXPECT_EQ(hexes(red[1].colors), (QStringList {"#FF0080", "#FF0000", "#FF8000"}));
    EXPECT_EQ(hexes(red[2].colors), (QStringList {"#00FF00", "#FF0000", "#0000FF"}));
    EXPECT_EQ(red[4].caption, QStringLiteral("Split Complementary"));
    ASSERT_EQ(red[5].colors.size(), 5u);
    const double lightness[] = {0.2, 0.35, 0.5, 0.65, 0.8};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_NEAR(toHSL(red[5].colors[i]).l, lightness[i], 1e-9);

    const auto blue = ColorRamps::harmonies({0, 0, 1});
    EXPECT_EQ(hexes(blue[0].colors), (QStringList {"#0000FF", "#FFFF00"}));
    EXPECT_EQ(hexes(blue[2].colors), (QStringList {"#FF0000", "#0000FF", "#00FF00"}));
    EXPECT_EQ(blue[3].colors.size(), 4u);
}

TEST(Harmonies, HuesWrapAndLightnessIsClamped)
{
    const RGB base = ColorExtensions::rgbFromHSL(0.95, 0.8, 0.5);
    const auto schemes = ColorRamps::harmonies(base);
    EXPECT_NEAR(toHSL(schemes[1].colors[0]).h, 0.95 - 1.0 / 12, 1e-6);
    EXPECT_NEAR(toHSL(schemes[1].colors[2]).h, 0.95 + 1.0 / 12 - 1, 1e-6);
    EXPECT_NEAR(toHSL(schemes[0].colors[1]).h, 0.45, 1e-6);

    const auto dim = ColorRamps::harmonies(ColorExtensions::rgbFromHSL(0.5, 0.5, 0.1));
    EXPECT_EQ(hexString(dim[5].colors[0]), QStringLiteral("#000000"));
    EXPECT_EQ(hexString(dim[5].colors[1]), QStringLiteral("#000000"));
    const auto white = ColorRamps::harmonies({1, 1, 1});
    EXPECT_EQ(hexString(white[5].colors[3]), QStringLiteral("#FFFFFF"));
    EXPECT_EQ(hexString(white[5].colors[4]), QStringLiteral("#FFFFFF"));
    // A grey has no hue to turn: every shifted swatch is the grey.
    const RGB grey {0.4, 0.4, 0.4};
    const auto greySchemes = ColorRamps::harmonies(grey);
    for (const RGB &c : greySchemes[2].colors)
        EXPECT_EQ(hexString(c), hexString(grey));
}

TEST(SwatchStrip, RowsMarkersAndTheFirstOfEqualColours)
{
    const auto rows = ColorRamps::chunked(14, 13);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1], std::vector<size_t> {13});
    EXPECT_TRUE(ColorRamps::chunked(5, 0).empty());
    EXPECT_TRUE(ColorRamps::chunked(0, 13).empty());

    EXPECT_EQ(ColorRamps::closestColorIndex({1, 0, 0}, {{0, 1, 0}, {1, 0, 0}, {1, 0, 0}}), 1u);
    EXPECT_EQ(ColorRamps::closestColorIndex({1, 0, 0}, {}), std::nullopt);

    EXPECT_NEAR(toHSL(ColorRamps::markerColor({1, 1, 1})).l, 0.7, 1e-9);
    EXPECT_NEAR(toHSL(ColorRamps::markerColor({0, 0, 0})).l, 0.3, 1e-9);
    EXPECT_EQ(hexString(ColorRamps::rebuilt({0.2, 0.4, 0.6})), QStringLiteral("#336699"));
}

} // namespace
