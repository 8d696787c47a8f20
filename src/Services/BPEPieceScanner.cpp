#include "Services/BPEPieceScanner.h"

#include <unicode/uchar.h>

#include <array>
#include <cstdint>

namespace {

// What the patterns ask of a code point.
enum Flag : std::uint8_t {
    kLetter = 1 << 0, // \p{L}
    kNumber = 1 << 1, // \p{N}
    kSpace = 1 << 2, // \s (Unicode White_Space, as ICU's \s)
    kNewline = 1 << 3, // \r or \n
    kUpperish = 1 << 4, // [\p{Lu}\p{Lt}\p{Lm}\p{Lo}\p{M}]
    kLowerish = 1 << 5, // [\p{Ll}\p{Lm}\p{Lo}\p{M}]
};

std::uint8_t computeFlags(UChar32 c)
{
    std::uint8_t flags = 0;
    switch (u_charType(c)) {
    case U_UPPERCASE_LETTER:
    case U_TITLECASE_LETTER:
        flags = kLetter | kUpperish;
        break;
    case U_LOWERCASE_LETTER:
        flags = kLetter | kLowerish;
        break;
    case U_MODIFIER_LETTER:
    case U_OTHER_LETTER:
        flags = kLetter | kUpperish | kLowerish;
        break;
    case U_NON_SPACING_MARK:
    case U_ENCLOSING_MARK:
    case U_COMBINING_SPACING_MARK:
        flags = kUpperish | kLowerish;
        break;
    case U_DECIMAL_DIGIT_NUMBER:
    case U_LETTER_NUMBER:
    case U_OTHER_NUMBER:
        flags = kNumber;
        break;
    default:
        break;
    }
    if (u_isUWhiteSpace(c))
        flags |= kSpace;
    if (c == '\r' || c == '\n')
        flags |= kNewline;
    return flags;
}

// The flags of every code unit of the Basic Multilingual Plane (surrogates as themselves).
const std::array<std::uint8_t, 0x10000> &bmpFlags()
{
    static const auto table = [] {
        auto *flags = new std::array<std::uint8_t, 0x10000>();
        for (UChar32 c = 0; c < 0x10000; ++c)
            (*flags)[std::size_t(c)] = computeFlags(c);
        return flags;
    }();
    return *table;
}

struct CodePoint
{
    std::uint8_t flags;
    std::uint8_t length; // code units: 1 or 2
};

class Text
{
public:
    Text(const char16_t *text, qsizetype length)
        : m_text(text), m_length(length), m_flags(bmpFlags())
    { }

    qsizetype length() const { return m_length; }
    char16_t unit(qsizetype i) const { return m_text[i]; }

    CodePoint at(qsizetype i) const
    {
        const char16_t c = m_text[i];
        if ((c & 0xFC00) == 0xD800 && i + 1 < m_length && (m_text[i + 1] & 0xFC00) == 0xDC00) {
            const UChar32 full = 0x10000 + ((UChar32(c) - 0xD800) << 10) + (m_text[i + 1] - 0xDC00);
            return {computeFlags(full), 2};
        }
        return {m_flags[c], 1};
    }

    // The code point that ends at END (END > 0).
    CodePoint before(qsizetype end) const
    {
        const char16_t c = m_text[end - 1];
        if ((c & 0xFC00) == 0xDC00 && end >= 2 && (m_text[end - 2] & 0xFC00) == 0xD800)
            return at(end - 2);
        return {m_flags[c], 1};
    }

    // The end of the run of code points that have one of FLAGS, from I.
    qsizetype runEnd(qsizetype i, std::uint8_t flags) const
    {
        while (i < m_length) {
            const CodePoint cp = at(i);
            if (!(cp.flags & flags))
                break;
            i += cp.length;
        }
        return i;
    }

    // [^\s\p{L}\p{N}]
    static bool isOther(CodePoint cp) { return !(cp.flags & (kSpace | kLetter | kNumber)); }
    // [^\r\n\p{L}\p{N}]
    static bool isPrefix(CodePoint cp) { return !(cp.flags & (kNewline | kLetter | kNumber)); }

    // The length of (?i:'s|'t|'re|'ve|'m|'ll|'d) at I, 0 when it does not match. Under ICU's
    // case-insensitive matching "s" also matches U+017F LATIN SMALL LETTER LONG S.
    qsizetype contraction(qsizetype i) const
    {
        if (i + 1 >= m_length || m_text[i] != u'\'')
            return 0;
        const auto lower = [](char16_t c) -> char16_t {
            if (c >= u'A' && c <= u'Z')
                return char16_t(c + 32);
            if (c == 0x017F)
                return u's';
            return c;
        };
        const char16_t first = lower(m_text[i + 1]);
        if (first == u's' || first == u't' || first == u'm' || first == u'd')
            return 2;
        if (i + 2 >= m_length)
            return 0;
        const char16_t second = lower(m_text[i + 2]);
        if ((first == u'r' && second == u'e') || (first == u'v' && second == u'e')
            || (first == u'l' && second == u'l'))
            return 3;
        return 0;
    }

    // \s*[\r\n]+ , \s+(?!\S) and \s+ at I, whose code point is white space.
    qsizetype whitespace(qsizetype i) const
    {
        const qsizetype end = runEnd(i, kSpace);
        // \s*[\r\n]+ : the white space up to and including its last line break.
        for (qsizetype j = end; j > i; --j) {
            if (m_text[j - 1] == u'\r' || m_text[j - 1] == u'\n')
                return j;
        }
        // \s+(?!\S) : all of it at the end of the text, else all but its last code point.
        if (end == m_length)
            return end;
        const qsizetype shorter = end - before(end).length;
        if (shorter > i)
            return shorter;
        return end; // \s+
    }

    // \p{N}{1,3}
    qsizetype numbers(qsizetype i) const
    {
        qsizetype j = i;
        for (int count = 0; count < 3 && j < m_length; ++count) {
            const CodePoint cp = at(j);
            if (!(cp.flags & kNumber))
                break;
            j += cp.length;
        }
        return j;
    }

    // " ?[^\s\p{L}\p{N}]+" followed by a run of TRAILING ("\r\n" or "\r\n/"); 0 on no match.
    qsizetype punctuation(qsizetype i, bool slashes) const
    {
        qsizetype j = i;
        if (m_text[j] == u' ')
            ++j;
        if (j >= m_length || !isOther(at(j)))
            return 0;
        while (j < m_length) {
            const CodePoint cp = at(j);
            if (!isOther(cp))
                break;
            j += cp.length;
        }
        while (j < m_length
               && (m_text[j] == u'\r' || m_text[j] == u'\n' || (slashes && m_text[j] == u'/')))
            ++j;
        return j;
    }

private:
    const char16_t *m_text;
    qsizetype m_length;
    const std::array<std::uint8_t, 0x10000> &m_flags;
};

// [\p{Lu}\p{Lt}\p{Lm}\p{Lo}\p{M}]*[\p{Ll}\p{Lm}\p{Lo}\p{M}]+ from A, then an optional
// contraction; -1 when it does not match. The starred run gives back code points, last first,
// until the plus can start.
qsizetype upperThenLower(const Text &text, qsizetype a)
{
    const qsizetype upperEnd = text.runEnd(a, kUpperish);
    qsizetype lowerStart = -1;
    if (upperEnd < text.length() && (text.at(upperEnd).flags & kLowerish)) {
        lowerStart = upperEnd;
    } else {
        for (qsizetype k = upperEnd; k > a;) {
            const CodePoint cp = text.before(k);
            k -= cp.length;
            if (cp.flags & kLowerish) {
                lowerStart = k;
                break;
            }
        }
    }
    if (lowerStart < 0)
        return -1;
    const qsizetype lowerEnd = text.runEnd(lowerStart, kLowerish);
    return lowerEnd + text.contraction(lowerEnd);
}

// [\p{Lu}\p{Lt}\p{Lm}\p{Lo}\p{M}]+[\p{Ll}\p{Lm}\p{Lo}\p{M}]* from A, then an optional
// contraction; -1 when it does not match.
qsizetype lowerAfterUpper(const Text &text, qsizetype a)
{
    const qsizetype upperEnd = text.runEnd(a, kUpperish);
    if (upperEnd == a)
        return -1;
    const qsizetype lowerEnd = text.runEnd(upperEnd, kLowerish);
    return lowerEnd + text.contraction(lowerEnd);
}

} // namespace

qsizetype BPEPieceScanner::matchCl100k(qsizetype i) const
{
    const Text text(m_text, m_length);
    const CodePoint cp = text.at(i);
    // (?i:'s|'t|'re|'ve|'m|'ll|'d)
    if (const qsizetype contraction = text.contraction(i))
        return i + contraction;
    // [^\r\n\p{L}\p{N}]?\p{L}+
    if (cp.flags & kLetter)
        return text.runEnd(i, kLetter);
    if (Text::isPrefix(cp)) {
        const qsizetype next = i + cp.length;
        if (next < m_length && (text.at(next).flags & kLetter))
            return text.runEnd(next, kLetter);
    }
    // \p{N}{1,3}
    if (cp.flags & kNumber)
        return text.numbers(i);
    // ' ?[^\s\p{L}\p{N}]+[\r\n]*'
    if (const qsizetype end = text.punctuation(i, false))
        return end;
    // Everything else is white space.
    return text.whitespace(i);
}

qsizetype BPEPieceScanner::matchO200k(qsizetype i) const
{
    const Text text(m_text, m_length);
    const CodePoint cp = text.at(i);
    const bool prefix = Text::isPrefix(cp);
    // The two letter alternatives, each first with the optional prefix taken.
    if (prefix && i + cp.length < m_length) {
        if (const qsizetype end = upperThenLower(text, i + cp.length); end >= 0)
            return end;
    }
    if (const qsizetype end = upperThenLower(text, i); end >= 0)
        return end;
    if (prefix && i + cp.length < m_length) {
        if (const qsizetype end = lowerAfterUpper(text, i + cp.length); end >= 0)
            return end;
    }
    if (const qsizetype end = lowerAfterUpper(text, i); end >= 0)
        return end;
    if (cp.flags & kNumber)
        return text.numbers(i);
    // ' ?[^\s\p{L}\p{N}]+[\r\n/]*'
    if (const qsizetype end = text.punctuation(i, true))
        return end;
    return text.whitespace(i);
}

bool BPEPieceScanner::next(qsizetype *start, qsizetype *end)
{
    if (m_position >= m_length)
        return false;
    const qsizetype at = m_position;
    const qsizetype found = m_pattern == Pattern::cl100k ? matchCl100k(at) : matchO200k(at);
    // Every code point starts some alternative, so a piece is never empty; the guard keeps the
    // scan moving whatever happens.
    m_position = found > at ? found : at + 1;
    *start = at;
    *end = m_position;
    return true;
}
