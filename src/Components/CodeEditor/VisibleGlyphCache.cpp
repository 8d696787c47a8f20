#include "Components/CodeEditor/VisibleGlyphCache.h"

#include <algorithm>

void VisibleGlyphCache::keep(const std::vector<QTextBlock> &visible)
{
    auto contains = [](const std::vector<QTextBlock> &blocks, const QTextBlock &b) {
        return std::find(blocks.begin(), blocks.end(), b) != blocks.end();
    };
    std::vector<QTextBlock> seen;
    seen.reserve(m_blocks.size());
    for (const QTextCursor &cursor : m_blocks) {
        const QTextBlock cached = cursor.block();
        if (!cached.isValid() || contains(seen, cached))
            continue;
        seen.push_back(cached);
        if (contains(visible, cached))
            continue;
        QTextLayout *layout = cached.layout();
        if (layout->cacheEnabled()) {
            layout->setCacheEnabled(false);
            // Frees the glyphs; the block is laid out again when it is next shown.
            layout->clearLayout();
        }
    }
    std::vector<QTextCursor> cursors;
    cursors.reserve(visible.size());
    for (const QTextBlock &b : visible) {
        b.layout()->setCacheEnabled(true);
        cursors.emplace_back(b);
    }
    m_blocks = std::move(cursors);
}
