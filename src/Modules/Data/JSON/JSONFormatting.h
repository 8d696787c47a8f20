#pragma once

#include <QString>

// The Copy menu's modes, in menu order.
enum class JSONCopyMode { plain, escaped, minified, filtered };

// The text operations behind the JSON tool's Copy and Format menus. Pure; any thread.
namespace JSONFormatting {

// What a Copy command puts on the pasteboard for the committed TEXT.
[[nodiscard]] QString copyText(JSONCopyMode mode, const QString &text);

// TEXT for use inside a string literal: backslashes doubled, then quotation marks and line
// feeds escaped; carriage returns and tabs stay as they are.
[[nodiscard]] QString escapedForCopy(const QString &text);

// Removes white space outside strings without parsing; strings are copied whole. A quotation
// mark preceded by an odd run of backslashes neither opens nor closes a string.
[[nodiscard]] QString minifyJSON(const QString &text);

// The smart formatter's layout of TEXT when it is standard JSON (no comments, an object or an
// array at the top level, every string a valid literal); otherwise TEXT unchanged.
[[nodiscard]] QString smartFormatJSON(const QString &text);

} // namespace JSONFormatting
