#include "Modules/Graphics/ColorTools/ColorRamps.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ColorRamps {

using ColorExtensions::rgbFromHSL;
using ColorExtensions::toHSL;

std::vector<RGB> shades(const RGB &base)
{
    const ColorExtensions::HSL hsl = toHSL(base);
    const double l = hsl.l;
    const int n = int(std::round((1 - l) * 27));
    std::vector<RGB> result;
    result.reserve(26);
    for (int i = 1; i <= 26; ++i) {
        double lightness = l;
        if (i < n)
            lightness = l + (1 - l) * double(n - i) / double(n);
        else if (i > n)
            lightness = l - l * double(i - n) / double(27 - n);
        result.push_back(rgbFromHSL(hsl.h, hsl.s, lightness));
    }
    return result;
}

std::vector<RGB> tones(const RGB &base)
{
    const ColorExtensions::HSL hsl = toHSL(base);
    std::vector<RGB> result;
    result.reserve(13);
    for (int i = 1; i <= 13; ++i)
        result.push_back(rgbFromHSL(hsl.h, std::clamp(i / 13.0, 0.0, 1.0), hsl.l));
    return result;
}

std::vector<Scheme> harmonies(const RGB &base)
{
    const ColorExtensions::HSL hsl = toHSL(base);
    const auto shifted = [&](double offset) {
        double hue = std::fmod(hsl.h + offset, 1.0);
        if (hue < 0)
            hue += 1;
        return rgbFromHSL(hue, hsl.s, hsl.l);
    };
    const auto lightness = [&](double offset) {
        return rgbFromHSL(hsl.h, hsl.s, std::clamp(hsl.l + offset, 0.0, 1.0));
    };
    return {
        {QStringLiteral("Complementary"), {base, shifted(0.5)}},
        {QStringLiteral("Analogous"), {shifted(-1.0 / 12.0), base, shifted(1.0 / 12.0)}},
        {QStringLiteral("Triadic"), {shifted(1.0 / 3.0), base, shifted(2.0 / 3.0)}},
        {QStringLiteral("Tetradic"),
         {rgbFromHSL(hsl.h, hsl.s, hsl.l), shifted(0.25), shifted(0.5), shifted(0.75)}},
        {QStringLiteral("Split Complementary"), {shifted(0.4167), base, shifted(0.5833)}},
        {QStringLiteral("Monochromatic"),
         {lightness(-0.3), lightness(-0.15), base, lightness(0.15), lightness(0.3)}},
    };
}

std::optional<size_t> closestColorIndex(const RGB &base, const std::vector<RGB> &colors)
{
    std::optional<size_t> best;
    double bestDistance = std::numeric_limits<double>::max();
    for (size_t i = 0; i < colors.size(); ++i) {
        const double dr = colors[i].red - base.red;
        const double dg = colors[i].green - base.green;
        const double db = colors[i].blue - base.blue;
        const double d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

std::vector<std::vector<size_t>> chunked(size_t count, qint64 size)
{
    std::vector<std::vector<size_t>> rows;
    if (size < 1)
        return rows;
    for (size_t start = 0; start < count; start += size_t(size)) {
        std::vector<size_t> row;
        for (size_t i = start; i < std::min(count, start + size_t(size)); ++i)
            row.push_back(i);
        rows.push_back(std::move(row));
    }
    return rows;
}

RGB markerColor(const RGB &swatch)
{
    const ColorExtensions::HSL hsl = toHSL(swatch);
    const double l = hsl.l > 0.5 ? std::max(hsl.l - 0.3, 0.0) : std::min(hsl.l + 0.3, 1.0);
    return rgbFromHSL(hsl.h, hsl.s, l);
}

RGB rebuilt(const RGB &swatch)
{
    const ColorExtensions::HSL hsl = toHSL(swatch);
    return rgbFromHSL(hsl.h, hsl.s, hsl.l);
}

} // namespace ColorRamps
