#include "Components/TextPatterns/TextAttributeLayers.h"

#include <algorithm>

TextAttributeLayers::TextAttributeLayers(TextRange range)
    : m_range{range.location, std::max<qsizetype>(0, range.length)},
      m_styles(static_cast<size_t>(m_range.length))
{
}

void TextAttributeLayers::set(TextRange range, std::optional<int> color, std::optional<int> font,
                              std::optional<bool> strikethrough, std::optional<int> background)
{
    const TextRange clipped = range.intersected(m_range);
    if (clipped.isEmpty())
        return;
    const auto from = static_cast<size_t>(clipped.location - m_range.location);
    const auto to = from + static_cast<size_t>(clipped.length);
    for (size_t i = from; i < to; ++i) {
        Style &style = m_styles[i];
        if (color)
            style.color = *color;
        if (font)
            style.font = *font;
        if (strikethrough)
            style.strikethrough = *strikethrough;
        if (background)
            style.background = *background;
    }
}

QList<TextAttributeLayers::Run> TextAttributeLayers::runs() const
{
    QList<Run> result;
    size_t i = 0;
    while (i < m_styles.size()) {
        size_t j = i + 1;
        while (j < m_styles.size() && m_styles[j] == m_styles[i])
            ++j;
        result.append({{m_range.location + qsizetype(i), qsizetype(j - i)}, m_styles[i]});
        i = j;
    }
    return result;
}
