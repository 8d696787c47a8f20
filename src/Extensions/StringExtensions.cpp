#include "Extensions/StringExtensions.h"

#include "Extensions/Utf16Scan.h"
#include "Platform/LargeReads.h"

#include <QStringDecoder>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace StringExtensions {

namespace {

bool isLayoutUnit(char16_t c)
{
    switch (c) {
    case u'"':
    case u'{':
    case u'[':
    case u'}':
    case u']':
    case u',':
    case u':':
    case u' ':
    case u'\t':
    case u'\r':
    case u'\n':
        return true;
    default:
        return false;
    }
}

// Thrown by Output when the result would pass its limit.
struct PastLimit
{
};

// A UTF-16 result written through a pointer and grown in large steps, never past its limit.
class Output
{
public:
    Output(qsizetype capacity, qsizetype limit) : m_limit(limit) { grow(std::min(capacity, limit)); }

    // Room for N more units at the returned pointer; advance with commit().
    char16_t *room(qsizetype n)
    {
        if (m_capacity - m_used < n) {
            if (n > m_limit - m_used)
                throw PastLimit {};
            grow(std::min(std::max(m_capacity * 2, m_used + n), m_limit));
        }
        return m_data + m_used;
    }
    void commit(qsizetype n) { m_used += n; }
    void put(char16_t c) { *room(1) = c, ++m_used; }
    void append(const char16_t *units, qsizetype n)
    {
        std::memcpy(room(n), units, std::size_t(n) * sizeof(char16_t));
        m_used += n;
    }
    QString take()
    {
        m_text.truncate(m_used);
        return std::move(m_text);
    }

private:
    void grow(qsizetype capacity)
    {
        // Uninitialised: pages the result never reaches are never touched.
        QString larger(capacity, Qt::Uninitialized);
        if (m_used)
            std::memcpy(static_cast<void *>(larger.data()), m_data,
                        std::size_t(m_used) * sizeof(char16_t));
        m_text = std::move(larger);
        m_capacity = capacity;
        m_data = reinterpret_cast<char16_t *>(m_text.data());
    }

    QString m_text;
    char16_t *m_data = nullptr;
    qsizetype m_capacity = 0;
    qsizetype m_used = 0;
    qsizetype m_limit;
};

} // namespace

qsizetype formattedJSONLimit(qsizetype inputLength)
{
    constexpr qsizetype base = qsizetype(64) << 20;
    constexpr qsizetype most = std::numeric_limits<qsizetype>::max() / 4;
    return inputLength >= (most - base) / 16 ? most : base + inputLength * 16;
}

QString formattedJSON(const QString &text)
{
    std::optional<QString> formatted = formattedJSONWithinLimit(text);
    return formatted ? std::move(*formatted) : text;
}

std::optional<QString> formattedJSONWithinLimit(const QString &text)
try {
    const auto *in = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype length = text.size();
    // Indentation seldom more than doubles a text; room that stays unused costs no memory.
    Output output(length * 2 + 64, formattedJSONLimit(length));
    int level = 0;
    char16_t previous = 0; // the previous input unit that was not dropped white space

    const auto lineBreak = [&] {
        const qsizetype indent = qsizetype(std::max(0, level)) * 2;
        char16_t *at = output.room(indent + 1);
        *at = u'\n';
        std::fill_n(at + 1, indent, u' ');
        output.commit(indent + 1);
    };

    qsizetype i = 0;
    while (i < length) {
        const char16_t c = in[i];
        switch (c) {
        case u'"': {
            output.put(c);
            ++i;
            const bool opens = previous != u'\\';
            previous = c;
            if (!opens)
                break;
            // The string through its closing quote; a backslash escapes the next unit.
            qsizetype j = i;
            while (true) {
                j = Utf16Scan::findQuoteOrBackslash(in, j, length);
                if (j < length && in[j] == u'\\') {
                    j += 2;
                    if (j < length)
                        continue;
                    j = length;
                }
                if (j >= length) {
                    output.append(in + i, length - i);
                    i = length;
                    break;
                }
                output.append(in + i, j + 1 - i);
                i = j + 1;
                break;
            }
            break;
        }
        case u'{':
        case u'[':
            output.put(c);
            ++level;
            lineBreak();
            previous = c;
            ++i;
            break;
        case u'}':
        case u']':
            --level;
            lineBreak();
            output.put(c);
            previous = c;
            ++i;
            break;
        case u',':
            output.put(c);
            lineBreak();
            previous = c;
            ++i;
            break;
        case u':': {
            char16_t *at = output.room(2);
            at[0] = u':';
            at[1] = u' ';
            output.commit(2);
            previous = c;
            ++i;
            break;
        }
        case u' ':
        case u'\t':
        case u'\r':
        case u'\n':
            ++i; // dropped, and not counted as the previous unit
            break;
        default: {
            // Numbers, keywords and anything else: copied as they stand.
            qsizetype j = i + 1;
            while (j < length && !isLayoutUnit(in[j]))
                ++j;
            output.append(in + i, j - i);
            previous = in[j - 1];
            i = j;
            break;
        }
        }
    }
    return output.take();
} catch (const PastLimit &) {
    return std::nullopt;
}

namespace {

// Decodes well-formed UTF-8 without a byte-order mark into OUT (room for N units); the end of
// what it wrote, or nullptr at anything Qt is left to decide (an invalid sequence, a
// non-character).
char16_t *decodeWellFormed(const unsigned char *in, qsizetype n, char16_t *out)
{
    const auto continuation = [](unsigned char c) { return (c & 0xC0) == 0x80; };
    qsizetype i = 0;
    while (i < n) {
#if defined(__SSE2__)
        // Sixteen ASCII bytes at a time.
        while (i + 16 <= n) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i));
            const int high = _mm_movemask_epi8(block);
            if (high != 0) {
                const int ascii = __builtin_ctz(unsigned(high));
                for (int k = 0; k < ascii; ++k)
                    out[k] = in[i + k];
                out += ascii;
                i += ascii;
                break;
            }
            const __m128i zero = _mm_setzero_si128();
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_unpacklo_epi8(block, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 8), _mm_unpackhi_epi8(block, zero));
            out += 16;
            i += 16;
        }
        if (i >= n)
            break;
#endif
        // One character, and then the characters of a run of multi-byte sequences.
        do {
            const unsigned char c = in[i];
            if (c < 0x80) {
                *out++ = c;
                ++i;
            } else if (c >= 0xC2 && c <= 0xDF && i + 1 < n && continuation(in[i + 1])) {
                *out++ = char16_t(((c & 0x1F) << 6) | (in[i + 1] & 0x3F));
                i += 2;
            } else if (c >= 0xE0 && c <= 0xEF && i + 2 < n && continuation(in[i + 1])
                       && continuation(in[i + 2]) && !(c == 0xE0 && in[i + 1] < 0xA0)
                       && !(c == 0xED && in[i + 1] >= 0xA0)) {
                const char16_t unit
                    = char16_t(((c & 0x0F) << 12) | ((in[i + 1] & 0x3F) << 6) | (in[i + 2] & 0x3F));
                if (unit >= 0xFFFE)
                    return nullptr; // non-characters: left to Qt
                *out++ = unit;
                i += 3;
            } else if (c >= 0xF0 && c <= 0xF4 && i + 3 < n && continuation(in[i + 1])
                       && continuation(in[i + 2]) && continuation(in[i + 3])
                       && !(c == 0xF0 && in[i + 1] < 0x90) && !(c == 0xF4 && in[i + 1] >= 0x90)) {
                const char32_t code = ((char32_t(c) & 0x07) << 18) | ((in[i + 1] & 0x3F) << 12)
                    | ((in[i + 2] & 0x3F) << 6) | (in[i + 3] & 0x3F);
                *out++ = char16_t(0xD800 + ((code - 0x10000) >> 10));
                *out++ = char16_t(0xDC00 + ((code - 0x10000) & 0x3FF));
                i += 4;
            } else {
                return nullptr;
            }
        } while (i < n && in[i] >= 0x80);
    }
    return out;
}

// What Qt gives without state; nothing when BYTES are not valid UTF-8.
std::optional<QString> decodeByQt(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

bool hasByteOrderMark(const unsigned char *in, qsizetype n)
{
    return n >= 3 && in[0] == 0xEF && in[1] == 0xBB && in[2] == 0xBF;
}

// The UTF-16 length of well-formed UTF-8: one unit per lead byte, two for a four-byte one.
qsizetype utf16Length(const unsigned char *in, qsizetype n)
{
    qsizetype units = 0;
    qsizetype i = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time: as signed bytes, continuation bytes are those below -64 and the
    // lead bytes of four-byte sequences those from -16 to -1. A lane adds at most two a round,
    // so the lanes are summed every 127 rounds.
    const __m128i continuationTop = _mm_set1_epi8(-65);
    const __m128i fourByteFloor = _mm_set1_epi8(-17);
    const __m128i zero = _mm_setzero_si128();
    while (i + 16 <= n) {
        __m128i counts = zero;
        for (int round = 0; round < 127 && i + 16 <= n; ++round, i += 16) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i));
            const __m128i lead = _mm_cmpgt_epi8(block, continuationTop);
            const __m128i fourByte = _mm_and_si128(_mm_cmpgt_epi8(block, fourByteFloor), _mm_cmplt_epi8(block, zero));
            counts = _mm_sub_epi8(counts, lead);
            counts = _mm_sub_epi8(counts, fourByte);
        }
        const __m128i sums = _mm_sad_epu8(counts, zero);
        units += _mm_cvtsi128_si64(sums) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums));
    }
#endif
    for (; i < n; ++i)
        units += qsizetype((in[i] & 0xC0) != 0x80) + qsizetype(in[i] >= 0xF0);
    return units;
}

} // namespace

std::optional<QString> decodeUtf8(QByteArrayView bytes)
{
    // Qt decides every text that is not plain well-formed UTF-8: a byte-order mark, an invalid
    // sequence (whose error it reports).
    const auto *in = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    if (hasByteOrderMark(in, n))
        return decodeByQt(bytes);
    // Never more UTF-16 units than bytes.
    QString text(n, Qt::Uninitialized);
    auto *const begin = reinterpret_cast<char16_t *>(text.data());
    char16_t *const out = decodeWellFormed(in, n, begin);
    if (!out)
        return decodeByQt(bytes);
    text.truncate(out - begin);
    return text;
}

QString decodeUtf8Replacing(QByteArrayView bytes)
{
    // A large file's text is decoded in parts side by side; the text is the same.
    constexpr qsizetype largeText = qsizetype(8) << 20;
    std::optional<QString> text = bytes.size() >= largeText
        ? decodeUtf8InParts(bytes, std::max(2, QThread::idealThreadCount()))
        : decodeUtf8(bytes);
    if (text)
        return std::move(*text);
    return QString::fromUtf8(bytes);
}

std::optional<QString> decodeUtf8InParts(QByteArrayView bytes, int parts)
{
    const auto *in = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    constexpr qsizetype minimumPart = qsizetype(1) << 20;
    parts = int(std::min<qsizetype>(parts, n / minimumPart));
    if (parts < 2 || hasByteOrderMark(in, n))
        return decodeUtf8(bytes);
    // Cuts at the lead byte of a character; a run of more than three continuation bytes is no
    // UTF-8, which the whole decode reports.
    std::vector<qsizetype> cuts{0};
    for (int part = 1; part < parts; ++part) {
        qsizetype cut = n / parts * part;
        for (int back = 0; back < 4 && cut < n && (in[cut] & 0xC0) == 0x80; ++back)
            ++cut;
        if (cut < n && (in[cut] & 0xC0) == 0x80)
            return decodeUtf8(bytes);
        cuts.push_back(cut);
    }
    cuts.push_back(n);
    const auto inParallel = [parts](const std::function<void(int)> &job) {
        std::vector<std::thread> threads;
        threads.reserve(std::size_t(parts - 1));
        for (int part = 1; part < parts; ++part)
            threads.emplace_back(job, part);
        job(0);
        for (std::thread &thread : threads)
            thread.join();
    };
    // Each part's place in the text, then each part decoded into it.
    std::vector<qsizetype> starts(std::size_t(parts) + 1, 0);
    inParallel([&](int part) {
        starts[std::size_t(part) + 1] = utf16Length(in + cuts[part], cuts[part + 1] - cuts[part]);
    });
    for (int part = 0; part < parts; ++part)
        starts[std::size_t(part) + 1] += starts[std::size_t(part)];
    QString text(starts.back(), Qt::Uninitialized);
    auto *const begin = reinterpret_cast<char16_t *>(text.data());
    LargeReads::adviseHugePages(begin, text.size() * qsizetype(sizeof(char16_t)));
    std::vector<char> decoded(std::size_t(parts), 0);
    inParallel([&](int part) {
        // A part never writes past its place: a sequence that is not well-formed ends its
        // decode, and what comes before it takes no more units than were counted for it.
        const qsizetype length = cuts[part + 1] - cuts[part];
        char16_t *const end = decodeWellFormed(in + cuts[part], length, begin + starts[std::size_t(part)]);
        decoded[std::size_t(part)] = end == begin + starts[std::size_t(part) + 1];
    });
    if (std::find(decoded.begin(), decoded.end(), 0) != decoded.end())
        return decodeUtf8(bytes);
    return text;
}

} // namespace StringExtensions
