#include "Modules/Graphics/ColorTools/ColorDisplayMode.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace ColorDisplayModes {

namespace {

// Nearest integer, halves away from zero, without a negative zero.
QString integer(double value)
{
    const double rounded = std::round(value);
    return QString::number(qint64(rounded == 0 ? 0 : rounded));
}

QString joined(std::initializer_list<double> values)
{
    QStringList parts;
    for (double value : values)
        parts.append(integer(value));
    return parts.join(QStringLiteral(", "));
}

double labF(double t)
{
    return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0;
}

double linear(double c)
{
    return c > 0.04045 ? std::pow((c + 0.055) / 1.055, 2.4) : c / 12.92;
}

// The hue the red branch wins ties for, as both HSB and HSL report it.
double hueOf(double r, double g, double b)
{
    const double maxValue = std::max({r, g, b});
    const double minValue = std::min({r, g, b});
    if (maxValue == minValue)
        return 0;
    const double d = maxValue - minValue;
    if (r == maxValue)
        return ((g - b) / d + (g < b ? 6 : 0)) / 6;
    if (g == maxValue)
        return ((b - r) / d + 2) / 6;
    return ((r - g) / d + 4) / 6;
}

} // namespace

const QList<ColorDisplayMode> &allCases()
{
    static const QList<ColorDisplayMode> cases {
        ColorDisplayMode::hex,  ColorDisplayMode::rgb, ColorDisplayMode::hsb,
        ColorDisplayMode::hsl,  ColorDisplayMode::cmyk, ColorDisplayMode::lab,
        ColorDisplayMode::name,
    };
    return cases;
}

QString rawValue(ColorDisplayMode mode)
{
    switch (mode) {
    case ColorDisplayMode::hex:
        return QStringLiteral("HEX");
    case ColorDisplayMode::rgb:
        return QStringLiteral("RGB");
    case ColorDisplayMode::hsb:
        return QStringLiteral("HSB");
    case ColorDisplayMode::hsl:
        return QStringLiteral("HSL");
    case ColorDisplayMode::cmyk:
        return QStringLiteral("CMYK");
    case ColorDisplayMode::lab:
        return QStringLiteral("LAB");
    case ColorDisplayMode::name:
        return QStringLiteral("Name");
    }
    return QStringLiteral("HEX");
}

std::optional<ColorDisplayMode> fromRawValue(const QString &text)
{
    for (ColorDisplayMode mode : allCases())
        if (rawValue(mode) == text)
            return mode;
    return std::nullopt;
}

QString format(ColorDisplayMode mode, const QString &hex, const NamedColorList &names)
{
    const std::optional<ColorExtensions::RGB> color = ColorExtensions::rgbFromHex(hex);
    if (!color)
        return hex;
    const double r = color->red;
    const double g = color->green;
    const double b = color->blue;
    const double maxValue = std::max({r, g, b});
    const double minValue = std::min({r, g, b});
    switch (mode) {
    case ColorDisplayMode::hex:
        return hex;
    case ColorDisplayMode::rgb:
        return joined({255 * r, 255 * g, 255 * b});
    case ColorDisplayMode::hsb: {
        const double s = maxValue == 0 ? 0 : (maxValue - minValue) / maxValue;
        return joined({360 * hueOf(r, g, b), 100 * s, 100 * maxValue});
    }
    case ColorDisplayMode::hsl: {
        const ColorExtensions::HSL hsl = ColorExtensions::toHSL(*color);
        return joined({360 * hsl.h, 100 * hsl.s, 100 * hsl.l});
    }
    case ColorDisplayMode::cmyk: {
        const double k = 1 - maxValue;
        if (k == 1)
            return QStringLiteral("0, 0, 0, 100");
        return joined({100 * (1 - r - k) / (1 - k), 100 * (1 - g - k) / (1 - k),
                       100 * (1 - b - k) / (1 - k), 100 * k});
    }
    case ColorDisplayMode::lab: {
        const double lr = linear(r);
        const double lg = linear(g);
        const double lb = linear(b);
        const double x = (0.4124564 * lr + 0.3575761 * lg + 0.1804375 * lb) / 0.95047;
        const double y = 0.2126729 * lr + 0.7151522 * lg + 0.072175 * lb;
        const double z = (0.0193339 * lr + 0.119192 * lg + 0.9503041 * lb) / 1.08883;
        return joined({116 * labF(y) - 16, 500 * (labF(x) - labF(y)), 200 * (labF(y) - labF(z))});
    }
    case ColorDisplayMode::name:
        return names.nearestName(*color).value_or(hex);
    }
    return hex;
}

} // namespace ColorDisplayModes
