#include "Extensions/JSONUtf8Layout.h"

#include "Extensions/StringExtensions.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include <simdjson.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace JSONUtf8Layout {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view withoutByteOrderMark(std::string_view bytes)
{
    if (bytes.substr(0, 3) == kByteOrderMark)
        bytes.remove_prefix(3);
    return bytes;
}

bool continuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// The length of the well-formed sequence at IN[I], or 0.
std::size_t sequenceLength(const unsigned char *in, std::size_t i, std::size_t n)
{
    const unsigned char c = in[i];
    if (c < 0x80)
        return 1;
    if (c >= 0xC2 && c <= 0xDF)
        return i + 1 < n && continuation(in[i + 1]) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (i + 2 >= n || !continuation(in[i + 1]) || !continuation(in[i + 2]))
            return 0;
        if ((c == 0xE0 && in[i + 1] < 0xA0) || (c == 0xED && in[i + 1] >= 0xA0))
            return 0; // overlong, or a surrogate
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (i + 3 >= n || !continuation(in[i + 1]) || !continuation(in[i + 2])
            || !continuation(in[i + 3]))
            return 0;
        if ((c == 0xF0 && in[i + 1] < 0x90) || (c == 0xF4 && in[i + 1] >= 0x90))
            return 0; // overlong, or beyond U+10FFFF
        return 4;
    }
    return 0;
}

// The index of the first quotation mark or backslash in IN[FROM, N), or N.
std::size_t findQuoteOrBackslash(const char *in, std::size_t from, std::size_t n)
{
    std::size_t i = from;
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    for (; i + 16 <= n; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i));
        const int mask = _mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi8(block, quote), _mm_cmpeq_epi8(block, backslash)));
        if (mask != 0)
            return i + std::size_t(__builtin_ctz(unsigned(mask)));
    }
#endif
    for (; i < n; ++i)
        if (in[i] == '"' || in[i] == '\\')
            return i;
    return n;
}

// Where the result goes: a window of writable bytes, refilled when it runs out.
class Writer
{
public:
    virtual ~Writer() = default;

    void ensure(std::size_t count)
    {
        if (std::size_t(m_end - m_at) < count)
            refill(count);
    }
    void put(char c)
    {
        ensure(1);
        *m_at++ = c;
    }
    void append(const char *bytes, std::size_t count)
    {
        while (count > 0) {
            if (m_at == m_end)
                refill(1);
            const std::size_t part = std::min(count, std::size_t(m_end - m_at));
            std::memcpy(m_at, bytes, part);
            m_at += part;
            bytes += part;
            count -= part;
        }
    }
    // A line feed and INDENT spaces.
    void lineBreak(std::size_t indent)
    {
        if (indent < kShortIndent) {
            // Whole blocks of a line feed and spaces; what passes the line's end is overwritten.
            const std::size_t blocks = (indent + kBlock) / kBlock;
            ensure(blocks * kBlock);
            const char *from = kLineBreaks.data();
            for (std::size_t b = 0; b < blocks; ++b)
                std::memcpy(m_at + b * kBlock, from + b * kBlock, kBlock);
            m_at += indent + 1;
            return;
        }
        put('\n');
        while (indent > 0) {
            if (m_at == m_end)
                refill(1);
            const std::size_t part = std::min(indent, std::size_t(m_end - m_at));
            std::memset(m_at, ' ', part);
            m_at += part;
            indent -= part;
        }
    }

protected:
    static constexpr std::size_t kShortIndent = 4096;
    static constexpr std::size_t kBlock = 16;
    // A line feed and the spaces of the deepest short indentation, in whole blocks.
    static constexpr std::array<char, kShortIndent + kBlock> kLineBreaks = [] {
        std::array<char, kShortIndent + kBlock> text {};
        text.fill(' ');
        text[0] = '\n';
        return text;
    }();
    // Makes room for at least COUNT bytes (COUNT is at most kShortIndent + kBlock).
    virtual void refill(std::size_t count) = 0;

    char *m_at = nullptr;
    char *m_end = nullptr;
};

// Gathers the result in one array, grown in large steps; pages it never reaches stay untouched.
// Thrown by a writer when the result would pass its limit.
struct PastLimit
{
};

// The room a short line break may write past the limit.
constexpr std::size_t kLimitSlack = 8192;

class GatheringWriter final : public Writer
{
public:
    GatheringWriter(std::size_t capacity, std::size_t limit) : m_limit(limit + kLimitSlack)
    {
        grow(std::min(capacity, m_limit));
    }
    QByteArray take()
    {
        m_bytes.truncate(qsizetype(m_at - m_bytes.data()));
        return std::move(m_bytes);
    }

private:
    void refill(std::size_t count) override
    {
        const std::size_t used = std::size_t(m_at - m_bytes.data());
        if (used + count > m_limit)
            throw PastLimit {};
        grow(std::min(std::max(std::size_t(m_bytes.size()) * 2, used + count), m_limit));
    }
    void grow(std::size_t capacity)
    {
        const std::size_t used = m_bytes.isNull() ? 0 : std::size_t(m_at - m_bytes.data());
        m_bytes.resize(qsizetype(capacity));
        m_at = m_bytes.data() + used;
        m_end = m_bytes.data() + m_bytes.size();
    }

    QByteArray m_bytes;
    std::size_t m_limit;
};

// Hands the result on in pieces of one reused buffer, so memory stays flat however long it is.
class StreamingWriter final : public Writer
{
public:
    StreamingWriter(const Sink &sink, std::size_t limit) : m_sink(sink), m_buffer(new char[kSize]), m_limit(limit)
    {
        m_at = m_buffer.get();
        m_end = m_at + kSize;
    }
    bool finish()
    {
        flush();
        return !m_stopped;
    }

private:
    static constexpr std::size_t kSize = std::size_t(1) << 20;

    void refill(std::size_t) override
    {
        m_written += std::size_t(m_at - m_buffer.get());
        if (m_written > m_limit)
            throw PastLimit {};
        flush();
    }
    void flush()
    {
        // After a refusal the rest is dropped, to keep the loops free of checks.
        if (!m_stopped && m_at > m_buffer.get())
            m_stopped = !m_sink(std::string_view(m_buffer.get(), std::size_t(m_at - m_buffer.get())));
        m_at = m_buffer.get();
    }

    const Sink &m_sink;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_limit;
    std::size_t m_written = 0;
    bool m_stopped = false;
};

// The units StringExtensions::formattedJSON stops at outside strings.
constexpr std::array<bool, 256> kLayoutBytes = [] {
    std::array<bool, 256> table {};
    for (const char c : std::string_view("\"{[}],: \t\r\n"))
        table[static_cast<unsigned char>(c)] = true;
    return table;
}();

void layOut(std::string_view text, Writer &out)
{
    const char *in = text.data();
    const std::size_t length = text.size();
    long long level = 0;
    char previous = 0; // the previous input byte that was not dropped white space
    const auto lineBreak = [&]() __attribute__((always_inline)) {
        out.lineBreak(std::size_t(std::max(0LL, level)) * 2);
    };

    std::size_t i = 0;
    while (i < length) {
        const char c = in[i];
        switch (c) {
        case '"': {
            out.put(c);
            ++i;
            const bool opens = previous != '\\';
            previous = c;
            if (!opens)
                break;
            // The string through its closing quote; a backslash escapes the next byte, which is
            // never a quote when it leads a longer sequence.
            std::size_t j = i;
            while (true) {
                j = findQuoteOrBackslash(in, j, length);
                if (j < length && in[j] == '\\') {
                    j += 2;
                    if (j < length)
                        continue;
                    j = length;
                }
                if (j >= length) {
                    out.append(in + i, length - i);
                    i = length;
                    break;
                }
                out.append(in + i, j + 1 - i);
                i = j + 1;
                break;
            }
            break;
        }
        case '{':
        case '[':
            out.put(c);
            ++level;
            lineBreak();
            previous = c;
            ++i;
            break;
        case '}':
        case ']':
            --level;
            lineBreak();
            out.put(c);
            previous = c;
            ++i;
            break;
        case ',':
            out.put(c);
            lineBreak();
            previous = c;
            ++i;
            break;
        case ':':
            out.ensure(2);
            out.append(": ", 2);
            previous = c;
            ++i;
            break;
        case ' ':
        case '\t':
        case '\r':
        case '\n':
            ++i;
            break;
        default: {
            std::size_t j = i + 1;
            while (j < length && !kLayoutBytes[static_cast<unsigned char>(in[j])])
                ++j;
            out.append(in + i, j - i);
            previous = in[j - 1];
            i = j;
            break;
        }
        }
    }
}

// QChar::isSpace for the code point of the well-formed multi-byte sequence at IN.
bool isNonAsciiSpace(const unsigned char *in, std::size_t sequence)
{
    char32_t code = 0;
    if (sequence == 2)
        code = ((in[0] & 0x1F) << 6) | (in[1] & 0x3F);
    else if (sequence == 3)
        code = ((in[0] & 0x0F) << 12) | ((in[1] & 0x3F) << 6) | (in[2] & 0x3F);
    else
        return false; // beyond the BMP: two surrogate units, neither a space
    return code == 0x85 || code == 0xA0 || code == 0x1680 || (code >= 0x2000 && code <= 0x200A)
        || code == 0x2028 || code == 0x2029 || code == 0x202F || code == 0x205F || code == 0x3000;
}

// Bytes kept as they stand outside strings, in runs: ASCII that is neither white space, a
// quotation mark nor a backslash.
constexpr std::array<bool, 256> kPlainMinifyBytes = [] {
    std::array<bool, 256> table {};
    for (int c = 0; c < 0x80; ++c)
        table[std::size_t(c)] = c != '"' && c != '\\' && c != ' ' && !(c >= 0x09 && c <= 0x0D);
    return table;
}();

void minifyInto(std::string_view text, Writer &out)
{
    const char *in = text.data();
    const auto *bytes = reinterpret_cast<const unsigned char *>(in);
    const std::size_t length = text.size();
    bool inString = false;
    std::size_t backslashRun = 0;
    std::size_t i = 0;
    while (i < length) {
        if (inString) {
            const std::size_t stop = findQuoteOrBackslash(in, i, length);
            if (stop > i) {
                out.append(in + i, stop - i);
                backslashRun = 0;
                i = stop;
                continue;
            }
        }
        const unsigned char unit = bytes[i];
        if (unit == '"') {
            if ((backslashRun & 1) == 0)
                inString = !inString;
            out.put('"');
            backslashRun = 0;
            ++i;
        } else if (unit == '\\') {
            out.put('\\');
            ++backslashRun;
            ++i;
        } else if (kPlainMinifyBytes[unit]) {
            std::size_t j = i + 1;
            while (j < length && kPlainMinifyBytes[bytes[j]])
                ++j;
            out.append(in + i, j - i);
            backslashRun = 0;
            i = j;
        } else if (unit < 0x80) {
            backslashRun = 0; // ASCII white space, dropped
            ++i;
        } else {
            const std::size_t sequence = sequenceLength(bytes, i, length);
            if (!isNonAsciiSpace(bytes + i, sequence))
                out.append(in + i, sequence);
            backslashRun = 0;
            i += sequence;
        }
    }
}

template<typename Work>
Outcome stream(std::string_view bytes, const Sink &sink, Work work)
{
    if (!isValidUtf8(bytes))
        return Outcome::invalidUtf8;
    StreamingWriter writer(sink, std::size_t(StringExtensions::formattedJSONLimit(qsizetype(bytes.size()))));
    try {
        work(withoutByteOrderMark(bytes), writer);
    } catch (const PastLimit &) {
        return Outcome::tooLarge;
    }
    return writer.finish() ? Outcome::done : Outcome::stopped;
}

} // namespace

bool isValidUtf8(std::string_view text)
{
    // simdjson's checker picks the widest vector unit the processor has; non-ASCII text is
    // most of a document's check when it goes a character at a time.
    return simdjson::validate_utf8(text.data(), text.size());
}

Outcome format(std::string_view bytes, const Sink &sink)
{
    return stream(bytes, sink, layOut);
}

Outcome minify(std::string_view bytes, const Sink &sink)
{
    return stream(bytes, sink, minifyInto);
}

std::optional<QByteArray> formatted(QByteArrayView bytes)
{
    const std::string_view text(bytes.data(), std::size_t(bytes.size()));
    if (!isValidUtf8(text))
        return std::nullopt;
    // Indentation seldom more than doubles a text; room that stays unused costs no memory.
    GatheringWriter writer(text.size() * 2 + 64, std::size_t(StringExtensions::formattedJSONLimit(qsizetype(text.size()))));
    try {
        layOut(withoutByteOrderMark(text), writer);
    } catch (const PastLimit &) {
        return std::nullopt;
    }
    return writer.take();
}

std::optional<QByteArray> minified(QByteArrayView bytes)
{
    const std::string_view text(bytes.data(), std::size_t(bytes.size()));
    if (!isValidUtf8(text))
        return std::nullopt;
    GatheringWriter writer(text.size() + 1, text.size() + 1);
    minifyInto(withoutByteOrderMark(text), writer);
    return writer.take();
}

} // namespace JSONUtf8Layout
