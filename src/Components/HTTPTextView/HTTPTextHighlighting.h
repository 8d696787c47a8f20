#pragma once

#include "Components/TextViews/TextRange.h"
#include "Theme/ThemeToken.h"

#include <QList>
#include <QStringView>

// The HTTP request text view's colouring, line by line: request lines, header blocks,
// "###" separators, "# @name" lines, comments, "@name = value" file variables and "{{...}}"
// references. Positions are UTF-16 code units of the whole text. Pure functions, so the view
// and its tests share them.
namespace HTTPTextHighlighting {

// One colouring: a colour role over a range, bold where the role's element is.
struct Colouring
{
    TextRange range;
    ThemeToken token = ThemeToken::foreground;
    bool bold = false;

    friend bool operator==(const Colouring &, const Colouring &) = default;
};

// Lines, separators and trimming are those of TextLines.

// The request methods, in the order they are tried ("GET" ... "OPTIONS").
[[nodiscard]] const QList<QStringView> &requestMethods();
// The method a trimmed line begins with, followed by a space; empty when none.
[[nodiscard]] QStringView requestMethodOf(QStringView trimmedLine);

// The colourings of PIECE, which starts at START_INDEX of a text STORAGE_LENGTH units long,
// in the order they are applied (later ones win where they overlap). Colourings that would end
// beyond the storage are left out. The header state starts off at the piece's start.
[[nodiscard]] QList<Colouring> highlightLines(QStringView piece, qsizetype startIndex,
                                              qsizetype storageLength);
// The "{{" and "}}" of every reference in LINE (bold) and the names between them.
[[nodiscard]] QList<Colouring> highlightVariables(QStringView line, qsizetype lineStartIndex);

// Where an incremental pass over the lines starting at LINE_START begins: the nearest request
// or separator line above, or 0.
[[nodiscard]] qsizetype incrementalPassStart(QStringView text, qsizetype lineStart);

} // namespace HTTPTextHighlighting
