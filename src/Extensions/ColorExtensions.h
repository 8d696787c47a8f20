#pragma once

#include <QColor>
#include <QString>

#include <optional>

// Colour helpers the colour tools share.
namespace ColorExtensions {

// The value of one ASCII hexadecimal digit, or -1.
[[nodiscard]] int hexDigitValue(QChar c);

// An opaque colour from six hexadecimal digits with one optional leading "#"; nothing for any
// other form (three digits, "##", surrounding spaces).
[[nodiscard]] std::optional<QColor> fromHex(const QString &text);

struct HSL
{
    double h = 0; // 0 to 1
    double s = 0;
    double l = 0;
};

// Red, green and blue components, each 0 to 1, kept in double precision (a QColor rounds them
// to 16 bits, which moves a value such as 0.5 off the halfway points the colour tools round at).
struct RGB
{
    double red = 0;
    double green = 0;
    double blue = 0;
    friend bool operator==(const RGB &, const RGB &) = default;
};

// The components of a colour read from six hexadecimal digits (one optional "#"), each byte
// divided by 255; nothing for any other form.
[[nodiscard]] std::optional<RGB> rgbFromHex(const QString &text);
// COLOR's RGB components as they stand.
[[nodiscard]] RGB rgb(const QColor &color);
[[nodiscard]] QColor toColor(const RGB &rgb);
// "#" and six upper-case digits, each component times 255 rounded half away from zero.
[[nodiscard]] QString hexString(const RGB &rgb);

// Hue, saturation and lightness of COLOR's red, green and blue components, each 0 to 1.
[[nodiscard]] HSL toHSL(const QColor &color);
[[nodiscard]] HSL toHSL(const RGB &rgb);
// The components of HUE, SATURATION and LIGHTNESS, in double precision.
[[nodiscard]] RGB rgbFromHSL(double hue, double saturation, double lightness);
// The opaque colour of HUE, SATURATION and LIGHTNESS (each 0 to 1).
[[nodiscard]] QColor fromHSL(double hue, double saturation, double lightness);
[[nodiscard]] double hue2rgb(double p, double q, double t);

} // namespace ColorExtensions
