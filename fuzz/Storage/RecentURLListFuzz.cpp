// Hostile recent-item lists and workspace files: what is read must write and read back the same.
#include "Storage/RecentURLStore.h"
#include "Workspaces/WorkspaceRepository.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const auto decoded = RecentURLStore::decode(bytes);
    if (decoded.readable) {
        const auto again = RecentURLStore::decode(RecentURLStore::encode(decoded.items));
        if (!again.readable || again.skippedEntries != 0 || again.items != decoded.items)
            __builtin_trap();
    }
    if (auto metadata = WorkspaceRepository::decode(bytes)) {
        const auto again = WorkspaceRepository::decode(WorkspaceRepository::encode(*metadata));
        if (!again || *again != *metadata)
            __builtin_trap();
    }
    return 0;
}
