#pragma once

#include "Components/CodeEditor/TextViewPlacement.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QWidget>

#include <optional>
#include <vector>

// Keeps the shaped glyphs of the lines on screen of a plain text view. A text layout throws
// its glyphs away after every layout and every paint, so each keystroke shaped its line several
// times over (layout, caret position, painting, caret drawing), and a coloured line splits into
// one shaping run per colour. Lines leaving the screen give theirs up again, so memory follows
// the view, not the document. Very long lines are left alone: their glyphs would take more
// memory than the text. Owned by the view; main thread only.
class VisibleGlyphCache final
{
public:
    static constexpr int longestCachedLine = 10000;

    // Before each paint. VIEW is a QPlainTextEdit subclass that befriends this class.
    template<typename View>
    void update(const View &view);

private:
    void keep(const std::vector<QTextBlock> &visible);

    // Cursors, so they follow their blocks through edits.
    std::vector<QTextCursor> m_blocks;
    std::optional<TextViewPlacement> m_placement;
};

template<typename View>
void VisibleGlyphCache::update(const View &view)
{
    // Typing and the caret repaint without moving any line: the lines on screen are the ones
    // already holding their glyphs, unless the text was replaced under them.
    const TextViewPlacement now = TextViewPlacement::of(view);
    const QTextBlock first = view.firstVisibleBlock();
    if (m_placement == now
        && (!first.isValid() || first.layout()->cacheEnabled() || first.length() > longestCachedLine))
        return;
    m_placement = now;
    const int height = view.viewport()->height();
    std::vector<QTextBlock> visible;
    QTextBlock block = first;
    qreal top = block.isValid() ? view.blockBoundingGeometry(block).translated(view.contentOffset()).top() : 0;
    while (block.isValid() && top <= height) {
        if (block.isVisible() && block.length() <= longestCachedLine)
            visible.push_back(block);
        top += view.blockBoundingRect(block).height();
        block = block.next();
    }
    keep(visible);
}
