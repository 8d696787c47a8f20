#include "Modules/Graphics/ColorTools/ColorDisplayMode.h"

#include <gtest/gtest.h>

namespace {

struct NotationCase
{
    const char *label;
    const char *hex;
    const char *rgb;
    const char *hsb;
    const char *hsl;
    const char *cmyk;
    const char *lab;
};

class Notations : public testing::TestWithParam<NotationCase>
{ };

TEST_P(Notations, WriteEveryModeOfAHexText)
{
    const NotationCase &c = GetParam();
    const QString hex = QLatin1String(c.hex);
    using ColorDisplayModes::format;
    EXPECT_EQ(format(ColorDisplayMode::hex, hex), hex);
    EXPECT_EQ(format(ColorDisplayMode::rgb, hex), QLatin1String(c.rgb));
    EXPECT_EQ(format(ColorDisplayMode::hsb, hex), QLatin1String(c.hsb));
    EXPECT_EQ(format(ColorDisplayMode::hsl, hex), QLatin1String(c.hsl));
    EXPECT_EQ(format(ColorDisplayMode::cmyk, hex), QLatin1String(c.cmyk));
    EXPECT_EQ(format(ColorDisplayMode::lab, hex), QLatin1String(c.lab));
}

INSTANTIATE_TEST_SUITE_P(
    Colours, Notations,
    testing::Values(
        NotationCase {"Red", "#FF0000", "255, 0, 0", "0, 100, 100", "0, 100, 50", "0, 100, 100, 0",
                      "53, 80, 67"},
        NotationCase {"SteelBlue", "#336699", "51, 102, 153", "210, 67, 60", "210, 50, 40",
                      "67, 33, 0, 40", "42, 0, -33"},
        NotationCase {"Black", "#000000", "0, 0, 0", "0, 0, 0", "0, 0, 0", "0, 0, 0, 100",
                      "0, 0, 0"},
        NotationCase {"White", "ffffff", "255, 255, 255", "0, 0, 100", "0, 0, 100", "0, 0, 0, 0",
                      "100, 0, 0"},
        NotationCase {"Grey", "#808080", "128, 128, 128", "0, 0, 50", "0, 0, 50", "0, 0, 0, 50",
                      "54, 0, 0"},
        NotationCase {"HueJustBelowATurn", "#FF0001", "255, 0, 1", "360, 100, 100",
                      "360, 100, 50", "0, 100, 100, 0", "53, 80, 67"}),
    [](const testing::TestParamInfo<NotationCase> &info) { return std::string(info.param.label); });

TEST(ColorDisplayMode, UnreadableTextComesBackUnchangedInEveryMode)
{
    for (ColorDisplayMode mode : ColorDisplayModes::allCases()) {
        EXPECT_EQ(ColorDisplayModes::format(mode, QStringLiteral("#abc")), QStringLiteral("#abc"));
        EXPECT_EQ(ColorDisplayModes::format(mode, QStringLiteral("teal")), QStringLiteral("teal"));
    }
    EXPECT_EQ(ColorDisplayModes::format(ColorDisplayMode::hex, QStringLiteral("1e90ff")),
              QStringLiteral("1e90ff"));
}

TEST(ColorDisplayMode, NameModeNamesFromTheListOrGivesTheTextBack)
{
    const auto list = NamedColorList::fromJson(
        R"([{"hex":"#000000","name":"Night"},{"hex":"#FFFFFF","name":"Snow"}])");
    EXPECT_EQ(ColorDisplayModes::format(ColorDisplayMode::name, QStringLiteral("#101010"), *list),
              QStringLiteral("Night"));
    EXPECT_EQ(ColorDisplayModes::format(ColorDisplayMode::name, QStringLiteral("#1E90FF"),
                                        NamedColorList()),
              QStringLiteral("#1E90FF"));
}

TEST(ColorDisplayMode, RawValuesAreExactAndCaseSensitive)
{
    QStringList raw;
    for (ColorDisplayMode mode : ColorDisplayModes::allCases())
        raw.append(ColorDisplayModes::rawValue(mode));
    EXPECT_EQ(raw, (QStringList {"HEX", "RGB", "HSB", "HSL", "CMYK", "LAB", "Name"}));
    EXPECT_EQ(ColorDisplayModes::fromRawValue(QStringLiteral("CMYK")), ColorDisplayMode::cmyk);
    EXPECT_EQ(ColorDisplayModes::fromRawValue(QStringLiteral("name")), std::nullopt);
    EXPECT_EQ(ColorDisplayModes::fromRawValue(QStringLiteral("hex")), std::nullopt);
}

} // namespace
