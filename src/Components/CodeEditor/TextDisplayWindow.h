#pragma once

#include "Components/CodeEditor/TextSnapshot.h"
#include "Components/TextViews/TextRange.h"

#include <QString>

#include <optional>
#include <vector>

// The part of a true text that a view's display document holds, and where each true position
// sits in it. Qt lays out and shapes a whole block at once, so a display never holds more than a
// window of the text, and a line longer than the segment length is cut into display lines of
// that length (never between the two halves of a surrogate pair). Cuts are counted from the
// start of their true line, so the same line is cut at the same places whatever window holds
// it. Every offset here is a UTF-16 unit. Pure value: any thread.
class TextDisplayWindow final
{
public:
    static constexpr qsizetype defaultSegmentLength = 4096;

    // The whole of TEXT (no window), cut into segments.
    explicit TextDisplayWindow(const TextSnapshot &text = {},
                               qsizetype segmentLength = defaultSegmentLength);

    // The window around [FROM, TO) of TEXT with about MARGIN units either side: it starts at a
    // line start, or at a cut of a long line, and ends at a line end or a cut.
    [[nodiscard]] static TextDisplayWindow around(const TextSnapshot &text, qsizetype from, qsizetype to,
                                                  qsizetype margin,
                                                  qsizetype segmentLength = defaultSegmentLength);

    // The true range the window holds.
    [[nodiscard]] TextRange trueRange() const { return {m_trueStart, m_trueEnd - m_trueStart}; }
    [[nodiscard]] bool contains(qsizetype trueOffset) const
    {
        return trueOffset >= m_trueStart && trueOffset <= m_trueEnd;
    }
    // What the display document holds: the window's text with a "\n" at every cut.
    [[nodiscard]] const QString &displayText() const { return m_displayText; }
    [[nodiscard]] qsizetype segmentLength() const { return m_segmentLength; }
    // The true offsets where display lines were cut.
    [[nodiscard]] const std::vector<qsizetype> &cuts() const { return m_cuts; }

    // A true offset in the display; nothing outside the window. At a cut, the start of the
    // display line after it.
    [[nodiscard]] std::optional<qsizetype> toDisplay(qsizetype trueOffset) const;
    // A display offset as a true one (clamped to the display); both ends of a cut's break map to
    // the cut.
    [[nodiscard]] qsizetype toTrue(qsizetype displayOffset) const;
    // The part of a true range inside the window, in display units; nothing when they do not meet.
    [[nodiscard]] std::optional<TextRange> toDisplay(TextRange trueRange) const;
    [[nodiscard]] TextRange toTrue(TextRange displayRange) const;

    // Where a line of TEXT starting at LINE_START and ending at LINE_END is cut: the first cut at
    // or after FROM (LINE_END when there is none before it).
    [[nodiscard]] static qsizetype cutAtOrAfter(const TextSnapshot &text, qsizetype lineStart,
                                                qsizetype lineEnd, qsizetype from, qsizetype segmentLength);
    // The last cut at or before FROM (LINE_START when there is none after it).
    [[nodiscard]] static qsizetype cutAtOrBefore(const TextSnapshot &text, qsizetype lineStart,
                                                 qsizetype lineEnd, qsizetype from, qsizetype segmentLength);

private:
    TextDisplayWindow(const TextSnapshot &text, qsizetype trueStart, qsizetype trueEnd,
                      qsizetype segmentLength);

    qsizetype m_trueStart = 0;
    qsizetype m_trueEnd = 0;
    qsizetype m_segmentLength = defaultSegmentLength;
    std::vector<qsizetype> m_cuts;
    QString m_displayText;
};
