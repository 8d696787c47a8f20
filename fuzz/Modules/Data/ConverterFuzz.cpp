// Hostile bytes through every converter reader; whatever a reader accepts must go through
// every writer, and a writer's output must read back with its own format's reader.
#include "Modules/Data/Converter/ConverterFactory.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the reader.
    const DataFormat from = DataFormats::allCases[data[0] % DataFormats::allCases.size()];
    const std::string_view text(reinterpret_cast<const char *>(data + 1), size - 1);
    // The converter is handed UTF-8 from a QString; keep to that contract.
    const QByteArray valid = QString::fromUtf8(text.data(), qsizetype(text.size())).toUtf8();
    auto tree = ConverterFactory::makeDecoder(from)->decode(
        std::string_view(valid.constData(), std::size_t(valid.size())));
    if (!tree)
        return 0;
    for (DataFormat to : DataFormats::allCases) {
        auto written = ConverterFactory::makeEncoder(to)->encode(tree.value());
        if (!written)
            continue;
        // JSON text may be a bare scalar, which the converter's JSON reader declines by design.
        if (to == DataFormat::json && tree.value().isScalar())
            continue;
        if (!ConverterFactory::makeDecoder(to)->decode(written.value()))
            __builtin_trap();
    }
    return 0;
}
