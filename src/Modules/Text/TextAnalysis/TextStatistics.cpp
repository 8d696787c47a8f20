#include "Modules/Text/TextAnalysis/TextStatistics.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <array>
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

// The Basic Multilingual Plane's properties, packed, made once.
const std::array<quint16, 65536> &bmpTable()
{
    static std::array<quint16, 65536> table;
    static std::once_flag once;
    std::call_once(once, [] {
        for (char32_t c = 0; c < 65536; ++c) {
            const Properties p = lookUp(c);
            table[c] = quint16(p.gcb | (p.extendedPictographic ? 0x20 : 0) | (p.whiteSpace ? 0x40 : 0)
                               | (p.conjunct << 8));
        }
    });
    return table;
}

Properties propertiesOf(char32_t c, const std::array<quint16, 65536> &table)
{
    if (c < 65536) {
        const quint16 packed = table[c];
        return {Gcb(packed & 0x1F), (packed & 0x20) != 0, (packed & 0x40) != 0, Conjunct(packed >> 8)};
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
    // The state after a run of ASCII characters ending with LAST.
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
        stats.asciiBytes += clusterIsASCII ? end - clusterStart : 1;
        if (end - clusterStart == 1 && isTerminator(units[clusterStart])) {
            if (sentenceHasText)
                ++stats.sentenceCount;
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
        ++stats.charCount;
        if (!whiteSpace && previousClusterWasWhiteSpace)
            ++stats.wordCount;
        previousClusterWasWhiteSpace = whiteSpace;
    };

    char16_t previousUnit = 0;
    for (qsizetype i = 0; i < size;) {
        const char16_t unit = units[i];
        if (FastPath && unit < 0x80 && !rules.previousIsPrepend()) {
            // A run of ASCII: every character is a cluster of its own, except a line feed
            // after a carriage return, which joins it.
            qsizetype j = i;
            for (; j < size && units[j] < 0x80; ++j) {
                const char16_t u = units[j];
                const quint8 kind = kAscii[u];
                if (u == '\n') {
                    if (++lineFeeds == 2) {
                        if (paragraphHasText)
                            ++stats.paragraphCount;
                        paragraphHasText = false;
                    }
                } else {
                    lineFeeds = 0;
                    if (!(kind & asciiSpace))
                        paragraphHasText = true;
                }
                if (!(u == '\n' && previousUnit == '\r')) {
                    openCluster(j, (kind & asciiSpace) != 0);
                    clusterIsBlank = (kind & asciiSpace) != 0;
                }
                if (kind & asciiLineBreak)
                    ++lineBreaks;
                if (u == '\r') {
                    sawCR = true;
                    if (j + 1 < size && units[j + 1] == '\n')
                        sawCRLF = true;
                }
                previousUnit = u;
            }
            utf8 += j - i;
            rules.continueAfterASCII(previousUnit);
            i = j;
            continue;
        }
        previousUnit = unit;
        // Paragraph separators are runs of two or more line feeds.
        if (unit == '\n') {
            if (++lineFeeds == 2) {
                if (paragraphHasText)
                    ++stats.paragraphCount;
                paragraphHasText = false;
            }
        } else {
            lineFeeds = 0;
            if (!isBlankUnit(unit))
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
                ++lineBreaks;
            if (unit == '\r') {
                sawCR = true;
                if (i + 1 < size && units[i + 1] == '\n')
                    sawCRLF = true;
            }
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
        if (width == 2 || !isBlankUnit(unit))
            clusterIsBlank = false;
        if (isLineBreakUnit(unit))
            ++lineBreaks;
        i += width;
    }
    closeCluster(size);
    if (sentenceHasText)
        ++stats.sentenceCount;
    if (paragraphHasText)
        ++stats.paragraphCount;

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
