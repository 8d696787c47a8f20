#include "Extensions/ColorExtensions.h"

#include <algorithm>

namespace ColorExtensions {

std::optional<QColor> fromHex(const QString &text)
{
    QStringView digits(text);
    if (digits.startsWith(QLatin1Char('#')))
        digits = digits.mid(1);
    if (digits.size() != 6)
        return std::nullopt;
    uint value = 0;
    for (QChar c : digits) {
        int nibble = -1;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            nibble = c.unicode() - '0';
        else if (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
            nibble = c.unicode() - 'a' + 10;
        else if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
            nibble = c.unicode() - 'A' + 10;
        if (nibble < 0)
            return std::nullopt;
        value = (value << 4) | static_cast<uint>(nibble);
    }
    const double red = static_cast<double>((value >> 16) & 0xFF) / 255.0;
    const double green = static_cast<double>((value >> 8) & 0xFF) / 255.0;
    const double blue = static_cast<double>(value & 0xFF) / 255.0;
    return QColor::fromRgbF(static_cast<float>(red), static_cast<float>(green),
                            static_cast<float>(blue), 1.0f);
}

HSL toHSL(const QColor &color)
{
    const QColor rgb = color.toRgb();
    const double r = rgb.redF();
    const double g = rgb.greenF();
    const double b = rgb.blueF();
    const double maxValue = std::max({r, g, b});
    const double minValue = std::min({r, g, b});
    HSL result;
    result.l = (maxValue + minValue) / 2.0;
    if (maxValue == minValue)
        return result;
    const double d = maxValue - minValue;
    result.s = result.l > 0.5 ? d / (2.0 - maxValue - minValue) : d / (maxValue + minValue);
    double hue = 0;
    if (maxValue == r)
        hue = (g - b) / d + (g < b ? 6.0 : 0.0);
    else if (maxValue == g)
        hue = (b - r) / d + 2.0;
    else
        hue = (r - g) / d + 4.0;
    result.h = hue / 6.0;
    return result;
}

double hue2rgb(double p, double q, double t)
{
    if (t < 0)
        t += 1;
    if (t > 1)
        t -= 1;
    if (t < 1.0 / 6.0)
        return p + (q - p) * 6.0 * t;
    if (t < 1.0 / 2.0)
        return q;
    if (t < 2.0 / 3.0)
        return p + (q - p) * (2.0 / 3.0 - t) * 6.0;
    return p;
}

QColor fromHSL(double hue, double saturation, double lightness)
{
    const double q = lightness < 0.5 ? lightness * (1 + saturation)
                                     : lightness + saturation - lightness * saturation;
    const double p = 2 * lightness - q;
    const auto channel = [](double v) { return static_cast<float>(std::clamp(v, 0.0, 1.0)); };
    return QColor::fromRgbF(channel(hue2rgb(p, q, hue + 1.0 / 3.0)), channel(hue2rgb(p, q, hue)),
                            channel(hue2rgb(p, q, hue - 1.0 / 3.0)), 1.0f);
}

} // namespace ColorExtensions
