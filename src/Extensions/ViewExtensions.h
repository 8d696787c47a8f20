#pragma once

#include <QColor>
#include <QString>

class QFrame;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace ViewExtensions {

// Draws WIDGET's text (labels, buttons, fields) in COLOR, through its palette: far cheaper than
// a style sheet, which would give the widget a style of its own.
void setForegroundColor(QWidget *widget, const QColor &color);

// A one-point horizontal rule in the palette's mid colour, between a tool's inputs and results.
[[nodiscard]] QFrame *horizontalDivider(QWidget *parent);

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
