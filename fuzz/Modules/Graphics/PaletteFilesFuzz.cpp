// Hostile bytes through the palette file readers: an Adobe Swatch Exchange palette written
// again and read back keeps every colour, and a GIMP palette read from any text does too.
#include "Modules/Graphics/ColorTools/PaletteFiles.h"

#include <cstddef>
#include <cstdint>

namespace {

bool sameHexes(const ColorPalette &a, const ColorPalette &b)
{
    if (a.colors.size() != b.colors.size())
        return false;
    for (qsizetype i = 0; i < a.colors.size(); ++i)
        if (a.colors[i].hex != b.colors[i].hex)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QString fallback = QStringLiteral("Fuzz");
    if (const std::optional<ColorPalette> palette = PaletteFiles::parseASE(bytes, fallback)) {
        const std::optional<ColorPalette> again =
            PaletteFiles::parseASE(PaletteFiles::aseContents(*palette), fallback);
        if (!again || !sameHexes(*palette, *again))
            __builtin_trap();
    }
    const std::optional<ColorPalette> text = PaletteFiles::parseGPL(QString::fromUtf8(bytes), fallback);
    if (!text)
        __builtin_trap();
    const std::optional<ColorPalette> written =
        PaletteFiles::parseGPL(PaletteFiles::gplContents(*text), fallback);
    if (!written || !sameHexes(*text, *written))
        __builtin_trap();
    return 0;
}
