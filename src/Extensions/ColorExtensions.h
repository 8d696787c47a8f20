#pragma once

#include <QColor>
#include <QString>

#include <optional>

// Colour helpers the colour tools share.
namespace ColorExtensions {

// An opaque colour from six hexadecimal digits with one optional leading "#"; nothing for any
// other form (three digits, "##", surrounding spaces).
[[nodiscard]] std::optional<QColor> fromHex(const QString &text);

struct HSL
{
    double h = 0; // 0 to 1
    double s = 0;
    double l = 0;
};

// Hue, saturation and lightness of COLOR's red, green and blue components, each 0 to 1.
[[nodiscard]] HSL toHSL(const QColor &color);
// The opaque colour of HUE, SATURATION and LIGHTNESS (each 0 to 1).
[[nodiscard]] QColor fromHSL(double hue, double saturation, double lightness);
[[nodiscard]] double hue2rgb(double p, double q, double t);

} // namespace ColorExtensions
