#include "Modules/Network/WebsiteAudit/WebsiteAuditOrdering.h"

#include <unicode/ucol.h>
#include <unicode/uloc.h>

#include <cstring>
#include <memory>

namespace {

struct CollatorCloser
{
    void operator()(UCollator *collator) const { ucol_close(collator); }
};

UCollator *threadCollator()
{
    thread_local std::unique_ptr<UCollator, CollatorCloser> collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        // The POSIX locale's tailoring orders by code point (capitals first): use the root
        // order there, as a file browser would.
        const char *locale = uloc_getDefault();
        if (!locale || std::strstr(locale, "POSIX") || std::strcmp(locale, "c") == 0)
            locale = "";
        UCollator *opened = ucol_open(locale, &status);
        if (U_FAILURE(status)) {
            status = U_ZERO_ERROR;
            opened = ucol_open("", &status);
        }
        if (opened) {
            status = U_ZERO_ERROR;
            ucol_setStrength(opened, UCOL_SECONDARY); // letter case does not count
            ucol_setAttribute(opened, UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
        }
        return std::unique_ptr<UCollator, CollatorCloser>(opened);
    }();
    return collator.get();
}

} // namespace

namespace WebsiteAuditOrdering {

QByteArray sortKey(const QString &text)
{
    UCollator *collator = threadCollator();
    if (!collator)
        return text.toUtf8();
    const auto *chars = reinterpret_cast<const UChar *>(text.utf16());
    QByteArray key(qMax<qsizetype>(32, text.size() * 2 + 8), Qt::Uninitialized);
    int32_t length = ucol_getSortKey(collator, chars, int32_t(text.size()),
                                     reinterpret_cast<uint8_t *>(key.data()), int32_t(key.size()));
    if (length > key.size()) {
        key.resize(length);
        length = ucol_getSortKey(collator, chars, int32_t(text.size()),
                                 reinterpret_cast<uint8_t *>(key.data()), int32_t(key.size()));
    }
    key.resize(length);
    return key;
}

int compare(const QString &a, const QString &b)
{
    UCollator *collator = threadCollator();
    if (!collator)
        return a.compare(b);
    return ucol_strcoll(collator, reinterpret_cast<const UChar *>(a.utf16()), int32_t(a.size()),
                        reinterpret_cast<const UChar *>(b.utf16()), int32_t(b.size()));
}

} // namespace WebsiteAuditOrdering
