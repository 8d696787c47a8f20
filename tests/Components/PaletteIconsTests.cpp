// Icons that follow their widget's palette: drawn again in the new colours on a theme switch.
#include "Components/PaletteIcons.h"

#include <QAction>
#include <QImage>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The colour of the icon's most opaque pixel.
QColor inkOf(const QIcon &icon)
{
    const QImage image = icon.pixmap(QSize(32, 32), 1.0).toImage();
    QColor ink;
    int alpha = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() > alpha) {
                alpha = pixel.alpha();
                ink = pixel;
            }
        }
    }
    ink.setAlpha(255);
    return ink;
}

QPalette withText(const QColor &color)
{
    QPalette palette;
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    return palette;
}

} // namespace

TEST(PaletteIcons, ActionsButtonsAndTabsAreDrawnAgainWhenThePaletteChanges)
{
    QWidget window;
    window.setPalette(withText(QColor(20, 20, 20)));
    auto *toolbar = new QToolBar(&window);
    QAction *action = toolbar->addAction(QStringLiteral("Save"));
    PaletteIcons::follow(action, QStringLiteral("icons8-save"), toolbar);
    auto *button = new QToolButton(&window);
    PaletteIcons::follow(button, QStringLiteral("icons8-folder"), QPalette::WindowText);
    auto *tabs = new QTabWidget(&window);
    tabs->addTab(new QWidget, QStringLiteral("General"));
    PaletteIcons::followTab(tabs, 0, QStringLiteral("gearshape"));

    const auto inks = [&] {
        return std::vector<QColor> {inkOf(action->icon()), inkOf(button->icon()),
                                    inkOf(tabs->tabIcon(0))};
    };
    for (const QColor &ink : inks())
        EXPECT_LT(ink.lightness(), 60) << ink.name().toStdString();

    // A dark theme: light glyphs at once, without rebuilding anything.
    window.setPalette(withText(QColor(235, 235, 235)));
    for (const QColor &ink : inks())
        EXPECT_GT(ink.lightness(), 200) << ink.name().toStdString();

    // A follower whose target has gone is dropped quietly.
    delete action;
    window.setPalette(withText(QColor(20, 20, 20)));
    EXPECT_LT(inkOf(button->icon()).lightness(), 60);
}
