#pragma once

#include <QString>

// A one-based line and column; the column counts UTF-16 units from the line's start.
struct JSONLineColumn
{
    qsizetype line = 1;
    qsizetype column = 1;
    friend bool operator==(const JSONLineColumn &, const JSONLineColumn &) = default;
};

namespace JSONTextPosition {

// Where OFFSET (clamped to the text) lies. Lines end after a line feed, a carriage return, the
// pair of both, U+0085, U+2028 or U+2029; an offset just after a terminator is column 1 of the
// next line, and the end of a text lies one column after its last character.
[[nodiscard]] JSONLineColumn lineColumn(const QString &text, qsizetype offset);

} // namespace JSONTextPosition
