#include "Modules/Graphics/ColorPalettes/ColorPalettesViewModel.h"
#include "Modules/Graphics/ColorTools/PaletteFiles.h"
#include "Platform/UserDefaults.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using FileFormat = ColorPalettesViewModel::FileFormat;

namespace {

class RecordingHost final : public ColorPalettesHost
{
public:
    void copyToClipboard(const QString &text) override { copied.append(text); }
    QStringList copied;
};

class ColorPalettesTest : public testing::Test
{
protected:
    QTemporaryDir dir;
    UserDefaults defaults {dir.path() + QStringLiteral("/defaults.json")};
    PaletteStorage storage {defaults};
    RecordingHost host;
    ColorPalettesViewModel model {storage, defaults, &host};

    QStringList names() const
    {
        QStringList list;
        for (const ColorPalette &p : storage.palettes())
            list.append(p.name);
        return list;
    }
    QStringList hexes(qsizetype palette = 0) const
    {
        QStringList list;
        for (const PaletteColor &c : storage.palettes()[palette].colors)
            list.append(c.hex);
        return list;
    }
    void addABC()
    {
        for (const char *name : {"C", "B", "A"})
            storage.addPalette(QLatin1String(name));
    }
    QString path(const char *name) const { return dir.filePath(QLatin1String(name)); }
};

struct PaletteDropCase
{
    const char *label;
    int dragged;
    int target;
    const char *order;
};

class PaletteDrops : public ColorPalettesTest, public testing::WithParamInterface<PaletteDropCase>
{ };

TEST_P(PaletteDrops, MoveTheDraggedPaletteToTheDropPlace)
{
    addABC();
    const PaletteDropCase &c = GetParam();
    const QString text = model.startPaletteDrag(storage.palettes()[c.dragged].id);
    EXPECT_TRUE(text.startsWith(QStringLiteral("palette:")));
    EXPECT_TRUE(model.validatePaletteDrop());
    model.paletteDropEntered(c.target);
    EXPECT_EQ(model.dropTargetIndex(), c.target);
    EXPECT_TRUE(model.performPaletteDrop(c.target));
    EXPECT_EQ(names().join(QString()), QLatin1String(c.order));
    EXPECT_EQ(model.draggingPaletteId(), std::nullopt);
    EXPECT_EQ(model.dropTargetIndex(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Moves, PaletteDrops,
                         testing::Values(PaletteDropCase {"FirstOntoLast", 0, 2, "BAC"},
                                         PaletteDropCase {"LastOntoFirst", 2, 0, "CAB"},
                                         PaletteDropCase {"FirstToTheEnd", 0, 3, "BCA"},
                                         PaletteDropCase {"OntoTheNextOne", 1, 2, "ABC"},
                                         PaletteDropCase {"OntoItself", 1, 1, "ABC"}),
                         [](const testing::TestParamInfo<PaletteDropCase> &info) {
                             return std::string(info.param.label);
                         });

TEST_F(ColorPalettesTest, DropsFromElsewhereAreRefusedAndEndedDragsClearTheirState)
{
    addABC();
    EXPECT_FALSE(model.validatePaletteDrop());
    EXPECT_FALSE(model.performPaletteDrop(0));
    model.startPaletteDrag(storage.palettes()[0].id);
    model.paletteDropEntered(2);
    model.paletteDropExited(1);
    EXPECT_EQ(model.dropTargetIndex(), 2);
    model.paletteDragEnded();
    EXPECT_EQ(model.draggingPaletteId(), std::nullopt);
    EXPECT_EQ(model.dropTargetIndex(), std::nullopt);
    model.startPaletteDrag(QUuid::createUuid());
    EXPECT_FALSE(model.performPaletteDrop(0));
    EXPECT_EQ(names().join(QString()), QStringLiteral("ABC"));
}

TEST_F(ColorPalettesTest, TheFormatIsStoredAndAnUnknownOneShowsHex)
{
    EXPECT_EQ(model.displayMode(), ColorDisplayMode::hex);
    model.setDisplayMode(ColorDisplayMode::cmyk);
    EXPECT_EQ(defaults.string(ColorPalettesViewModel::displayModeKey), QStringLiteral("CMYK"));
    defaults.setString(ColorPalettesViewModel::displayModeKey, QStringLiteral("cmyk"));
    EXPECT_EQ(model.displayMode(), ColorDisplayMode::hex);
}

TEST_F(ColorPalettesTest, TheNameModeShowsAndCopiesAColoursOwnName)
{
    storage.addPalette(QStringLiteral("P"));
    const QUuid id = storage.palettes()[0].id;
    storage.addColor(PaletteColor {QStringLiteral("#FF0000"), QStringLiteral("Alarm")}, id);
    storage.addColor(PaletteColor {QStringLiteral("#00FF00"), std::nullopt}, id);
    model.setDisplayMode(ColorDisplayMode::name);
    EXPECT_EQ(model.displayText(storage.palettes()[0].colors[0]), QStringLiteral("Alarm"));
    EXPECT_EQ(model.displayText(storage.palettes()[0].colors[1]),
              ColorDisplayModes::format(ColorDisplayMode::name, QStringLiteral("#00FF00")));
    model.copyColor(id, 0);
    model.copyColor(id, 1);
    model.copyColor(id, 2);
    EXPECT_EQ(host.copied, (QStringList {QStringLiteral("Alarm"),
                                         PaletteColor::generatedName(QStringLiteral("#00FF00"))}));
    model.setDisplayMode(ColorDisplayMode::rgb);
    model.copyColor(id, 0);
    EXPECT_EQ(host.copied.last(), QStringLiteral("255, 0, 0"));
    model.copyCode(id, ColorPalettesViewModel::CodeExport::array);
    EXPECT_EQ(host.copied.last(), QStringLiteral("[\"#ff0000\", \"#00ff00\"]"));
}

TEST_F(ColorPalettesTest, TheColourPanelEditsTheColourItWasOpenedForAfterOthersMove)
{
    storage.addPalette(QStringLiteral("P"));
    const QUuid id = storage.palettes()[0].id;
    for (const char *hex : {"#AA0000", "#BB0000", "#CC0000"})
        storage.addColor(QLatin1String(hex), id);
    const auto target = model.addColorForPanel(id);
    ASSERT_TRUE(target);
    EXPECT_EQ(hexes(), (QStringList {"#AA0000", "#BB0000", "#CC0000", "#FFFFFF"}));
    storage.removeColor(0, id);
    storage.moveColor(2, 0, id);
    model.applyPanelColor(*target, QColor(255, 128, 0));
    EXPECT_EQ(hexes(), (QStringList {"#FF8000", "#BB0000", "#CC0000"}));
    EXPECT_EQ(storage.palettes()[0].colors[0].name,
              PaletteColor::generatedName(QStringLiteral("#FF8000")));

    const auto edit = model.panelTarget(id, 2);
    ASSERT_TRUE(edit);
    storage.removeColor(2, id);
    model.applyPanelColor(*edit, QColor(0, 0, 0));
    EXPECT_EQ(hexes(), (QStringList {"#FF8000", "#BB0000"}));
    EXPECT_FALSE(model.addColorForPanel(QUuid::createUuid()));
    EXPECT_FALSE(model.panelTarget(id, 5));
}

TEST_F(ColorPalettesTest, ColourDragsInOnePaletteDoNotReachAnother)
{
    storage.addPalette(QStringLiteral("Other"));
    storage.addPalette(QStringLiteral("P"));
    const QUuid id = storage.palettes()[0].id;
    const QUuid other = storage.palettes()[1].id;
    for (const char *hex : {"#AA0000", "#BB0000", "#CC0000", "#DD0000"})
        storage.addColor(QLatin1String(hex), id);
    model.colorDrag(id).start(0);
    EXPECT_FALSE(model.colorDrag(other).validateDrop());
    EXPECT_TRUE(model.performColorDrop(id, 2));
    EXPECT_EQ(hexes(), (QStringList {"#BB0000", "#CC0000", "#AA0000", "#DD0000"}));
    model.colorDrag(id).start(3);
    EXPECT_TRUE(model.performColorDrop(id, 1));
    EXPECT_EQ(hexes(), (QStringList {"#BB0000", "#DD0000", "#CC0000", "#AA0000"}));
    model.colorDrag(id).start(1);
    model.colorDragEnded(id);
    EXPECT_FALSE(model.colorDrag(id).isDragging());
}

TEST_F(ColorPalettesTest, ImportsGimpAndAdobePalettesUnderTheFileName)
{
    QFile gpl(path("Summer.gpl"));
    ASSERT_TRUE(gpl.open(QIODevice::WriteOnly));
    gpl.write("GIMP Palette\n255 0 0 Red\n");
    gpl.close();
    EXPECT_EQ(model.importPalette(path("Summer.gpl"), FileFormat::gpl), std::nullopt);
    EXPECT_EQ(model.importPalette(path("Summer.gpl"), FileFormat::gpl), std::nullopt);
    ASSERT_EQ(names(), (QStringList {"Summer", "Summer"}));
    EXPECT_NE(storage.palettes()[0].id, storage.palettes()[1].id);

    QFile empty(path("Empty.gpl"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    EXPECT_EQ(model.importPalette(path("Empty.gpl"), FileFormat::gpl), std::nullopt);
    EXPECT_EQ(names().first(), QStringLiteral("Empty"));

    QFile latin(path("Latin.gpl"));
    ASSERT_TRUE(latin.open(QIODevice::WriteOnly));
    latin.write("Name: Caf\xe9\n");
    latin.close();
    EXPECT_TRUE(model.importPalette(path("Latin.gpl"), FileFormat::gpl).has_value());
    EXPECT_TRUE(model.importPalette(path("Missing.gpl"), FileFormat::gpl).has_value());
    EXPECT_TRUE(model.importPalette(path("Summer.gpl"), FileFormat::ase).has_value());
    EXPECT_EQ(storage.palettes().size(), 3);
}

TEST_F(ColorPalettesTest, ExportsWriteFilesThatImportBack)
{
    ColorPalette warm;
    warm.name = QStringLiteral("Warm");
    warm.colors = {{QStringLiteral("#FF8000"), QStringLiteral("Orange")},
                   {QStringLiteral("#0740C8"), std::nullopt}};
    storage.addPalette(warm);
    EXPECT_EQ(model.exportPalette(warm.id, path("Warm.ase"), FileFormat::ase), std::nullopt);
    EXPECT_EQ(model.exportPalette(warm.id, path("Warm.gpl"), FileFormat::gpl), std::nullopt);
    QFile gpl(path("Warm.gpl"));
    ASSERT_TRUE(gpl.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(gpl.readAll()), PaletteFiles::gplContents(warm));

    EXPECT_EQ(model.importPalette(path("Warm.ase"), FileFormat::ase), std::nullopt);
    EXPECT_EQ(storage.palettes()[0].name, QStringLiteral("Warm"));
    EXPECT_EQ(hexes(), (QStringList {"#FF8000", "#0740C8"}));
    EXPECT_EQ(storage.palettes()[0].colors[0].name, QStringLiteral("Orange"));

    // A write that cannot happen says why instead of passing for a save.
    EXPECT_TRUE(model.exportPalette(warm.id, path("gone/Warm.gpl"), FileFormat::gpl).has_value());
}

TEST_F(ColorPalettesTest, ShowingTheScreenSeedsOnce)
{
    model.screenDidAppear();
    EXPECT_EQ(names(), (QStringList {"Monochrome", "Forest Walk", "Ocean Breeze", "Warm Sunset"}));
    model.screenDidAppear();
    EXPECT_EQ(storage.palettes().size(), 4);
    model.addPalette(QStringLiteral("Top"));
    EXPECT_EQ(names().first(), QStringLiteral("Top"));
    EXPECT_TRUE(storage.palettes().first().colors.isEmpty());
}

} // namespace
