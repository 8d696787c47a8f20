#include "Modules/Text/TextAnalysis/TextStatistics.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <array>
#include <atomic>
#include <charconv>
#include <mutex>

namespace {

// The grapheme-cluster-break classes the rules distinguish (ICU's numbering is not used, so the
// table stays one byte a character).
enum Gcb : quint8 { other, control, cr, lf, extend, zwj, spacingMark, prepend, regionalIndicator,
                    hangulL, hangulV, hangulT, hangulLV, hangulLVT };

// Indic conjuncts (a consonant, a virama and a consonant of the same few scripts) stay one
// cluster in the ICU in use, ahead of the Unicode version it otherwise follows.
enum Conjunct : quint8 { conjunctNone, linkingConsonant, conjunctLinker, extendCccZwj };

struct Properties
{
    Gcb gcb = other;
    bool extendedPictographic = false;
    bool whiteSpace = false;
    Conjunct conjunct = conjunctNone;
};

Gcb gcbOf(char32_t c)
{
    switch (u_getIntPropertyValue(UChar32(c), UCHAR_GRAPHEME_CLUSTER_BREAK)) {
    case U_GCB_CONTROL: return control;
    case U_GCB_CR: return cr;
    case U_GCB_LF: return lf;
    case U_GCB_EXTEND: return extend;
    case U_GCB_ZWJ: return zwj;
    case U_GCB_SPACING_MARK: return spacingMark;
    case U_GCB_PREPEND: return prepend;
    case U_GCB_REGIONAL_INDICATOR: return regionalIndicator;
    case U_GCB_L: return hangulL;
    case U_GCB_V: return hangulV;
    case U_GCB_T: return hangulT;
    case U_GCB_LV: return hangulLV;
    case U_GCB_LVT: return hangulLVT;
    default: return other;
    }
}

Conjunct conjunctOf(char32_t c, Gcb gcb)
{
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode script = uscript_getScript(UChar32(c), &status);
    const bool linkingScript = script == USCRIPT_BENGALI || script == USCRIPT_DEVANAGARI
        || script == USCRIPT_GUJARATI || script == USCRIPT_ORIYA || script == USCRIPT_TELUGU
        || script == USCRIPT_MALAYALAM;
    const int ccc = u_getCombiningClass(UChar32(c));
    if (linkingScript && ccc == 9)
        return conjunctLinker;
    if (linkingScript && u_getIntPropertyValue(UChar32(c), UCHAR_INDIC_SYLLABIC_CATEGORY) == U_INSC_CONSONANT)
        return linkingConsonant;
    if ((gcb == extend && ccc != 0) || gcb == zwj)
        return extendCccZwj;
    return conjunctNone;
}

Properties lookUp(char32_t c)
{
    const Gcb gcb = gcbOf(c);
    return {gcb, bool(u_hasBinaryProperty(UChar32(c), UCHAR_EXTENDED_PICTOGRAPHIC)),
            bool(u_isUWhiteSpace(UChar32(c))), conjunctOf(c, gcb)};
}

bool isBlankUnit(char16_t c);

enum PackedBits : quint16 { gcbBits = 0x1F, pictographicBit = 0x20, whiteSpaceBit = 0x40, blankBit = 0x80,
                           conjunctBits = 0x300, surrogateBit = 0x400 };

// The properties of the Basic Multilingual Plane and the next (where the emoji are), packed,
// each block of 256 characters looked up on first use: a text meets few blocks, and the whole
// of both costs a tenth of a second or more of ICU.
class BmpTable
{
public:
    static constexpr char32_t size = 0x20000;
    quint16 operator[](char32_t c) const
    {
        const unsigned block = c >> 8;
        if (!m_ready[block].load(std::memory_order_acquire))
            fill(block);
        return m_values[c];
    }

private:
    void fill(unsigned block) const
    {
        const std::lock_guard lock(m_mutex);
        if (m_ready[block].load(std::memory_order_relaxed))
            return;
        for (char32_t c = block << 8; c < (block + 1) << 8; ++c) {
            const Properties p = lookUp(c);
            m_values[c] = quint16(p.gcb | (p.extendedPictographic ? pictographicBit : 0)
                                  | (p.whiteSpace ? whiteSpaceBit : 0)
                                  | (c < 65536 && isBlankUnit(char16_t(c)) ? blankBit : 0)
                                  | (p.conjunct << 8) | ((c & 0xF800) == 0xD800 ? surrogateBit : 0));
        }
        m_ready[block].store(true, std::memory_order_release);
    }

    mutable std::array<quint16, size> m_values {};
    mutable std::array<std::atomic<bool>, size / 256> m_ready {};
    mutable std::mutex m_mutex;
};

const BmpTable &bmpTable()
{
    static const BmpTable table;
    return table;
}

Properties propertiesOf(char32_t c, const BmpTable &table)
{
    if (c < BmpTable::size) {
        const quint16 packed = table[c];
        return {Gcb(packed & gcbBits), (packed & pictographicBit) != 0, (packed & whiteSpaceBit) != 0,
                Conjunct((packed & conjunctBits) >> 8)};
    }
    return lookUp(c);
}

// The break rules of the extended grapheme cluster, with the state the emoji and regional
// indicator rules look back at.
class ClusterRules
{
public:
    // Whether a cluster starts before a character of CURRENT's properties; advances the state.
    bool startsCluster(const Properties &current)
    {
        bool boundary = true;
        if (!m_started) {
            m_started = true;
        } else {
            boundary = breaks(current);
        }
        // The state after this character.
        if (current.extendedPictographic)
            m_emoji = Emoji::pictograph;
        else if (current.gcb == extend && m_emoji == Emoji::pictograph)
            m_emoji = Emoji::pictograph;
        else if (current.gcb == zwj && m_emoji == Emoji::pictograph)
            m_emoji = Emoji::joiner;
        else
            m_emoji = Emoji::none;
        m_regionalIndicators = current.gcb == regionalIndicator ? (boundary ? 1 : m_regionalIndicators + 1) : 0;
        if (current.conjunct == linkingConsonant)
            m_conjunct = ConjunctState::consonant;
        else if (current.conjunct == conjunctLinker && m_conjunct != ConjunctState::none)
            m_conjunct = ConjunctState::linked;
        else if (current.conjunct != extendCccZwj && current.conjunct != conjunctLinker)
            m_conjunct = ConjunctState::none;
        m_previous = current.gcb;
        return boundary;
    }

    // A character after a prepended mark joins it, so the ASCII fast path steps aside.
    [[nodiscard]] bool previousIsPrepend() const { return m_started && m_previous == prepend; }
    // The state after a run of plain characters ending with LAST.
    void continueAfterASCII(char16_t last)
    {
        m_started = true;
        m_previous = last == '\r' ? cr : last == '\n' ? lf : (last < 0x20 || last == 0x7F) ? control : other;
        m_emoji = Emoji::none;
        m_conjunct = ConjunctState::none;
        m_regionalIndicators = 0;
    }

private:
    enum class Emoji { none, pictograph, joiner };
    enum class ConjunctState { none, consonant, linked };

    [[nodiscard]] bool breaks(const Properties &current) const
    {
        const Gcb p = m_previous;
        const Gcb c = current.gcb;
        if (p == cr && c == lf)
            return false;
        if (p == control || p == cr || p == lf || c == control || c == cr || c == lf)
            return true;
        if (p == hangulL && (c == hangulL || c == hangulV || c == hangulLV || c == hangulLVT))
            return false;
        if ((p == hangulLV || p == hangulV) && (c == hangulV || c == hangulT))
            return false;
        if ((p == hangulLVT || p == hangulT) && c == hangulT)
            return false;
        if (c == extend || c == zwj || c == spacingMark || p == prepend)
            return false;
        if (m_conjunct == ConjunctState::linked && current.conjunct == linkingConsonant)
            return false;
        if (p == zwj && m_emoji == Emoji::joiner && current.extendedPictographic)
            return false;
        if (p == regionalIndicator && c == regionalIndicator && m_regionalIndicators % 2 == 1)
            return false;
        return true;
    }

    bool m_started = false;
    Gcb m_previous = other;
    Emoji m_emoji = Emoji::none;
    ConjunctState m_conjunct = ConjunctState::none;
    int m_regionalIndicators = 0;
};

bool isLineBreakUnit(char16_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// White space and line breaks in the platform's sense: tab, U+000A to U+000D, U+0085, U+2028,
// U+2029 and the space separators.
bool isBlankUnit(char16_t c)
{
    if (c < 0x80)
        return c == ' ' || (c >= 0x09 && c <= 0x0D);
    return c == 0x85 || c == 0x2028 || c == 0x2029 || u_charType(c) == U_SPACE_SEPARATOR;
}

// isBlankUnit from the table, where ICU was asked once per character.
bool isBlankUnit(char16_t c, const BmpTable &table)
{
    if (c < 0x80)
        return c == ' ' || (c >= 0x09 && c <= 0x0D);
    return (table[c] & blankBit) != 0;
}

// Whether a cluster starts before C (unless a prepended mark came before) and the rules need
// nothing of it: no class of its own, no emoji, no conjunct, not half of a pair.
constexpr quint16 notPlainBits = gcbBits | pictographicBit | conjunctBits | surrogateBit;
bool isPlainUnit(char16_t c, const BmpTable &table)
{
    return c < 0x80 || (table[c] & notPlainBits) == 0;
}

bool isTerminator(char16_t c)
{
    return c == '.' || c == '!' || c == '?';
}

// What the ASCII fast path needs of a character, by its value.
enum AsciiClass : quint8 { asciiSpace = 1, asciiLineBreak = 2 };

constexpr std::array<quint8, 128> asciiClasses()
{
    std::array<quint8, 128> table {};
    for (int c = 0x09; c <= 0x0D; ++c)
        table[std::size_t(c)] = asciiSpace;
    table[' '] = asciiSpace;
    for (int c = 0x0A; c <= 0x0D; ++c)
        table[std::size_t(c)] |= asciiLineBreak;
    return table;
}

} // namespace

namespace TextStatistics {

QList<qsizetype> graphemeBoundaries(QStringView text)
{
    const auto &table = bmpTable();
    QList<qsizetype> boundaries;
    ClusterRules rules;
    for (qsizetype i = 0; i < text.size();) {
        char32_t c = text[i].unicode();
        qsizetype width = 1;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(char16_t(c), text[i + 1].unicode());
            width = 2;
        }
        if (rules.startsCluster(propertiesOf(c, table)))
            boundaries.append(i);
        i += width;
    }
    boundaries.append(text.size());
    return boundaries;
}

template<bool FastPath>
TextStats analyze(QStringView text, bool hasBOM)
{
    static constexpr std::array<quint8, 128> kAscii = asciiClasses();
    TextStats stats;
    stats.hasBOM = hasBOM;
    const auto &table = bmpTable();
    const qsizetype size = text.size();
    const char16_t *units = reinterpret_cast<const char16_t *>(text.utf16());

    ClusterRules rules;
    // Counted in locals, which the compiler keeps in registers (the result is written once).
    qint64 wordCount = 0, charCount = 0, sentenceCount = 0, paragraphCount = 0, asciiBytes = 0;
    qint64 lineBreaks = 0;
    qint64 utf8 = 0;
    bool ascii = true;
    bool sawCR = false;
    bool sawCRLF = false;
    // The cluster being read.
    qsizetype clusterStart = 0;
    bool clusterIsASCII = true;
    bool clusterIsBlank = true;
    bool previousClusterWasWhiteSpace = true;
    // The sentence and paragraph pieces being read.
    bool sentenceHasText = false;
    bool paragraphHasText = false;
    int lineFeeds = 0;

    const auto closeCluster = [&](qsizetype end) {
        if (end == clusterStart)
            return;
        asciiBytes += clusterIsASCII ? end - clusterStart : 1;
        if (end - clusterStart == 1 && isTerminator(units[clusterStart])) {
            if (sentenceHasText)
                ++sentenceCount;
            sentenceHasText = false;
        } else if (!clusterIsBlank) {
            sentenceHasText = true;
        }
    };
    const auto openCluster = [&](qsizetype at, bool whiteSpace) {
        closeCluster(at);
        clusterStart = at;
        clusterIsASCII = true;
        clusterIsBlank = true;
        ++charCount;
        if (!whiteSpace && previousClusterWasWhiteSpace)
            ++wordCount;
        previousClusterWasWhiteSpace = whiteSpace;
    };

    // A line break of U+000A to U+000D at AT.
    const auto countAsciiBreak = [&](qsizetype at) {
        ++lineBreaks;
        if (units[at] == '\r') {
            sawCR = true;
            if (at + 1 < size && units[at + 1] == '\n')
                sawCRLF = true;
        }
    };

    char16_t previousUnit = 0;
    for (qsizetype i = 0; i < size;) {
        const char16_t unit = units[i];
        if (FastPath && !rules.previousIsPrepend() && isPlainUnit(unit, table)) {
            // A run of plain characters (ASCII, and letters, digits, marks of punctuation and
            // spaces that no break rule looks at): every character is a cluster of its own,
            // except a line feed after a carriage return, which joins it.
            qsizetype j = i;
            for (; j < size; ++j) {
                const char16_t u = units[j];
                bool space = false;
                bool blank = false;
                if (u < 0x80) {
                    const quint8 kind = kAscii[u];
                    space = blank = (kind & asciiSpace) != 0;
                    if (kind & asciiLineBreak)
                        countAsciiBreak(j);
                    ++utf8;
                } else {
                    const quint16 packed = table[u];
                    if (packed & notPlainBits)
                        break;
                    space = (packed & whiteSpaceBit) != 0;
                    blank = (packed & blankBit) != 0;
                    utf8 += u < 0x800 ? 2 : 3;
                    ascii = false;
                }
                if (u == '\n') {
                    if (++lineFeeds == 2) {
                        if (paragraphHasText)
                            ++paragraphCount;
                        paragraphHasText = false;
                    }
                } else {
                    lineFeeds = 0;
                    if (!blank)
                        paragraphHasText = true;
                }
                if (!(u == '\n' && previousUnit == '\r')) {
                    openCluster(j, space);
                    clusterIsBlank = blank;
                    clusterIsASCII = u < 0x80;
                }
                previousUnit = u;
            }
            rules.continueAfterASCII(previousUnit);
            i = j;
            continue;
        }
        previousUnit = unit;
        // Paragraph separators are runs of two or more line feeds.
        if (unit == '\n') {
            if (++lineFeeds == 2) {
                if (paragraphHasText)
                    ++paragraphCount;
                paragraphHasText = false;
            }
        } else {
            lineFeeds = 0;
            if (!isBlankUnit(unit, table))
                paragraphHasText = true;
        }
        if (unit < 0x80) {
            // Between two ASCII characters a cluster starts except inside CR LF (and after a
            // prepended mark, which the rules object knows).
            const bool space = unit == ' ' || (unit >= 0x09 && unit <= 0x0D);
            static const Properties asciiOther {other, false, false, conjunctNone};
            Properties properties = asciiOther;
            if (unit == '\r')
                properties.gcb = cr;
            else if (unit == '\n')
                properties.gcb = lf;
            else if (unit < 0x20 || unit == 0x7F)
                properties.gcb = control;
            properties.whiteSpace = space;
            if (rules.startsCluster(properties))
                openCluster(i, space);
            if (!space)
                clusterIsBlank = false;
            if (unit >= 0x0A && unit <= 0x0D)
                countAsciiBreak(i);
            ++utf8;
            ++i;
            continue;
        }
        ascii = false;
        char32_t c = unit;
        qsizetype width = 1;
        if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(units[i + 1])) {
            c = QChar::surrogateToUcs4(unit, units[i + 1]);
            width = 2;
            utf8 += 4;
        } else {
            utf8 += unit < 0x800 ? 2 : 3; // a lone surrogate is written as U+FFFD
        }
        const Properties properties = propertiesOf(c, table);
        if (rules.startsCluster(properties))
            openCluster(i, properties.whiteSpace);
        clusterIsASCII = false;
        if (width == 2 || !isBlankUnit(unit, table))
            clusterIsBlank = false;
        if (isLineBreakUnit(unit))
            ++lineBreaks;
        i += width;
    }
    closeCluster(size);
    if (sentenceHasText)
        ++sentenceCount;
    if (paragraphHasText)
        ++paragraphCount;

    stats.wordCount = wordCount;
    stats.charCount = charCount;
    stats.sentenceCount = sentenceCount;
    stats.paragraphCount = paragraphCount;
    stats.asciiBytes = asciiBytes;
    stats.lineCount = lineBreaks + 1;
    stats.utf8Bytes = utf8;
    stats.utf16Bytes = 2 * qint64(size);
    stats.isASCII = ascii;
    stats.newlineStyle = sawCRLF ? QStringLiteral("CRLF (Windows)")
        : sawCR                  ? QStringLiteral("CR (Classic Mac)")
                                 : QStringLiteral("LF (Unix)");
    stats.readingTime = double(stats.wordCount) / 200.0;
    stats.speakingTime = double(stats.wordCount) / 130.0;
    return stats;
}

} // namespace TextStatistics

namespace TextStatistics {

TextStats analyzeText(QStringView text, bool hasBOM)
{
    return analyze<true>(text, hasBOM);
}

TextStats analyzeTextWithoutFastPath(QStringView text, bool hasBOM)
{
    return analyze<false>(text, hasBOM);
}

QString formatMinutes(double minutes)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, minutes, std::chars_format::fixed, 1);
    return QString::fromLatin1(buffer, result.ptr - buffer) + QStringLiteral(" min");
}

} // namespace TextStatistics
