#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

#include <functional>

class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace ViewExtensions {

// Draws WIDGET's text (labels, buttons, fields) in COLOR, through its palette: far cheaper than
// a style sheet, which would give the widget a style of its own. The colour stays as given: for
// one that comes from the palette, use the form below.
void setForegroundColor(QWidget *widget, const QColor &color);
// Draws WIDGET's text (a label's, a line's) in the colour COLOROF makes from the palette WIDGET
// inherits, now and after every theme or appearance switch.
void setTextColor(QWidget *widget, std::function<QColor(const QPalette &)> colorOf);

// Sets the roles DERIVE writes into WIDGET's own palette from the palette it inherits (its
// parent's, or the application's), now and again whenever that palette changes, so a colour
// made from the palette never keeps the last theme's value. Only the roles DERIVE sets become
// WIDGET's own; every other role keeps following the parent.
void derivePalette(QWidget *widget,
                   std::function<void(QPalette &own, const QPalette &inherited)> derive);

// Gives WIDGET the style sheet SHEET and keeps its palette its parent's (with what DERIVE changes
// in it), now and after every theme switch. Qt leaves a widget with a style sheet of its own out of
// the palette's propagation, so its text would keep the last theme's colours, and it reads the
// sheet's palette(...) colours only when the sheet is applied, so the sheet is applied again.
void setFollowingStyleSheet(QWidget *widget, const QString &sheet, std::function<void(QPalette &)> derive = {});

// WIDGET and its children paint their background in the text background colour (Base), as a
// content area does, following switches.
void useContentBackground(QWidget *widget);

// A tool's row of controls, at most 600 wide and centred in a band with 20-point margins, added
// to COLUMN; the controls go into the returned layout (8 apart), whose widget is their parent.
[[nodiscard]] QHBoxLayout *centeredControlsRow(QVBoxLayout *column, QWidget *parent);
// The text field that leads such a row: a title-sized font, at least 240 by 36.
[[nodiscard]] QLineEdit *titleField(const QString &objectName, const QString &placeholder, QWidget *parent);

// A one-point vertical rule in the palette's mid colour, HEIGHT tall (or as tall as its row).
[[nodiscard]] QFrame *verticalDivider(QWidget *parent, int height = -1);
// A one-point horizontal rule in the palette's mid colour, between a tool's inputs and results.
[[nodiscard]] QFrame *horizontalDivider(QWidget *parent);

// A borderless button that reads as a link: its title in the palette's link colour, following
// theme switches, with a pointing hand. ALIGNLEFT puts the title at its left edge.
[[nodiscard]] QPushButton *linkButton(const QString &title, QWidget *parent, bool alignLeft = false);

// A label that shows TEXT as plain text, never as rich text (values from files and networks).
[[nodiscard]] QLabel *plainLabel(const QString &text, QWidget *parent);
// The semibold title above a form section; the first section has no space above it.
[[nodiscard]] QLabel *sectionHeader(const QString &title, bool isFirst, QWidget *parent);

// A tool's page: VIEW's margin-less column, whose first row is a toolbar holding one expanding
// row for the tool's items.
struct ToolPage
{
    QVBoxLayout *root = nullptr;
    QWidget *bar = nullptr;
    QHBoxLayout *items = nullptr;
};
[[nodiscard]] ToolPage makeToolPage(QWidget *view);

} // namespace ViewExtensions
