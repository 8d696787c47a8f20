#include "Components/CodeEditor/TextDisplayWindow.h"

#include <algorithm>

namespace {

// Line starts and ends around POSITION (a "\n" ends a line and is not part of it).
qsizetype lineStartBefore(const TextSnapshot &text, qsizetype position)
{
    return text.lastIndexOf(u'\n', position) + 1;
}

qsizetype lineEndAfter(const TextSnapshot &text, qsizetype position)
{
    const qsizetype end = text.indexOf(u'\n', position);
    return end < 0 ? text.length() : end;
}

// The K-th cut of the line starting at LINE_START, one unit earlier when it would split a
// surrogate pair.
qsizetype nthCut(const TextSnapshot &text, qsizetype lineStart, qsizetype k, qsizetype segmentLength)
{
    const qsizetype cut = lineStart + k * segmentLength;
    if (cut > 0 && cut < text.length() && text.at(cut - 1).isHighSurrogate() && text.at(cut).isLowSurrogate())
        return cut - 1;
    return cut;
}

} // namespace

TextDisplayWindow::TextDisplayWindow(const TextSnapshot &text, qsizetype segmentLength)
    : TextDisplayWindow(text, 0, text.length(), segmentLength)
{
}

TextDisplayWindow::TextDisplayWindow(const TextSnapshot &text, qsizetype trueStart, qsizetype trueEnd,
                                     qsizetype segmentLength)
    : m_trueStart(trueStart), m_trueEnd(trueEnd), m_segmentLength(std::max<qsizetype>(2, segmentLength))
{
    qsizetype lineStart = lineStartBefore(text, m_trueStart);
    qsizetype position = m_trueStart;
    while (position < m_trueEnd) {
        const qsizetype lineEnd = lineEndAfter(text, position);
        const qsizetype stop = std::min(lineEnd, m_trueEnd);
        for (qsizetype cut = cutAtOrAfter(text, lineStart, lineEnd, position + 1, m_segmentLength);
             cut < stop; cut = cutAtOrAfter(text, lineStart, lineEnd, cut + 1, m_segmentLength))
            m_cuts.push_back(cut);
        position = lineEnd + 1;
        lineStart = position;
    }
    m_displayText.reserve(m_trueEnd - m_trueStart + qsizetype(m_cuts.size()));
    qsizetype from = m_trueStart;
    for (const qsizetype cut : m_cuts) {
        m_displayText += text.mid(from, cut - from);
        m_displayText += u'\n';
        from = cut;
    }
    m_displayText += text.mid(from, m_trueEnd - from);
}

TextDisplayWindow TextDisplayWindow::around(const TextSnapshot &text, qsizetype from, qsizetype to,
                                            qsizetype margin, qsizetype segmentLength)
{
    segmentLength = std::max<qsizetype>(2, segmentLength);
    margin = std::max<qsizetype>(0, margin);
    from = std::clamp<qsizetype>(from, 0, text.length());
    to = std::clamp<qsizetype>(to, from, text.length());

    const qsizetype wantedStart = std::max<qsizetype>(0, from - margin);
    const qsizetype startLine = lineStartBefore(text, wantedStart);
    qsizetype start = startLine;
    if (wantedStart - startLine > margin)
        start = cutAtOrBefore(text, startLine, lineEndAfter(text, wantedStart), wantedStart, segmentLength);

    const qsizetype wantedEnd = std::min(text.length(), to + margin);
    const qsizetype endLine = lineEndAfter(text, wantedEnd);
    qsizetype end = endLine;
    if (endLine - wantedEnd > margin)
        end = cutAtOrAfter(text, lineStartBefore(text, wantedEnd), endLine, wantedEnd, segmentLength);
    return TextDisplayWindow(text, start, end, segmentLength);
}

qsizetype TextDisplayWindow::cutAtOrAfter(const TextSnapshot &text, qsizetype lineStart, qsizetype lineEnd,
                                          qsizetype from, qsizetype segmentLength)
{
    for (qsizetype k = std::max<qsizetype>(1, (from - lineStart) / segmentLength);; ++k) {
        const qsizetype cut = nthCut(text, lineStart, k, segmentLength);
        if (cut >= lineEnd)
            return lineEnd;
        if (cut >= from)
            return cut;
    }
}

qsizetype TextDisplayWindow::cutAtOrBefore(const TextSnapshot &text, qsizetype lineStart, qsizetype lineEnd,
                                           qsizetype from, qsizetype segmentLength)
{
    for (qsizetype k = (from - lineStart) / segmentLength + 1; k >= 1; --k) {
        const qsizetype cut = nthCut(text, lineStart, k, segmentLength);
        if (cut <= from && cut < lineEnd)
            return cut;
    }
    return lineStart;
}

std::optional<qsizetype> TextDisplayWindow::toDisplay(qsizetype trueOffset) const
{
    if (!contains(trueOffset))
        return std::nullopt;
    const auto before = std::upper_bound(m_cuts.begin(), m_cuts.end(), trueOffset) - m_cuts.begin();
    return trueOffset - m_trueStart + before;
}

qsizetype TextDisplayWindow::toTrue(qsizetype displayOffset) const
{
    displayOffset = std::clamp<qsizetype>(displayOffset, 0, m_displayText.size());
    // The I-th cut's break sits at display offset cut - start + i.
    qsizetype low = 0;
    qsizetype high = qsizetype(m_cuts.size());
    while (low < high) {
        const qsizetype middle = (low + high) / 2;
        if (m_cuts[middle] - m_trueStart + middle < displayOffset)
            low = middle + 1;
        else
            high = middle;
    }
    return displayOffset - low + m_trueStart;
}

std::optional<TextRange> TextDisplayWindow::toDisplay(TextRange trueRange) const
{
    const qsizetype start = std::max(trueRange.location, m_trueStart);
    const qsizetype end = std::min(trueRange.end(), m_trueEnd);
    if (start > end)
        return std::nullopt;
    const qsizetype displayStart = *toDisplay(start);
    // A range ending at a cut ends before the break.
    const qsizetype displayEnd = end > start ? *toDisplay(end) - (std::binary_search(m_cuts.begin(), m_cuts.end(), end) ? 1 : 0)
                                             : displayStart;
    return TextRange{displayStart, std::max<qsizetype>(0, displayEnd - displayStart)};
}

TextRange TextDisplayWindow::toTrue(TextRange displayRange) const
{
    const qsizetype start = toTrue(displayRange.location);
    return {start, std::max<qsizetype>(0, toTrue(displayRange.end()) - start)};
}
