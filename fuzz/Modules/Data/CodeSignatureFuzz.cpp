// Hostile bytes through the code-signature readers: as a SuperBlob, as DER entitlements and as
// a CMS blob. Whatever they are, the readers answer with a result code or nothing; a parsed
// CodeDirectory never points outside its own bytes.
#include "Modules/Data/AppBundleTool/AppCodeSigningReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace AppCodeSigningReader;
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const SuperBlobParse parse = parseSuperBlob(bytes);
    for (const CodeDirectory &directory : parse.signature.codeDirectories) {
        for (quint32 slot = 1; slot <= 7; ++slot)
            (void)directory.specialSlotHash(slot);
        if (directory.codeSlotCount > 0
            && directory.codeSlotHash(directory.codeSlotCount - 1).size() != directory.hashSize)
            __builtin_trap();
    }
    (void)entitlements(parse.signature);
    (void)derEntitlements(bytes);
    (void)cmsDetails(bytes);
    return 0;
}
