#include "Components/MarkdownTextView/MarkdownTextHighlighting.h"

#include "Components/TextPatterns/ICURegularExpression.h"
#include "Components/TextPatterns/TextLines.h"

namespace MarkdownTextHighlighting {

namespace {

using TextLines::Line;
using TextLines::lines;
using TextLines::trimmed;

const ICURegularExpression &pattern(int which)
{
    static const std::vector<ICURegularExpression> patterns = [] {
        const char16_t *sources[] = {
            u"^(#{1,6})\\s+",
            u"^[\\-\\*\\+]\\s",
            u"^\\d+\\.\\s",
            u"^[\\-\\*\\+\\d\\.]+\\s",
            u"^(\\-{3,}|\\*{3,}|_{3,})$",
            u"(?<!`)(`(?!`)[^`]+`(?!`))",
            u"\\*\\*[^*]+\\*\\*|__[^_]+__",
            u"(?<!\\*)\\*(?!\\*)[^*|\\n]+\\*(?!\\*)|(?<!_)_(?!_)[^_|\\n]+_(?!_)",
            u"\\[[^\\]]+\\]\\([^\\)]+\\)",
            u"~~[^~]+~~",
        };
        std::vector<ICURegularExpression> compiled;
        for (const char16_t *source : sources)
            compiled.push_back(*ICURegularExpression::compile(QString::fromUtf16(source)));
        return compiled;
    }();
    return patterns[static_cast<size_t>(which)];
}

enum Pattern {
    Heading,
    BulletItem,
    NumberedItem,
    ListMarker,
    Rule,
    InlineCode,
    Bold,
    Italic,
    Link,
    Strikethrough,
};

bool isFenceLine(QStringView trim)
{
    return trim.startsWith(u"```");
}

bool isRuleLine(QStringView trim)
{
    return pattern(Rule).matchesAtStart(trim);
}

// Offset of TRIM inside LINE (TRIM is a sub-view of LINE).
qsizetype trimOffset(QStringView line, QStringView trim)
{
    return trim.isEmpty() ? 0 : trim.data() - line.data();
}

// Whether the text before OFFSET leaves a fence open, read in place.
bool inFenceBefore(QStringView fullText, qsizetype offset)
{
    bool inFence = false;
    qsizetype lineStart = 0;
    while (lineStart < offset) {
        qsizetype lineEnd = lineStart;
        while (lineEnd < offset && !TextLines::isNewline(fullText[lineEnd]))
            ++lineEnd;
        inFence ^= isFenceLine(trimmed(fullText.mid(lineStart, lineEnd - lineStart)));
        lineStart = lineEnd + 1;
    }
    return inFence;
}

// The inline segments of FULL_TEXT within [FROM, FROM + LENGTH), a range of whole lines, given
// the fence state at FROM: the same as the whole text's segments cut to the range, found
// from the range's own lines.
QList<TextRange> segmentsWithin(QStringView fullText, qsizetype from, qsizetype length, bool inFence)
{
    QList<TextRange> segments;
    const qsizetype to = from + length;
    auto close = [&segments, to](qsizetype start, qsizetype end) {
        end = std::min(end, to);
        if (end > start)
            segments.append({start, end - start});
    };
    qsizetype segmentStart = from;
    for (const Line &line : lines(fullText.mid(from, length))) {
        const qsizetype lineStart = from + line.start;
        const QStringView trim = trimmed(line.text);
        const qsizetype after = std::min(fullText.size(), lineStart + line.text.size() + 1);
        if (isFenceLine(trim)) {
            if (!inFence)
                close(segmentStart, lineStart);
            inFence = !inFence;
            if (!inFence)
                segmentStart = after;
            continue;
        }
        if (inFence)
            continue;
        if (isRuleLine(trim)) {
            close(segmentStart, lineStart);
            segmentStart = after;
        }
    }
    if (!inFence)
        close(segmentStart, to);
    return segments;
}

} // namespace

QList<TextRange> inlineSegments(QStringView fullText)
{
    return segmentsWithin(fullText, 0, fullText.size(), false);
}

TextAttributeLayers highlight(QStringView fullText, qsizetype startIndex, qsizetype pieceLength)
{
    const qsizetype length = fullText.size();
    startIndex = std::clamp<qsizetype>(startIndex, 0, length);
    pieceLength = std::clamp<qsizetype>(pieceLength, 0, length - startIndex);
    TextAttributeLayers layers({startIndex, pieceLength});
    const QStringView piece = fullText.mid(startIndex, pieceLength);

    const bool inFenceAtStart = inFenceBefore(fullText, startIndex);
    bool inFence = inFenceAtStart;

    // Block pass.
    for (const Line &entry : lines(piece)) {
        const qsizetype lineStart = startIndex + entry.start;
        const QStringView line = entry.text;
        if (lineStart + line.size() > length)
            continue;
        const TextRange whole{lineStart, line.size()};
        const QStringView trim = trimmed(line);
        const qsizetype offset = lineStart + trimOffset(line, trim);
        if (isFenceLine(trim)) {
            inFence = !inFence;
            layers.set(whole, colorOf(ThemeToken::string), CodeFont);
        } else if (inFence) {
            layers.set(whole, colorOf(ThemeToken::string), CodeFont);
        } else if (const auto marker = pattern(Heading).prefixMatchLength(trim)) {
            qsizetype level = 0;
            while (level < trim.size() && trim[level] == u'#')
                ++level;
            layers.set(whole, std::nullopt, HeadingFont + int(level));
            layers.set({offset, *marker}, colorOf(ThemeToken::type));
        } else if (trim.startsWith(u'>')) {
            layers.set(whole, colorOf(ThemeToken::comment));
        } else if (pattern(BulletItem).matchesAtStart(trim) || pattern(NumberedItem).matchesAtStart(trim)) {
            if (const auto marker = pattern(ListMarker).prefixMatchLength(trim))
                layers.set({offset, *marker}, colorOf(ThemeToken::constant));
        } else if (isRuleLine(trim)) {
            layers.set(whole, colorOf(ThemeToken::comment));
        }
    }

    // Inline pass, over the parts outside fences and rules.
    struct InlineRule
    {
        Pattern pattern;
        ThemeToken token;
        int font;
        bool strikethrough;
    };
    static constexpr InlineRule rules[] = {
        {InlineCode, ThemeToken::string, CodeFont, false},
        {Bold, ThemeToken::keyword, BoldFont, false},
        {Italic, ThemeToken::variable, ItalicFont, false},
        {Link, ThemeToken::function, BaseFont, false},
        {Strikethrough, ThemeToken::comment, BaseFont, true},
    };
    for (const TextRange part : segmentsWithin(fullText, startIndex, pieceLength, inFenceAtStart)) {
        for (const InlineRule &rule : rules) {
            for (const TextRange match : pattern(rule.pattern).matches(fullText, part.location, part.end())) {
                if (match.end() > length)
                    continue;
                if (rule.strikethrough)
                    layers.set(match, colorOf(rule.token), rule.font, true);
                else
                    layers.set(match, colorOf(rule.token), rule.font);
            }
        }
    }
    return layers;
}

} // namespace MarkdownTextHighlighting
