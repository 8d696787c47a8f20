#pragma once

#include "Modules/Graphics/ColorTools/PaletteModel.h"

#include <QString>

// A palette copied as code: CSS custom properties, SASS variables, an array literal, SwiftUI
// colour constants and CSV for Figma and Sketch. Lines are joined by "\n" with none after the
// last.
namespace PaletteCodeExport {

[[nodiscard]] QString cssVariables(const ColorPalette &palette);
[[nodiscard]] QString sassVariables(const ColorPalette &palette);
[[nodiscard]] QString jsArray(const ColorPalette &palette);
[[nodiscard]] QString swiftUIConstants(const ColorPalette &palette);
// Name and hex in double quotes; a quote inside a name is doubled.
[[nodiscard]] QString figmaSketchCSV(const ColorPalette &palette);

// Trimmed, lower case, "#" in front.
[[nodiscard]] QString normalizedHex(const QString &hex);
// The shown name with a leading "#" turned into "color ".
[[nodiscard]] QString normalizedName(const PaletteColor &color);
[[nodiscard]] QString slugify(const QString &text);
[[nodiscard]] QString camelCase(const QString &text);

} // namespace PaletteCodeExport
