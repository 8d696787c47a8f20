#include "Modules/Graphics/ColorPalettes/PaletteCodeExport.h"

#include <gtest/gtest.h>

using namespace PaletteCodeExport;

namespace {

ColorPalette threeColours()
{
    ColorPalette palette;
    palette.name = QStringLiteral("Brand");
    palette.colors = {{QStringLiteral("#1E90FF"), QStringLiteral("Sky Blue")},
                      {QStringLiteral("#FF0000"), QStringLiteral("#Warning")},
                      {QStringLiteral("#FFFFFF"), QStringLiteral("2nd White")}};
    return palette;
}

TEST(PaletteCodeExport, WritesTheFiveFormsOfAPalette)
{
    const ColorPalette palette = threeColours();
    EXPECT_EQ(cssVariables(palette),
              QStringLiteral("--sky-blue: #1e90ff;\n--color-warning: #ff0000;\n--2nd-white: #ffffff;"));
    EXPECT_EQ(sassVariables(palette),
              QStringLiteral("$sky-blue: #1e90ff;\n$color-warning: #ff0000;\n$2nd-white: #ffffff;"));
    EXPECT_EQ(jsArray(palette), QStringLiteral("[\"#1e90ff\", \"#ff0000\", \"#ffffff\"]"));
    EXPECT_EQ(swiftUIConstants(palette),
              QStringLiteral("extension Color {\n"
                             "    static let skyBlue = Color(red: 0.118, green: 0.565, blue: 1.000)\n"
                             "    static let colorWarning = Color(red: 1.000, green: 0.000, blue: 0.000)\n"
                             "    static let color2ndWhite = Color(red: 1.000, green: 1.000, blue: 1.000)\n"
                             "}"));
    EXPECT_EQ(figmaSketchCSV(palette),
              QStringLiteral("\"Sky Blue\",\"#1e90ff\"\n\"#Warning\",\"#ff0000\"\n"
                             "\"2nd White\",\"#ffffff\""));
}

TEST(PaletteCodeExport, EmptyPalettesAndUnreadableColours)
{
    ColorPalette empty;
    EXPECT_EQ(cssVariables(empty), QString());
    EXPECT_EQ(sassVariables(empty), QString());
    EXPECT_EQ(figmaSketchCSV(empty), QString());
    EXPECT_EQ(jsArray(empty), QStringLiteral("[]"));
    EXPECT_EQ(swiftUIConstants(empty), QStringLiteral("extension Color {\n\n}"));

    ColorPalette odd;
    odd.colors = {{QStringLiteral(" ABC "), QStringLiteral("Short")}};
    EXPECT_EQ(cssVariables(odd), QStringLiteral("--short: #abc;"));
    EXPECT_EQ(swiftUIConstants(odd), QStringLiteral("extension Color {\n\n}"));
}

TEST(PaletteCodeExport, TheCsvDoublesQuotesInsideNames)
{
    ColorPalette palette;
    palette.colors = {{QStringLiteral("#000000"), QStringLiteral("The \"Dark\" One")}};
    EXPECT_EQ(figmaSketchCSV(palette), QStringLiteral("\"The \"\"Dark\"\" One\",\"#000000\""));
}

TEST(PaletteCodeExport, IdentifierRules)
{
    EXPECT_EQ(slugify(QStringLiteral("!!!")), QString());
    EXPECT_EQ(camelCase(QStringLiteral("!!!")), QStringLiteral("color"));
    EXPECT_EQ(slugify(QStringLiteral("  Über -- Grün ")), QStringLiteral("über-grün"));
    EXPECT_EQ(camelCase(QStringLiteral("über grün")), QStringLiteral("überGrün"));
    EXPECT_EQ(slugify(QStringLiteral("Ночь синяя")), QStringLiteral("ночь-синяя"));
    EXPECT_EQ(camelCase(QStringLiteral("3 blind mice")), QStringLiteral("color3BlindMice"));
    EXPECT_EQ(normalizedHex(QStringLiteral(" AbC123 ")), QStringLiteral("#abc123"));

    ColorPalette punctuation;
    punctuation.colors = {{QStringLiteral("#000000"), QStringLiteral("?!")}};
    EXPECT_EQ(cssVariables(punctuation), QStringLiteral("--: #000000;"));
    EXPECT_TRUE(swiftUIConstants(punctuation).contains(QStringLiteral("static let color = ")));
}

} // namespace
