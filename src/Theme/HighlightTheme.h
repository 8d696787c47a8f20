#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QString>

// What the tree-sitter text view colours with: a colour and, for some captures, a font per
// capture name. Captures without a font use the view's own.
struct HighlightTheme
{
    QHash<QString, QColor> colors;
    QHash<QString, QFont> fonts;
};
