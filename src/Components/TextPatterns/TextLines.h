#pragma once

#include <QList>
#include <QStringView>

// Lines as the line-classifying text views (HTTP, Markdown) see them: the text is cut at every
// newline character (U+000A, U+000B, U+000C, U+000D, U+0085, U+2028, U+2029), each a separator
// of its own, so "\r\n" leaves an empty line between its two halves and n separators give
// n + 1 lines. Positions are UTF-16 code units.
namespace TextLines {

struct Line
{
    qsizetype start = 0;
    QStringView text; // without its separator
};

[[nodiscard]] bool isNewline(QChar c);
[[nodiscard]] QList<Line> lines(QStringView text);
// The number of lines (1 for the empty text).
[[nodiscard]] int lineCount(QStringView text);
// LINE without blanks (category Zs and tab) at both ends; newline characters are not blanks.
[[nodiscard]] QStringView trimmed(QStringView line);

} // namespace TextLines
