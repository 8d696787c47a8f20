#pragma once

#include <QString>

namespace StringExtensions {

// Re-indents JSON text character by character without parsing or validating it: two spaces per
// level, ": " after a colon, white space outside strings dropped, strings copied untouched (a
// backslash escapes the next character). Never fails and never loses a character; with more
// closing than opening brackets the indentation stays at zero.
[[nodiscard]] QString formattedJSON(const QString &text);

} // namespace StringExtensions
