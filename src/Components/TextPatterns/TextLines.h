#pragma once

#include "Components/TextViews/TextRange.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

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

// The start of the first line and the end (separator included; "\r\n" as one) of the last line
// that EDITED touches: the line of its last character, or of its position when it is empty.
[[nodiscard]] TextRange touchedLines(QStringView text, TextRange edited);
// The lines an edit's colours must be laid on again: those it touches and the line its end
// lies in. A line break typed or pasted starts a new document block, and a new block starts
// without formats, so the text after the break needs its colours anew.
[[nodiscard]] TextRange editedLines(QStringView text, TextRange edited);

// Lines as the platform's text system delimits them, for caret jumps: line feed, carriage
// return, both together (one terminator), U+0085, U+2028 and U+2029.
// The offset at which LINE (from 1) starts; one past the last line resolves to the text's
// end. Nothing for a line below 1 or one that does not exist.
[[nodiscard]] std::optional<qsizetype> platformLineStart(int line, QStringView text);
// The end of the platform line that starts at START, its terminator included.
[[nodiscard]] qsizetype platformLineEnd(QStringView text, qsizetype start);
// The spaces and tabs that begin the platform line holding OFFSET.
[[nodiscard]] QString leadingIndentation(QStringView text, qsizetype offset);

} // namespace TextLines
