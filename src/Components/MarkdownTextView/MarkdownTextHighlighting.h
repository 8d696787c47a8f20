#pragma once

#include "Components/TextPatterns/TextAttributeLayers.h"
#include "Theme/ThemeToken.h"

#include <QStringView>

// The Markdown text view's colouring with regular expressions: a block pass line by line
// (fences, headings, quotes, list markers, rules) and an inline pass (code, bold, italic,
// links, strikethrough) over the text outside fenced blocks and rules. Positions are UTF-16
// code units of the whole text. Pure functions.
namespace MarkdownTextHighlighting {

// The font variants of the layers' font attribute (0 is the view's base font).
enum Font : int {
    BaseFont = 0,
    BoldFont = 1,
    ItalicFont = 2,
    CodeFont = 3,
    // HeadingFont + n for a heading of level n (1 to 6).
    HeadingFont = 10,
};

// The layers' colour attribute for a theme role (0 is the view's foreground).
[[nodiscard]] constexpr int colorOf(ThemeToken token) { return static_cast<int>(token) + 1; }
[[nodiscard]] constexpr ThemeToken tokenOf(int color) { return static_cast<ThemeToken>(color - 1); }

// Colours the piece of FULL_TEXT that starts at START_INDEX and is PIECE_LENGTH units long;
// the fence state at its start comes from the lines before it.
[[nodiscard]] TextAttributeLayers highlight(QStringView fullText, qsizetype startIndex,
                                            qsizetype pieceLength);

// The parts of FULL_TEXT outside fenced blocks and rule lines, where inline colours apply.
[[nodiscard]] QList<TextRange> inlineSegments(QStringView fullText);

} // namespace MarkdownTextHighlighting
