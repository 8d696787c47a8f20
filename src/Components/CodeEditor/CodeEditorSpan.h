#pragma once

#include "Components/TextViews/TextRange.h"

#include <QColor>
#include <QFont>

#include <optional>

// One coloured range returned by a highlighter, in document coordinates (UTF-16 offsets into
// the whole text, never relative to the requested range).
struct CodeEditorSpan
{
    TextRange range;
    QColor color;
    // Used only when the highlighter's usesFontAttributes() is true.
    std::optional<QFont> font;
    // Drawn as a strikethrough when present and not 0 (the underline-style number of the
    // original design; every non-zero style strikes the text through once).
    std::optional<int> strikethroughStyle;
};
