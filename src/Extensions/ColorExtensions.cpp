#include "Extensions/ColorExtensions.h"

#include <algorithm>
#include <cmath>

namespace ColorExtensions {

int hexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

std::optional<RGB> rgbFromHex(const QString &text)
{
    QStringView digits(text);
    if (digits.startsWith(QLatin1Char('#')))
        digits = digits.mid(1);
    if (digits.size() != 6)
        return std::nullopt;
    uint value = 0;
    for (QChar c : digits) {
        const int nibble = hexDigitValue(c);
        if (nibble < 0)
            return std::nullopt;
        value = (value << 4) | static_cast<uint>(nibble);
    }
    return RGB {static_cast<double>((value >> 16) & 0xFF) / 255.0,
                static_cast<double>((value >> 8) & 0xFF) / 255.0,
                static_cast<double>(value & 0xFF) / 255.0};
}

std::optional<QColor> fromHex(const QString &text)
{
    const std::optional<RGB> components = rgbFromHex(text);
    if (!components)
        return std::nullopt;
    return toColor(*components);
}

RGB rgb(const QColor &color)
{
    const QColor converted = color.toRgb();
    return RGB {converted.redF(), converted.greenF(), converted.blueF()};
}

QColor toColor(const RGB &rgb)
{
    const auto channel = [](double v) { return static_cast<float>(std::clamp(v, 0.0, 1.0)); };
    return QColor::fromRgbF(channel(rgb.red), channel(rgb.green), channel(rgb.blue), 1.0f);
}

QString hexString(const RGB &rgb)
{
    const auto byte = [](double v) {
        return static_cast<int>(std::clamp(std::round(v * 255.0), 0.0, 255.0));
    };
    return QString::asprintf("#%02X%02X%02X", byte(rgb.red), byte(rgb.green), byte(rgb.blue));
}

HSL toHSL(const QColor &color)
{
    return toHSL(rgb(color));
}

HSL toHSL(const RGB &components)
{
    const double r = components.red;
    const double g = components.green;
    const double b = components.blue;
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

RGB rgbFromHSL(double hue, double saturation, double lightness)
{
    const double q = lightness < 0.5 ? lightness * (1 + saturation)
                                     : lightness + saturation - lightness * saturation;
    const double p = 2 * lightness - q;
    return RGB {hue2rgb(p, q, hue + 1.0 / 3.0), hue2rgb(p, q, hue), hue2rgb(p, q, hue - 1.0 / 3.0)};
}

QColor fromHSL(double hue, double saturation, double lightness)
{
    return toColor(rgbFromHSL(hue, saturation, lightness));
}

} // namespace ColorExtensions
