#include "Components/FindBar/TextFindMatcher.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <string>
#include <unordered_map>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

const icu::Normalizer2 *nfd()
{
    static const icu::Normalizer2 *instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Normalizer2 *n = icu::Normalizer2::getNFDInstance(status);
        return U_SUCCESS(status) ? n : nullptr;
    }();
    return instance;
}

// Canonical caseless form: NFD(fold(NFD(s))), so case and canonical equivalence both vanish.
std::u16string caselessForm(std::u16string_view s)
{
    icu::UnicodeString text(false, reinterpret_cast<const UChar *>(s.data()),
                            static_cast<int32_t>(s.size()));
    icu::UnicodeString result;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2 *normalizer = nfd();
    if (normalizer) {
        result = normalizer->normalize(text, status);
        result.foldCase(U_FOLD_CASE_DEFAULT);
        result = normalizer->normalize(result, status);
    } else {
        result = text;
        result.foldCase(U_FOLD_CASE_DEFAULT);
    }
    if (U_FAILURE(status)) {
        result = text;
        result.foldCase(U_FOLD_CASE_DEFAULT);
    }
    return std::u16string(reinterpret_cast<const char16_t *>(result.getBuffer()),
                          static_cast<size_t>(result.length()));
}

// A code point that attaches to the character before it: the composed character it belongs
// to started earlier.
bool continuesCharacter(UChar32 c)
{
    if (c < 0x300)
        return false;
    if (u_getCombiningClass(c) != 0)
        return true;
    const int32_t mask = U_GET_GC_MASK(c);
    return (mask & (U_GC_MN_MASK | U_GC_ME_MASK | U_GC_MC_MASK)) != 0 || c == 0x200D;
}

class Matcher
{
public:
    Matcher(std::u16string query, QStringView text)
        : m_query(std::move(query)),
          m_text(reinterpret_cast<const char16_t *>(text.utf16())),
          m_length(text.size()),
          m_startsWith(65536, -1)
    {
    }

    QList<TextRange> run()
    {
        QList<TextRange> found;
        if (m_query.empty())
            return found;
        const char16_t first = m_query.front();
        const bool asciiFirst = first < 0x80;
        const char16_t upperFirst = (first >= u'a' && first <= u'z') ? char16_t(first - 32) : first;
        qsizetype i = 0;
        while (i < m_length) {
            i = nextCandidate(i, asciiFirst ? first : char16_t(0), asciiFirst ? upperFirst : char16_t(0));
            if (i >= m_length)
                break;
            const qsizetype matched = matchAt(i);
            if (matched > 0) {
                found.append({i, matched});
                i += matched;
            } else {
                ++i;
            }
        }
        return found;
    }

private:
    // The first position from I holding LOWER or UPPER (ASCII, 0 for none) or a non-ASCII
    // unit that may start a match: the only places a match can start. Eight units at a time
    // where SSE2 is there.
    qsizetype nextCandidate(qsizetype i, char16_t lower, char16_t upper)
    {
        const char16_t *text = m_text;
#if defined(__SSE2__)
        const __m128i wantLower = _mm_set1_epi16(static_cast<short>(lower ? lower : 0xFFFF));
        const __m128i wantUpper = _mm_set1_epi16(static_cast<short>(upper ? upper : 0xFFFF));
        const __m128i highBits = _mm_set1_epi16(static_cast<short>(0xFF80));
        const __m128i zero = _mm_setzero_si128();
        while (i + 8 <= m_length) {
            const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i));
            const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(units, highBits), zero);
            const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(units, wantLower),
                                                          _mm_cmpeq_epi16(units, wantUpper)),
                                             _mm_andnot_si128(ascii, _mm_cmpeq_epi16(zero, zero)));
            // Non-ASCII units that cannot start a match are skipped here, without leaving the
            // loop: in prose with many accented or non-Latin letters they are most hits.
            auto mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
            while (mask != 0) {
                const int bit = __builtin_ctz(mask);
                const qsizetype at = i + bit / 2;
                if (text[at] < 0x80 || mayStart(at))
                    return at;
                mask &= ~(3u << bit);
            }
            i += 8;
        }
#endif
        for (; i < m_length; ++i) {
            const char16_t c = text[i];
            if (c >= 0x80 ? mayStart(i) : (lower && (c == lower || c == upper)))
                return i;
        }
        return m_length;
    }

    UChar32 codePointAt(qsizetype i, int *units) const
    {
        const char16_t c = m_text[i];
        if (QChar::isHighSurrogate(c) && i + 1 < m_length && QChar::isLowSurrogate(m_text[i + 1])) {
            *units = 2;
            return static_cast<UChar32>(QChar::surrogateToUcs4(c, m_text[i + 1]));
        }
        *units = 1;
        return c;
    }

    // Whether a non-ASCII character at I starts a composed character whose caseless form
    // begins with the query's first unit.
    bool mayStart(qsizetype i)
    {
        const char16_t c = m_text[i];
        if (QChar::isLowSurrogate(c))
            return false;
        if (QChar::isHighSurrogate(c)) {
            int units = 0;
            const UChar32 cp = codePointAt(i, &units);
            const auto known = m_supplementaryStarts.find(cp);
            if (known != m_supplementaryStarts.end())
                return known->second;
            bool starts = false;
            if (!continuesCharacter(cp)) {
                const std::u16string form
                    = caselessForm(std::u16string_view(m_text + i, size_t(units)));
                starts = !form.empty() && form.front() == m_query.front();
            }
            m_supplementaryStarts.emplace(cp, starts);
            return starts;
        }
        int8_t &known = m_startsWith[c];
        if (known < 0) {
            bool starts = false;
            if (!continuesCharacter(c)) {
                const std::u16string form = caselessForm(std::u16string_view(&c, 1));
                starts = !form.empty() && form.front() == m_query.front();
            }
            known = starts ? 1 : 0;
        }
        return known == 1;
    }

    // The end of the composed character that starts at I.
    qsizetype characterEnd(qsizetype i) const
    {
        int units = 0;
        codePointAt(i, &units);
        qsizetype end = i + units;
        while (end < m_length) {
            const UChar32 next = codePointAt(end, &units);
            if (!continuesCharacter(next))
                break;
            end += units;
        }
        return end;
    }

    // The length of the text matched by the query from I, whole composed characters only;
    // 0 when the query does not match there.
    qsizetype matchAt(qsizetype i)
    {
        const size_t wanted = m_query.size();
        size_t have = 0;
        qsizetype j = i;
        while (have < wanted) {
            if (j >= m_length)
                return 0;
            const char16_t c = m_text[j];
            if (c < 0x80 && (j + 1 >= m_length || m_text[j + 1] < 0x300)) {
                const char16_t lower = (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
                if (m_query[have] != lower)
                    return 0;
                ++have;
                ++j;
                continue;
            }
            const qsizetype end = characterEnd(j);
            const std::u16string_view form = end == j + 1
                ? singleUnitForm(c)
                : (m_scratch = caselessForm(std::u16string_view(m_text + j, size_t(end - j))));
            if (form.size() > wanted - have
                || std::u16string_view(m_query).substr(have, form.size()) != form)
                return 0;
            have += form.size();
            j = end;
        }
        return j - i;
    }

    // The caseless form of a lone BMP character, computed once per search: accented letters
    // recur throughout a text, and each ICU round costs far more than the lookup.
    std::u16string_view singleUnitForm(char16_t c)
    {
        auto it = m_singleForms.find(c);
        if (it == m_singleForms.end())
            it = m_singleForms.emplace(c, caselessForm(std::u16string_view(&c, 1))).first;
        return it->second;
    }

    const std::u16string m_query;
    const char16_t *m_text;
    const qsizetype m_length;
    std::vector<int8_t> m_startsWith; // per BMP unit: unknown (-1), no (0), yes (1)
    std::unordered_map<UChar32, bool> m_supplementaryStarts; // the same, outside the BMP
    std::unordered_map<char16_t, std::u16string> m_singleForms;
    std::u16string m_scratch;
};

} // namespace

QList<TextRange> TextFindMatcher::findRanges(QStringView query, QStringView text)
{
    if (query.isEmpty() || text.isEmpty())
        return {};
    std::u16string form = caselessForm(
        std::u16string_view(reinterpret_cast<const char16_t *>(query.utf16()), size_t(query.size())));
    Matcher matcher(std::move(form), text);
    return matcher.run();
}
