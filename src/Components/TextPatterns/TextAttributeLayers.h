#pragma once

#include "Components/TextViews/TextRange.h"

#include <QList>

#include <optional>
#include <vector>

// Layers colourings the way a text storage takes attributes: each colouring sets some of four
// attributes (colour, background, font, strikethrough) over a range, and a later one replaces an earlier
// one only in the attributes it sets. The result is a list of runs of one style each, ready to
// be laid onto a text's lines. Colours and fonts are small integers the caller maps to values
// (a theme role, a font variant); 0 means "the view's own" and is what a pass starts from.
class TextAttributeLayers final
{
public:
    struct Style
    {
        int color = 0;
        int font = 0;
        bool strikethrough = false;
        int background = 0;

        [[nodiscard]] bool isPlain() const
        {
            return color == 0 && font == 0 && !strikethrough && background == 0;
        }
        friend bool operator==(const Style &, const Style &) = default;
    };
    struct Run
    {
        TextRange range;
        Style style;
    };

    // Covers RANGE (the piece being coloured) with the plain style.
    explicit TextAttributeLayers(TextRange range);

    // Sets the given attributes over RANGE, clipped to the piece.
    void set(TextRange range, std::optional<int> color, std::optional<int> font = std::nullopt,
             std::optional<bool> strikethrough = std::nullopt,
             std::optional<int> background = std::nullopt);

    [[nodiscard]] TextRange range() const { return m_range; }
    // Runs of equal style in text order, plain runs included, covering the whole piece.
    [[nodiscard]] QList<Run> runs() const;

private:
    TextRange m_range;
    std::vector<Style> m_styles; // one per unit of the piece
};
