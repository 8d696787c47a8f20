#include "Modules/Graphics/ColorPalettes/ColorPalettesView.h"
#include "Modules/Graphics/ColorPalettes/PaletteSectionView.h"
#include "Modules/Graphics/ColorTools/PaletteFiles.h"
#include "Platform/UserDefaults.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using FileFormat = ColorPalettesViewModel::FileFormat;

namespace {

class ColorPalettesViewTest : public testing::Test
{
protected:
    QTemporaryDir dir;
    UserDefaults defaults {dir.filePath(QStringLiteral("defaults.json"))};
    PaletteStorage storage {defaults};
    std::unique_ptr<ColorPalettesView> view;
    QStringList errors;

    void SetUp() override
    {
        UserDefaults::standard().remove(ColorPalettesViewModel::displayModeKey);
        view = std::make_unique<ColorPalettesView>(storage);
        view->reportError = [this](QWidget *, const QString &message) { errors.append(message); };
        view->resize(900, 700);
        view->show();
        QApplication::processEvents();
    }
    void settle()
    {
        QApplication::processEvents();
        QApplication::processEvents();
    }
    QAction *action(QMenu *menu, const QString &text)
    {
        for (QAction *a : menu->actions()) {
            if (a->text() == text)
                return a;
            if (a->menu())
                if (QAction *inner = action(a->menu(), text))
                    return inner;
        }
        return nullptr;
    }
};

TEST_F(ColorPalettesViewTest, SeedsOnFirstShowAndListsEveryPalette)
{
    settle();
    ASSERT_EQ(view->sections().size(), 4);
    EXPECT_EQ(view->sections().first()->nameLabel()->text(), QStringLiteral("Monochrome"));
    EXPECT_EQ(view->sections().first()->grid()->colorCount(), 5);
    for (const PaletteSectionView *section : view->sections())
        storage.deletePalette(section->paletteId());
    settle();
    EXPECT_TRUE(view->showsEmptyMessage());
}

TEST_F(ColorPalettesViewTest, TheFormatPickerChangesEveryTilesText)
{
    settle();
    PaletteSwatchGrid *grid = view->sections().first()->grid();
    EXPECT_EQ(grid->displayText(0), QStringLiteral("#111111"));
    view->formatPicker()->setCurrentIndex(1);
    Q_EMIT view->formatPicker()->activated(1);
    settle();
    EXPECT_EQ(grid->displayText(0), QStringLiteral("17, 17, 17"));
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->tileRect(0).center());
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("17, 17, 17"));
    QMenu *menu = grid->buildMenu(0, view.get());
    EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("Copy RGB"));
    delete menu;
    // The tile after the last colour is the add tile.
    EXPECT_EQ(grid->tileAt(grid->tileRect(5).center()), 5);
    EXPECT_EQ(grid->tileAt(grid->tileRect(0).bottomRight() + QPoint(4, 0)), std::nullopt);
}

TEST_F(ColorPalettesViewTest, ThePaletteMenuCopiesCodeAndDeletes)
{
    settle();
    PaletteSectionView *section = view->sections().first();
    QMenu *menu = section->paletteMenu();
    action(menu, QStringLiteral("Copy as CSS"))->trigger();
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith(QStringLiteral("--ink: #111111;")));
    action(menu, QStringLiteral("Copy as Figma/Sketch"))->trigger();
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith(QStringLiteral("\"Ink\",\"#111111\"")));
    action(menu, QStringLiteral("Delete"))->trigger();
    settle();
    EXPECT_EQ(view->sections().size(), 3);
}

TEST_F(ColorPalettesViewTest, ImportAndExportGoThroughTheFilePrompts)
{
    settle();
    const QString gpl = dir.filePath(QStringLiteral("Summer.gpl"));
    const QString ase = dir.filePath(QStringLiteral("Warm.ase"));
    QString proposed;
    PaletteFilePrompts prompts;
    prompts.openPath = [&](QWidget *, FileFormat format) {
        return format == FileFormat::gpl ? gpl : dir.filePath(QStringLiteral("missing.ase"));
    };
    prompts.savePath = [&](QWidget *, FileFormat, const QString &name) {
        proposed = name;
        return ase;
    };
    view->setFilePrompts(prompts);
    QFile file(gpl);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("GIMP Palette\n0 128 255 Sky\n");
    file.close();
    view->importPalette(FileFormat::gpl);
    settle();
    ASSERT_EQ(view->sections().first()->nameLabel()->text(), QStringLiteral("Summer"));

    view->sections().first()->exportPalette(FileFormat::ase);
    EXPECT_EQ(proposed, QStringLiteral("Summer.ase"));
    QFile written(ase);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), PaletteFiles::aseContents(storage.palettes().first()));

    view->importPalette(FileFormat::ase);
    EXPECT_EQ(errors.size(), 1);
}

TEST_F(ColorPalettesViewTest, AddColorAppendsWhiteForTheColourPanel)
{
    settle();
    PaletteSectionView *section = view->sections().first();
    const QUuid id = section->paletteId();
    QTest::mouseClick(section->grid(), Qt::LeftButton, {}, section->grid()->tileRect(5).center());
    settle();
    const ColorPalette *palette = storage.palette(id);
    ASSERT_EQ(palette->colors.size(), 6);
    EXPECT_EQ(palette->colors.last().hex, QStringLiteral("#FFFFFF"));
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->inherits("QColorDialog"))
            w->close();
}

} // namespace
