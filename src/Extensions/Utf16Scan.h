#pragma once

#include <QtGlobal>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Utf16Scan {

// The index of the first quotation mark or backslash in UNITS[FROM, LENGTH), or LENGTH: the
// stops of a scan through a JSON string literal.
inline qsizetype findQuoteOrBackslash(const char16_t *units, qsizetype from, qsizetype length)
{
    qsizetype i = from;
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi16(u'"');
    const __m128i backslash = _mm_set1_epi16(u'\\');
    for (; i + 8 <= length; i += 8) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + i));
        const int mask = _mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi16(block, quote), _mm_cmpeq_epi16(block, backslash)));
        if (mask != 0)
            return i + (__builtin_ctz(unsigned(mask)) >> 1);
    }
#endif
    for (; i < length; ++i)
        if (units[i] == u'"' || units[i] == u'\\')
            return i;
    return length;
}

} // namespace Utf16Scan
