#pragma once

#include <QColor>
#include <QPalette>

// The desktop's semantic colours derived from a palette, standing in for the platform's label,
// fill, separator and control-background colours, so views follow light and dark alike.
namespace SystemColors {

[[nodiscard]] bool isDark(const QPalette &palette);
[[nodiscard]] QColor label(const QPalette &palette);
[[nodiscard]] QColor secondaryLabel(const QPalette &palette);
[[nodiscard]] QColor tertiaryLabel(const QPalette &palette);
[[nodiscard]] QColor secondarySystemFill(const QPalette &palette);
[[nodiscard]] QColor tertiarySystemFill(const QPalette &palette);
[[nodiscard]] QColor separator(const QPalette &palette);
[[nodiscard]] QColor controlBackground(const QPalette &palette);
[[nodiscard]] QColor accent(const QPalette &palette);
// The platform's fixed red and green of status marks.
[[nodiscard]] QColor systemRed();
[[nodiscard]] QColor systemGreen();

} // namespace SystemColors
