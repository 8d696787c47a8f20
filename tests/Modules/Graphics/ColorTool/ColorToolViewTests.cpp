#include "App/StatusBarController.h"
#include "Extensions/NotificationNames.h"
#include "Modules/Graphics/ColorTool/ColorToolView.h"
#include "Modules/Graphics/ColorPalettes/ColorPalettesView.h"
#include "Modules/Graphics/ColorTool/PaletteToolView.h"
#include "Modules/Graphics/ColorTools/ColorToolState.h"
#include "Modules/Graphics/ColorTools/ColorPickerManager.h"
#include "Modules/Graphics/ColorTools/ColorRamps.h"
#include "Modules/Graphics/ColorTools/ColorSwatchStrip.h"
#include "Modules/Graphics/ColorTools/DisclosureSection.h"
#include "Navigation/AppEnvironment.h"
#include "Navigation/ToolViewRegistry.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using Value = ColorInspectorViewModel::Value;
using Section = ColorInspectorViewModel::Section;

namespace {

class ColorInspectorViewTest : public testing::Test
{
protected:
    ColorPickerManager picker;
    AppEnvironment environment;
    std::unique_ptr<QWidget> widget;
    ColorInspectorView *view = nullptr;

    void SetUp() override
    {
        environment.colorPickerManager = &picker;
        ToolViewArguments arguments;
        arguments.environment = &environment;
        widget.reset(ToolViewRegistry::makeView(Module::colorInspector, arguments, nullptr));
        view = qobject_cast<ColorInspectorView *>(widget.get());
        ASSERT_NE(view, nullptr);
        view->resize(900, 800);
        view->show();
        QApplication::processEvents();
    }
};

TEST_F(ColorInspectorViewTest, ShowsTheColourItsNameAndEveryNotation)
{
    ColorInspectorState::shared().setSelectedColor({1, 0.5, 0});
    EXPECT_EQ(view->valueLabel(Value::hex)->text(), QStringLiteral("#FF8000"));
    EXPECT_EQ(view->valueLabel(Value::hsl)->text(), QStringLiteral("30, 100%, 50%"));
    EXPECT_EQ(view->valueLabel(Value::rgb)->text(), QStringLiteral("255, 128, 0"));
    EXPECT_EQ(view->valueLabel(Value::normalized)->text(), QStringLiteral("1.00, 0.50, 0.00"));
    EXPECT_FALSE(view->nameLabel()->text().isEmpty());
    EXPECT_EQ(view->copyButton(Value::rgb)->toolTip(), QStringLiteral("Copy RGB"));
    view->copyButton(Value::hex)->click();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("#FF8000"));
    EXPECT_EQ(view->shadesStrip()->colors().size(), 26u);
    EXPECT_EQ(view->tonesStrip()->colors().size(), 13u);
    EXPECT_EQ(view->harmonyStrips().size(), 6);
}

TEST_F(ColorInspectorViewTest, AClickOnAShadeMakesItTheCurrentColourAndTheHistoryShows)
{
    ColorInspectorState::shared().setSelectedColor({0, 0, 1});
    ColorInspectorState::shared().setSelectedColor({1, 0, 0});
    ColorSwatchStrip *shades = view->shadesStrip();
    const QRect first = shades->swatchRect(0);
    QTest::mouseClick(shades, Qt::LeftButton, {}, first.center());
    EXPECT_EQ(ColorExtensions::hexString(ColorInspectorState::shared().selectedColor()),
              ColorExtensions::hexString(ColorRamps::shades({1, 0, 0}).front()));
    EXPECT_TRUE(view->section(Section::history)->isVisibleTo(view));
    EXPECT_FALSE(view->historyStrip()->colors().empty());
}

TEST_F(ColorInspectorViewTest, ClosingASectionClosesItForEveryWindow)
{
    ColorInspectorView other(&environment);
    view->section(Section::tones)->titleButton()->click();
    EXPECT_FALSE(view->section(Section::tones)->isExpanded());
    EXPECT_FALSE(other.section(Section::tones)->isExpanded());
    EXPECT_FALSE(UserDefaults::standard().boolValue(QStringLiteral("colorInspector.tonesExpanded"), true));
    other.section(Section::tones)->titleButton()->click();
    EXPECT_TRUE(view->section(Section::tones)->isExpanded());
}

TEST_F(ColorInspectorViewTest, AColourPickedFromTheStatusItemReachesTheInspector)
{
    StatusBarController controller(&picker);
    controller.colorPicked(QColor(0x12, 0x34, 0x56));
    EXPECT_TRUE(testing_support::waitUntil(
        [&] { return view->valueLabel(Value::hex)->text() == QStringLiteral("#123456"); }, 3000));
}

TEST(PaletteInspectorView, DroppedHexTextJoinsTheActivePalette)
{
    ColorInspectorState &state = ColorInspectorState::shared();
    std::unique_ptr<QWidget> widget(
        ToolViewRegistry::makeInspector(Module::colorInspector, ToolViewArguments {}, nullptr));
    auto *panel = qobject_cast<PaletteInspectorView *>(widget.get());
    ASSERT_NE(panel, nullptr);
    panel->resize(320, 600);
    panel->show();
    QApplication::processEvents();
    ASSERT_TRUE(panel->model()->selectedPalette());
    EXPECT_FALSE(panel->createButton()->isVisible());
    const qsizetype before = panel->model()->selectedPalette()->colors.size();

    QMimeData mime;
    mime.setText(QStringLiteral(" 3366cc\n"));
    const QPointF at(20, 20);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(panel, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(panel, &drop);
    const ColorPalette *palette = panel->model()->selectedPalette();
    ASSERT_EQ(palette->colors.size(), before + 1);
    EXPECT_EQ(palette->colors.last().hex, QStringLiteral("#3366CC"));
    EXPECT_EQ(panel->grid()->cellIndexes().size(), before + 1);

    // A click on a cell shows its colour in the inspector.
    QTest::mouseClick(panel->grid(), Qt::LeftButton, {}, panel->grid()->cellRect(0).center());
    EXPECT_EQ(ColorExtensions::hexString(state.selectedColor()), palette->colors.first().hex);
}

TEST(PaletteInspectorView, ThePalettesScreenAndThePaneEditOneList)
{
    std::unique_ptr<QWidget> paneWidget(
        ToolViewRegistry::makeInspector(Module::colorInspector, ToolViewArguments {}, nullptr));
    std::unique_ptr<QWidget> screenWidget(
        ToolViewRegistry::makeView(Module::colorPalettes, ToolViewArguments {}, nullptr));
    auto *pane = qobject_cast<PaletteInspectorView *>(paneWidget.get());
    auto *screen = qobject_cast<ColorPalettesView *>(screenWidget.get());
    ASSERT_TRUE(pane && screen);
    pane->show();
    screen->show();
    QApplication::processEvents();
    screen->viewModel()->addPalette(QStringLiteral("Shared"));
    const QUuid id = screen->viewModel()->storage().palettes().first().id;
    pane->model()->selectPalette(id);
    ASSERT_TRUE(pane->model()->selectedPalette());
    EXPECT_EQ(pane->model()->selectedPalette()->name, QStringLiteral("Shared"));
    pane->model()->addColorFromDrop(QStringLiteral("#ABCDEF"));
    const ColorPalette *seen = screen->viewModel()->storage().palette(id);
    ASSERT_TRUE(seen);
    ASSERT_EQ(seen->colors.size(), 1);
    EXPECT_EQ(seen->colors.first().hex, QStringLiteral("#ABCDEF"));
    screen->viewModel()->storage().deletePalette(id);
}

} // namespace
