#pragma once

#include "Components/TextPatterns/TextAttributeLayers.h"

#include <QStringView>

// The colouring of a regular-expression pattern by seven fixed expression passes, in order:
// balanced groups (nine levels), character classes, anchors, escapes, shorthand classes,
// letters and digits (back to the plain colour), quantifiers. A later pass overwrites the
// colour (and, where it sets one, the background) of an earlier one.
namespace RegexPatternHighlighting {

// The parts a colour or background attribute names (0 is the text view's own).
enum Role : int {
    Plain = 0,
    Foreground,
    Parenthesis,
    ParenthesisBackground,
    Bracket,
    BracketBackground,
    BeginEnd,
    Escape,
    EscapeBackground,
    Shorthand,
    Quantifier,
    QuantifierBackground,
};

// The seven patterns, in pass order, as given to the regular-expression engine.
[[nodiscard]] const QList<QString> &passPatterns();

// Layers over the whole of PATTERN_TEXT; colours and backgrounds hold Role values.
[[nodiscard]] TextAttributeLayers highlight(QStringView patternText);

} // namespace RegexPatternHighlighting
