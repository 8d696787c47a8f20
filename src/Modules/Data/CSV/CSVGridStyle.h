#pragma once

#include <QColor>
#include <QPalette>
#include <QPixmap>
#include <QRect>

class QPainter;

// The grid's look, shared by its table, header and cell painting.
namespace CSVGridStyle {

inline constexpr int kRowHeight = 28;
inline constexpr int kRowActionWidth = 32;
inline constexpr int kAddColumnWidth = 28;
inline constexpr int kDataColumnWidth = 160;
inline constexpr int kHeaderPadding = 8;
inline constexpr int kCellPadding = 4;

[[nodiscard]] QColor gridColor(const QPalette &palette);
[[nodiscard]] QColor accentColor(const QPalette &palette);
[[nodiscard]] QColor headerBackground(const QPalette &palette);
// A plus in a circle in the secondary label colour, the add-column and insert-row image.
void drawAddSymbol(QPainter &painter, const QRectF &rect, const QPalette &palette);

} // namespace CSVGridStyle
