#include "Modules/Graphics/ColorTools/PaletteFiles.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <cstring>

using PaletteFiles::parseASE;
using PaletteFiles::parseGPL;

namespace {

ColorPalette paletteOf(const QString &name, QList<PaletteColor> colors)
{
    ColorPalette palette;
    palette.name = name;
    palette.colors = std::move(colors);
    return palette;
}

TEST(GimpPaletteReader, EmptyOrCommentOnlyTextIsAnEmptyPaletteOfTheFallbackName)
{
    for (const char *text : {"", "# only\n  # comments\n", "GIMP Palette\r\n\r\n"}) {
        const auto palette = parseGPL(QString::fromUtf8(text), QStringLiteral("Summer"));
        ASSERT_TRUE(palette);
        EXPECT_EQ(palette->name, QStringLiteral("Summer"));
        EXPECT_TRUE(palette->colors.isEmpty());
    }
}

TEST(GimpPaletteReader, NameLinesInAnyCaseAndTheLastOneWins)
{
    EXPECT_EQ(parseGPL(QStringLiteral("NAME:   Sunset  \n"), QStringLiteral("F"))->name,
              QStringLiteral("Sunset"));
    EXPECT_EQ(parseGPL(QStringLiteral("Name:\n"), QStringLiteral("F"))->name, QStringLiteral("F"));
    EXPECT_EQ(parseGPL(QStringLiteral("Name: A\nName: B\nName:\n"), QStringLiteral("F"))->name,
              QStringLiteral("B"));
}

TEST(GimpPaletteReader, ColourLinesTheirNamesAndWhatIsSkipped)
{
    const QString text = QStringLiteral("gimp PALETTE\r\n"
                                        "Columns: 16\r\n"
                                        "255 128 0\r\n"
                                        "255\t128   0   Deep    Orange   \r\n"
                                        "+12 0 0 Plus\n"
                                        "256 0 0 TooBig\n"
                                        "-1 0 0 Negative\n"
                                        "1.5 0 0 Fraction\n"
                                        "10 20\n"
                                        "   # 1 2 3 comment\n"
                                        "\u00a0 7 64 200 \u00a0Wide\u2028"
                                        "99999999999999999999 0 0 Huge\n");
    const auto palette = parseGPL(text, QStringLiteral("F"));
    ASSERT_EQ(palette->colors.size(), 4);
    EXPECT_EQ(palette->colors[0].hex, QStringLiteral("#FF8000"));
    EXPECT_EQ(palette->colors[0].name, PaletteColor::generatedName(QStringLiteral("#FF8000")));
    EXPECT_EQ(palette->colors[1].name, QStringLiteral("Deep Orange"));
    EXPECT_EQ(palette->colors[2].hex, QStringLiteral("#0C0000"));
    EXPECT_EQ(palette->colors[3].hex, QStringLiteral("#0740C8"));
    EXPECT_EQ(palette->colors[3].name, QStringLiteral("Wide"));
}

TEST(GimpPaletteWriter, WritesTheHeaderAndAlignedColumnsByteForByte)
{
    const ColorPalette palette = paletteOf(
        QStringLiteral("Warm"), {{QStringLiteral("#FF8000"), QStringLiteral("Orange")},
                                 {QStringLiteral("#0740c8"), QStringLiteral("")},
                                 {QStringLiteral("#12345"), QStringLiteral("Short")}});
    EXPECT_EQ(PaletteFiles::gplContents(palette),
              QStringLiteral("GIMP Palette\nName: Warm\nColumns: 5\n#\n"
                             "255 128   0\tOrange\n"
                             "  7  64 200\t\n"));
    const ColorPalette unnamed = paletteOf(QString(), {{QStringLiteral("#000000"), std::nullopt}});
    EXPECT_TRUE(PaletteFiles::gplContents(unnamed).endsWith(
        QStringLiteral("  0   0   0\t") + PaletteColor::generatedName(QStringLiteral("#000000"))
        + u'\n'));
}

TEST(GimpPaletteFiles, EveryByteValueSurvivesARoundTrip)
{
    ColorPalette palette = paletteOf(QStringLiteral("All  bytes"), {});
    for (int v = 0; v < 256; ++v)
        palette.colors.append({QString::asprintf("#%02X%02X%02X", v, 255 - v, v / 2),
                               QStringLiteral("  Shade   %1 ").arg(v)});
    const auto back = parseGPL(PaletteFiles::gplContents(palette), QStringLiteral("F"));
    ASSERT_EQ(back->colors.size(), 256);
    EXPECT_EQ(back->name, QStringLiteral("All  bytes"));
    for (int v = 0; v < 256; ++v) {
        EXPECT_EQ(back->colors[v].hex, palette.colors[v].hex);
        EXPECT_EQ(back->colors[v].name, QStringLiteral("Shade %1").arg(v));
    }
}

// Builds ASE bytes by hand, so the reader is checked against the layout, not the writer.
class AseBytes
{
public:
    AseBytes &ascii(const char *text)
    {
        data.append(text);
        return *this;
    }
    AseBytes &u16(quint16 v)
    {
        char b[2];
        qToBigEndian(v, b);
        data.append(b, 2);
        return *this;
    }
    AseBytes &u32(quint32 v)
    {
        char b[4];
        qToBigEndian(v, b);
        data.append(b, 4);
        return *this;
    }
    AseBytes &f32(float v)
    {
        quint32 bits;
        std::memcpy(&bits, &v, 4);
        return u32(bits);
    }
    AseBytes &header(quint32 blocks) { return ascii("ASEF").u16(1).u16(0).u32(blocks); }
    AseBytes &name(const QString &text, int extraZeros = 1)
    {
        u16(quint16(text.size() + extraZeros));
        for (QChar c : text)
            u16(c.unicode());
        for (int i = 0; i < extraZeros; ++i)
            u16(0);
        return *this;
    }
    // A colour block of MODEL with VALUES; LENGTH overrides the declared length.
    AseBytes &color(const QString &label, const char *model, std::initializer_list<float> values,
                    std::optional<quint32> length = std::nullopt)
    {
        AseBytes content;
        content.name(label);
        content.data.append(model, 4);
        for (float v : values)
            content.f32(v);
        content.u16(0);
        u16(0x0001).u32(length.value_or(quint32(content.data.size())));
        data.append(content.data);
        return *this;
    }
    AseBytes &group(const QString &label)
    {
        AseBytes content;
        content.name(label);
        u16(0xC001).u32(quint32(content.data.size()));
        data.append(content.data);
        return *this;
    }
    QByteArray data;
};

TEST(AdobeSwatchReader, RefusesWhatIsNotASwatchFileOrHoldsNoRGB)
{
    EXPECT_FALSE(parseASE(QByteArray("ASE"), QStringLiteral("F")));
    EXPECT_FALSE(parseASE(AseBytes().header(0).data, QStringLiteral("F")));
    EXPECT_FALSE(parseASE(AseBytes().ascii("asef").u16(1).u16(0).u32(0).data, QStringLiteral("F")));
    EXPECT_FALSE(parseASE(AseBytes().ascii("ASEF").u16(1).data, QStringLiteral("F")));
    EXPECT_FALSE(parseASE(AseBytes().header(1).color("C", "CMYK", {0, 0, 0, 1}).data,
                          QStringLiteral("F")));
}

TEST(AdobeSwatchReader, KeepsRGBEntriesInOrderAndReadsPastTheOthers)
{
    const QByteArray bytes = AseBytes()
                                 .header(6)
                                 .group(QString())
                                 .group(QStringLiteral("Brand"))
                                 .color(QStringLiteral("One"), "rgb ", {0.5f, 1.5f, -0.2f})
                                 .color(QStringLiteral("Lab"), "LAB ", {50, 0, 0})
                                 .color(QStringLiteral("Zero"), "RGB\0", {0, 0, 0})
                                 .color(QString(), "RGB ", {0.2f, 0.2f, 0.2f})
                                 .group(QStringLiteral("Spring"))
                                 .data;
    const auto palette = parseASE(bytes, QStringLiteral("F"));
    ASSERT_TRUE(palette);
    EXPECT_EQ(palette->name, QStringLiteral("Brand"));
    ASSERT_EQ(palette->colors.size(), 2);
    EXPECT_EQ(palette->colors[0].hex, QStringLiteral("#80FF00"));
    EXPECT_EQ(palette->colors[0].name, QStringLiteral("One"));
    EXPECT_EQ(palette->colors[1].hex, QStringLiteral("#333333"));
    EXPECT_EQ(palette->colors[1].name, PaletteColor::generatedName(QStringLiteral("#333333")));
}

TEST(AdobeSwatchReader, BlockCountsAndLengthsThatLieAreHarmless)
{
    const QByteArray two = AseBytes()
                               .header(9)
                               .color(QStringLiteral("A"), "RGB ", {1, 0, 0})
                               .color(QStringLiteral("B"), "RGB ", {0, 1, 0})
                               .data;
    EXPECT_EQ(parseASE(two, QStringLiteral("F"))->colors.size(), 2);
    QByteArray counted = two;
    qToBigEndian<quint32>(1, counted.data() + 8);
    EXPECT_EQ(parseASE(counted, QStringLiteral("F"))->colors.size(), 1);

    // Declared too short: the entry is still read, and the next block is sought at its end.
    const QByteArray shortBlock = AseBytes()
                                      .header(2)
                                      .color(QStringLiteral("A"), "RGB ", {1, 0, 0}, 0)
                                      .data;
    EXPECT_EQ(parseASE(shortBlock, QStringLiteral("F"))->colors.size(), 1);
    // Declared past the end of the data: reading stops there.
    const QByteArray beyond = AseBytes()
                                  .header(2)
                                  .color(QStringLiteral("A"), "RGB ", {1, 0, 0})
                                  .color(QStringLiteral("B"), "RGB ", {0, 1, 0}, 4000)
                                  .data;
    EXPECT_EQ(parseASE(beyond, QStringLiteral("F"))->colors.size(), 1);
}

TEST(AdobeSwatchReader, TrailingZeroUnitsAndOddFloatsAreHandled)
{
    AseBytes bytes;
    bytes.header(3);
    AseBytes content;
    content.name(QStringLiteral("Pad"), 3).ascii("RGB ").f32(NAN).f32(INFINITY).f32(-INFINITY).u16(0);
    bytes.u16(1).u32(quint32(content.data.size()));
    bytes.data.append(content.data);
    AseBytes zeros;
    zeros.u16(2).u16(0).u16(0).ascii("RGB ").f32(0).f32(0).f32(1).u16(0);
    bytes.u16(1).u32(quint32(zeros.data.size()));
    bytes.data.append(zeros.data);
    const auto palette = parseASE(bytes.data, QStringLiteral("F"));
    ASSERT_EQ(palette->colors.size(), 2);
    EXPECT_EQ(palette->colors[0].name, QStringLiteral("Pad"));
    EXPECT_EQ(palette->colors[0].hex, QStringLiteral("#00FF00"));
    EXPECT_EQ(palette->colors[1].name, PaletteColor::generatedName(QStringLiteral("#0000FF")));
}

TEST(AdobeSwatchWriter, WritesOneRGBEntryPerReadableColourByteForByte)
{
    const ColorPalette palette =
        paletteOf(QStringLiteral("Warm"), {{QStringLiteral("#FF8000"), QStringLiteral("A")},
                                           {QStringLiteral("nope"), QStringLiteral("B")}});
    const QByteArray expected = AseBytes()
                                    .header(1)
                                    .u16(0x0001)
                                    .u32(24)
                                    .u16(2)
                                    .u16(0x41)
                                    .u16(0)
                                    .ascii("RGB ")
                                    .f32(1.0f)
                                    .f32(float(128 / 255.0))
                                    .f32(0.0f)
                                    .u16(0)
                                    .data;
    EXPECT_EQ(PaletteFiles::aseContents(palette).toHex(), expected.toHex());
    EXPECT_EQ(PaletteFiles::aseContents(paletteOf(QStringLiteral("X"),
                                                  {{QStringLiteral("#12"), std::nullopt}})),
              AseBytes().header(0).data);
}

TEST(AdobeSwatchFiles, EveryByteValueAndNameSurvivesARoundTrip)
{
    ColorPalette palette = paletteOf(QStringLiteral("Warm"), {});
    for (int v = 0; v < 256; ++v)
        palette.colors.append({QString::asprintf("#%02X%02X%02X", v, 255 - v, (v * 7) % 256),
                               v == 3 ? QString() : QStringLiteral("Shade %1 \U0001F3A8").arg(v)});
    const auto back = parseASE(PaletteFiles::aseContents(palette), QStringLiteral("Warm"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, QStringLiteral("Warm"));
    ASSERT_EQ(back->colors.size(), 256);
    for (int v = 0; v < 256; ++v) {
        EXPECT_EQ(back->colors[v].hex, palette.colors[v].hex);
        if (v != 3) {
            EXPECT_EQ(back->colors[v].name, palette.colors[v].name);
        }
    }
    EXPECT_EQ(back->colors[3].name, PaletteColor::generatedName(palette.colors[3].hex));
}

} // namespace
