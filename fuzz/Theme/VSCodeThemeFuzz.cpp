// Hostile theme files: comment removal, decoding and conversion must never crash.
#include "Theme/VSCodeTheme.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    QString error;
    if (auto theme = VSCodeTheme::decode(bytes, &error)) {
        const Theme converted = theme->toTheme();
        (void)converted.color(ThemeToken::punctuation);
    } else if (error.isEmpty()) {
        __builtin_trap(); // every failure says why
    }
    (void)VSCodeTheme::colorFromHex(QString::fromUtf8(bytes.left(16)));
    return 0;
}
