#pragma once

#include "Extensions/ColorExtensions.h"

#include <QString>

#include <optional>
#include <vector>

// The colours the inspector derives from its current colour (ramps of shades and tones, the six
// harmony schemes) and the rules of the swatch strip that shows them.
namespace ColorRamps {

using ColorExtensions::RGB;

// 26 colours of the colour's hue and saturation, from nearly white to nearly black, the base's
// own lightness at the pivot round((1 - l) * 27).
[[nodiscard]] std::vector<RGB> shades(const RGB &base);
// 13 colours of the colour's hue and lightness, saturation 1/13 to 1.
[[nodiscard]] std::vector<RGB> tones(const RGB &base);

struct Scheme
{
    QString caption;
    std::vector<RGB> colors;
};
// Complementary, Analogous, Triadic, Tetradic, Split Complementary, Monochromatic, in order.
[[nodiscard]] std::vector<Scheme> harmonies(const RGB &base);

// Position of the colour nearest BASE (squared RGB distance, the earliest on a tie).
[[nodiscard]] std::optional<size_t> closestColorIndex(const RGB &base,
                                                      const std::vector<RGB> &colors);
// Positions cut into rows of SIZE; no rows for a size below 1.
[[nodiscard]] std::vector<std::vector<size_t>> chunked(size_t count, qint64 size);
// The dot drawn on a swatch: 0.3 darker on a light swatch, 0.3 lighter on a dark one.
[[nodiscard]] RGB markerColor(const RGB &swatch);
// A swatch clicked: its colour rebuilt through HSL.
[[nodiscard]] RGB rebuilt(const RGB &swatch);

} // namespace ColorRamps
