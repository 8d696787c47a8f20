#pragma once

#include "Components/TextViews/TextRange.h"

#include <QString>
#include <QStringView>

#include <optional>

class TextSnapshot;

// The YAML front-matter block at the top of a Markdown text: a first line that is "---" once
// trimmed, up to and including the next line that is "---" or "..." once trimmed. Used by the
// Markdown highlighter (to colour it as YAML) and by the preview (which leaves it out). Lines end
// the way the platform's text system ends them (LF, CR, CRLF, U+0085, U+2028, U+2029). Pure.
namespace MarkdownFrontmatter {

// The block's range, from 0 to the end of its closing line, terminator included.
[[nodiscard]] std::optional<TextRange> range(QStringView text);
[[nodiscard]] std::optional<TextRange> range(const TextSnapshot &text);
// The text after the block; the text unchanged when there is none.
[[nodiscard]] QString body(const QString &text);

// The platform's line rule: the end of the line that starts at START (terminator included),
// and the length of the terminator before that end.
struct LineBounds
{
    qsizetype start = 0;
    qsizetype contentsEnd = 0;
    qsizetype end = 0;
};
[[nodiscard]] LineBounds lineAt(QStringView text, qsizetype start);

} // namespace MarkdownFrontmatter
