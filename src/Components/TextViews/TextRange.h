#pragma once

#include <QtGlobal>

#include <algorithm>

// A range of UTF-16 code units in a whole text: what the text views exchange with their tools
// (spans, marks, edits, selections). Lengths are never negative in a well-formed range.
struct TextRange
{
    qsizetype location = 0;
    qsizetype length = 0;

    [[nodiscard]] constexpr qsizetype end() const { return location + length; }
    [[nodiscard]] constexpr bool isEmpty() const { return length <= 0; }

    // The overlap of two ranges; empty (at the later start) when they do not meet.
    [[nodiscard]] constexpr TextRange intersected(TextRange other) const
    {
        const qsizetype start = std::max(location, other.location);
        const qsizetype stop = std::min(end(), other.end());
        return {start, std::max<qsizetype>(0, stop - start)};
    }

    friend constexpr bool operator==(const TextRange &, const TextRange &) = default;
};
