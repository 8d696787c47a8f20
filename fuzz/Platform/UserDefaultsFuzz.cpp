// The pattern for fuzz targets: feed hostile bytes to one parser and let the sanitizers judge.
#include "Platform/UserDefaults.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    if (auto values = UserDefaults::decode(bytes)) {
        // What was read must write and read back to the same values.
        const auto again = UserDefaults::decode(UserDefaults::encode(*values));
        if (!again || again->keys() != values->keys())
            __builtin_trap();
    }
    return 0;
}
