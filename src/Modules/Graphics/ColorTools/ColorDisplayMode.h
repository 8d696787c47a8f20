#pragma once

#include "Modules/Graphics/ColorTools/NamedColorList.h"

#include <QList>
#include <QString>

#include <optional>

// The seven notations the palettes screen shows a colour in.
enum class ColorDisplayMode { hex, rgb, hsb, hsl, cmyk, lab, name };

namespace ColorDisplayModes {

[[nodiscard]] const QList<ColorDisplayMode> &allCases();
// "HEX", "RGB", "HSB", "HSL", "CMYK", "LAB", "Name".
[[nodiscard]] QString rawValue(ColorDisplayMode mode);
// The case whose raw value is exactly TEXT (case-sensitive), or nothing.
[[nodiscard]] std::optional<ColorDisplayMode> fromRawValue(const QString &text);

// HEX text in MODE's notation; a text that is not "#" and six hexadecimal digits comes back
// unchanged, and so does the Name mode's when NAMES gives no name.
[[nodiscard]] QString format(ColorDisplayMode mode, const QString &hex,
                             const NamedColorList &names = NamedColorList::shared());

} // namespace ColorDisplayModes
