#pragma once

#include "Components/MarkdownRendering/MarkdownRenderer.h"

// The Markdown editor preview's theme: the rendering view's basic theme with the text size, the
// paragraph, list-item, code-block and table-cell styles that the two preview settings drive.
// Sizes in em follow the font size; the code block's padding, corners and stroke are fixed.
namespace MarkdownPreviewTheme {

// The extra line spacing in em: the multiplier less one.
[[nodiscard]] double extraSpacing(double lineSpacing);
// FONT_SIZE in points, LINE_SPACING the multiplier, IS_DARK the appearance.
[[nodiscard]] MarkdownRenderer::PageStyle make(double fontSize, double lineSpacing, bool isDark);

} // namespace MarkdownPreviewTheme
