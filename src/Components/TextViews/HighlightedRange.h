#pragma once

#include "Components/TextViews/TextRange.h"

#include <QColor>

// A background mark a tool lays over a text view's text (search hits, selections from other
// panes); drawn only, never part of the document.
struct HighlightedRange
{
    TextRange range;
    QColor color;

    friend bool operator==(const HighlightedRange &, const HighlightedRange &) = default;
};
