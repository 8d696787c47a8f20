#pragma once

#include <QColor>

// The colours of the parts of a regular-expression pattern, for the light and the dark
// appearance, built from the application's named colours. The regex tester's highlighter and
// the regex pattern text view share them.
enum class RegexTheme { light, dark };

namespace RegexThemes {

[[nodiscard]] QColor foreground(RegexTheme theme);
[[nodiscard]] QColor parenthesis(RegexTheme theme);
[[nodiscard]] QColor parenthesisBackground(RegexTheme theme);
[[nodiscard]] QColor bracket(RegexTheme theme);
[[nodiscard]] QColor bracketBackground(RegexTheme theme);
[[nodiscard]] QColor beginEnd(RegexTheme theme);
[[nodiscard]] QColor escape(RegexTheme theme);
[[nodiscard]] QColor escapeBackground(RegexTheme theme);
[[nodiscard]] QColor shorthand(RegexTheme theme);
[[nodiscard]] QColor quantifier(RegexTheme theme);
[[nodiscard]] QColor quantifierBackground(RegexTheme theme);

} // namespace RegexThemes
