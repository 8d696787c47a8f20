#pragma once

#include "Components/CodeEditor/TextSnapshot.h"

#include <optional>

// Text questions the code editor answers for its tools: where a line and column lie, and
// which indentation a new line takes. Lines are separated by "\n".
namespace CodeEditorText {

// The offset of LINE and COLUMN (both from 1; the column in UTF-16 units from the line's
// start). The column is limited only by the end of the text, so a column past its line's end
// lands on the following lines. None for a line that does not exist or values below 1.
[[nodiscard]] std::optional<qsizetype> characterOffset(int line, int column, const TextSnapshot &text);

// The spaces and tabs that start the line holding POSITION, whatever the position in it.
[[nodiscard]] QString leadingIndentation(const TextSnapshot &text, qsizetype position);

} // namespace CodeEditorText
