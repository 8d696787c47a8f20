#pragma once

#include "Extensions/ColorExtensions.h"
#include "Modules/Graphics/ColorTools/NamedColorList.h"

#include <QString>

// The colour inspector's two fixed reference palettes, each row a name and "#" with six
// upper-case digits: 150 Tailwind background classes ("bg-blue-500") and the 254 colours of
// the 2014 Material Design palette ("blue 500"), read once from the resources.
namespace ColorInspectorColorLists {

[[nodiscard]] const NamedColorList &tailwindColors();
[[nodiscard]] const NamedColorList &materialColors();

} // namespace ColorInspectorColorLists

// The nearest web-safe, Tailwind and Material colours of a colour.
namespace ColorMatches {

struct Match
{
    ColorExtensions::RGB color;
    QString text; // the web-safe hex text, or the row's name
};

// Each channel snapped to 0, 51, 102, 153, 204 or 255 (a value halfway goes down).
[[nodiscard]] Match closestWebSafeColor(const ColorExtensions::RGB &color);
[[nodiscard]] Match closestTailwindColor(const ColorExtensions::RGB &color);
[[nodiscard]] Match closestMaterialColor(const ColorExtensions::RGB &color);
// The nearest row of LIST; black and "unknown" for an empty list.
[[nodiscard]] Match closestRow(const NamedColorList &list, const ColorExtensions::RGB &color);

} // namespace ColorMatches
