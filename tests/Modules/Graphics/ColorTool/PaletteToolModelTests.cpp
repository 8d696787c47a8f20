#include "Modules/Graphics/ColorTool/PaletteToolModel.h"
#include "Modules/Graphics/ColorTools/ColorToolState.h"
#include "Platform/UserDefaults.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class PaletteInspectorTest : public testing::Test
{
protected:
    QTemporaryDir dir;
    UserDefaults defaults {dir.path() + QStringLiteral("/defaults.json")};
    PaletteStorage storage {defaults};
    ColorInspectorState state {&storage};
    PaletteInspectorModel model {state};

    QStringList hexes() const
    {
        QStringList list;
        if (const ColorPalette *palette = model.selectedPalette())
            for (const PaletteColor &c : palette->colors)
                list.append(c.hex);
        return list;
    }
    QUuid paletteWith(std::initializer_list<const char *> hexes)
    {
        ColorPalette palette;
        palette.name = QStringLiteral("P");
        for (const char *hex : hexes)
            palette.colors.append({QLatin1String(hex), std::nullopt});
        storage.addPalette(palette);
        return palette.id;
    }
};

TEST_F(PaletteInspectorTest, FirstAppearanceSeedsAndActivatesTheMonochromePalette)
{
    model.screenDidAppear();
    ASSERT_EQ(storage.palettes().size(), 4);
    ASSERT_TRUE(model.selectedPalette());
    EXPECT_EQ(model.selectedPalette()->name, QStringLiteral("Monochrome"));
    EXPECT_EQ(state.selectedPaletteId(), storage.palettes().first().id);
}

TEST_F(PaletteInspectorTest, ANewPaletteStartsWithTheCurrentColourAndBecomesActive)
{
    state.setSelectedColor({0.2, 0.4, 0.6});
    model.createPaletteWithSelectedColor(QStringLiteral("Brand"));
    ASSERT_TRUE(model.selectedPalette());
    EXPECT_EQ(model.selectedPalette()->name, QStringLiteral("Brand"));
    EXPECT_EQ(hexes(), QStringList {QStringLiteral("#336699")});
    EXPECT_EQ(model.selectedPalette()->colors[0].name,
              PaletteColor::generatedName(QStringLiteral("#336699")));
}

TEST_F(PaletteInspectorTest, DroppedTextBecomesAColourOnlyWhenItIsSixHexDigits)
{
    paletteWith({});
    EXPECT_EQ(PaletteInspectorModel::normalizeHex(QStringLiteral(" 3366cc\n")),
              QStringLiteral("#3366CC"));
    model.addColorFromDrop(QStringLiteral(" 3366cc\n"));
    for (const char *text : {"#abc", "red", "color:2", "##123456"})
        model.addColorFromDrop(QLatin1String(text));
    EXPECT_EQ(hexes(), QStringList {QStringLiteral("#3366CC")});

    model.drag().start(0);
    EXPECT_FALSE(model.canAcceptTextDrop());
    // A drag that ends away from every cell no longer blocks drops or dims its cell.
    model.drag().ended();
    EXPECT_TRUE(model.canAcceptTextDrop());
    EXPECT_EQ(model.drag().draggingIndex(), std::nullopt);
}

TEST_F(PaletteInspectorTest, ADropWithoutAnyPaletteIsIgnored)
{
    model.addColorFromDrop(QStringLiteral("#FFFFFF"));
    EXPECT_TRUE(storage.palettes().isEmpty());
}

TEST_F(PaletteInspectorTest, DraggingWithinTheGridMovesColours)
{
    paletteWith({"#AA0000", "#BB0000", "#CC0000", "#DD0000", "#EE0000"});
    EXPECT_EQ(model.drag().start(0), QStringLiteral("color:0"));
    model.drag().entered(3);
    EXPECT_EQ(model.drag().dropTargetIndex(), 3);
    model.drag().exited(2);
    EXPECT_EQ(model.drag().dropTargetIndex(), 3);
    EXPECT_TRUE(model.performCellDrop(3));
    EXPECT_EQ(hexes(), (QStringList {"#BB0000", "#CC0000", "#DD0000", "#AA0000", "#EE0000"}));

    model.drag().start(2);
    EXPECT_TRUE(model.performCellDrop(0));
    EXPECT_EQ(hexes(), (QStringList {"#DD0000", "#BB0000", "#CC0000", "#AA0000", "#EE0000"}));

    model.drag().start(1);
    model.drag().entered(1);
    EXPECT_EQ(model.drag().dropTargetIndex(), std::nullopt);
    EXPECT_FALSE(model.performCellDrop(1));
    EXPECT_EQ(model.drag().draggingIndex(), std::nullopt);
    EXPECT_FALSE(model.drag().validateDrop());
}

TEST_F(PaletteInspectorTest, ClickingSelectsAndRemovingTheLastColourKeepsThePaletteActive)
{
    const QUuid id = paletteWith({"#123456"});
    model.screenDidAppear();
    model.selectColor(0);
    EXPECT_EQ(ColorExtensions::hexString(state.selectedColor()), QStringLiteral("#123456"));
    model.selectColor(7);
    model.removeColor(0);
    ASSERT_TRUE(model.selectedPalette());
    EXPECT_EQ(model.selectedPalette()->id, id);
    EXPECT_TRUE(hexes().isEmpty());
}

TEST_F(PaletteInspectorTest, ADeletedActivePaletteGivesWayToTheFirst)
{
    const QUuid a = paletteWith({});
    const QUuid b = paletteWith({});
    model.selectPalette(a);
    storage.deletePalette(a);
    EXPECT_EQ(state.selectedPaletteId(), b);
    storage.deletePalette(b);
    EXPECT_TRUE(state.selectedPaletteId().isNull());
    EXPECT_EQ(model.selectedPalette(), nullptr);
    // A named palette that is gone is not replaced by the first one until the count changes.
    const QUuid c = paletteWith({});
    model.selectPalette(QUuid::createUuid());
    EXPECT_EQ(model.selectedPalette(), nullptr);
    Q_UNUSED(c);
}

} // namespace
