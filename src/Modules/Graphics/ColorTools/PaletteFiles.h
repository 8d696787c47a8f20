#pragma once

#include "Modules/Graphics/ColorTools/PaletteModel.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The two palette file formats: GIMP palette text (".gpl") and Adobe Swatch Exchange (".ase").
namespace PaletteFiles {

// Lenient: every line it understands, the rest skipped; always a palette, named by the last
// "Name:" line with a value or else FALLBACKNAME.
[[nodiscard]] std::optional<ColorPalette> parseGPL(const QString &text,
                                                   const QString &fallbackName);
// The four header lines, then "%3d %3d %3d\tname" per readable colour; every line ends in "\n".
[[nodiscard]] QString gplContents(const ColorPalette &palette);

// RGB entries only; nothing for a file that is not ASE or holds no RGB colour. Hostile input is
// bounded by the data: no read goes past its end.
[[nodiscard]] std::optional<ColorPalette> parseASE(const QByteArray &data,
                                                   const QString &fallbackName);
// One RGB colour entry per readable colour, no groups; the palette's own name is not stored.
[[nodiscard]] QByteArray aseContents(const ColorPalette &palette);

// A colour's name as the files write it: its own, or the generated one.
[[nodiscard]] QString displayName(const PaletteColor &color);

} // namespace PaletteFiles
