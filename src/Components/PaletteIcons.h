#pragma once

#include <QPalette>
#include <QString>

class QAbstractButton;
class QAction;
class QTabWidget;
class QWidget;

// Icons drawn in a colour of a widget's palette that stay in step with it: each is drawn now and
// again whenever that widget's palette changes (a theme or appearance switch), so no view keeps
// the old theme's glyphs until a restart. Names are the design's icon names (shellIcon()).
namespace PaletteIcons {

// ACTION shows NAME in ROLE of SOURCE's palette (the toolbar or view that shows the action).
void follow(QAction *action, const QString &name, QWidget *source,
            QPalette::ColorRole role = QPalette::WindowText);
// BUTTON shows NAME in ROLE of its own palette.
void follow(QAbstractButton *button, const QString &name,
            QPalette::ColorRole role = QPalette::ButtonText);
// Tab INDEX of TABS shows NAME in ROLE of the tab widget's palette.
void followTab(QTabWidget *tabs, int index, const QString &name,
               QPalette::ColorRole role = QPalette::WindowText);

} // namespace PaletteIcons
