#include "Extensions/SystemColors.h"

namespace SystemColors {

namespace {
QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}
} // namespace

bool isDark(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightnessF() < 0.5;
}

QColor label(const QPalette &palette)
{
    return palette.color(QPalette::WindowText);
}

QColor secondaryLabel(const QPalette &palette)
{
    return withAlpha(label(palette), isDark(palette) ? 0.55 : 0.5);
}

QColor tertiaryLabel(const QPalette &palette)
{
    return withAlpha(label(palette), isDark(palette) ? 0.3 : 0.26);
}

QColor secondarySystemFill(const QPalette &palette)
{
    return withAlpha(label(palette), isDark(palette) ? 0.12 : 0.07);
}

QColor tertiarySystemFill(const QPalette &palette)
{
    return withAlpha(label(palette), isDark(palette) ? 0.09 : 0.05);
}

QColor separator(const QPalette &palette)
{
    return withAlpha(label(palette), isDark(palette) ? 0.16 : 0.11);
}

QColor controlBackground(const QPalette &palette)
{
    return palette.color(QPalette::Base);
}

QColor accent(const QPalette &palette)
{
    return palette.color(QPalette::Highlight);
}

QColor systemRed()
{
    return QColor(255, 59, 48);
}

QColor systemGreen()
{
    return QColor(52, 199, 89);
}

} // namespace SystemColors
