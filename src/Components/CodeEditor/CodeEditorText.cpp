#include "Components/CodeEditor/CodeEditorText.h"

std::optional<qsizetype> CodeEditorText::characterOffset(int line, int column, const TextSnapshot &text)
{
    if (line <= 0 || column <= 0)
        return std::nullopt;
    const qsizetype length = text.length();
    qsizetype start = 0;
    int current = 1;
    if (length > 0 && line >= 2) {
        do {
            const qsizetype lineBreak = text.indexOf(u'\n', start);
            start = lineBreak < 0 ? length : lineBreak + 1;
            ++current;
        } while (start < length && current < line);
    }
    if (current != line)
        return std::nullopt;
    return std::min(length, start + column - 1);
}

QString CodeEditorText::leadingIndentation(const TextSnapshot &text, qsizetype position)
{
    position = std::clamp<qsizetype>(position, 0, text.length());
    const qsizetype start = text.lastIndexOf(u'\n', position) + 1;
    qsizetype end = start;
    while (end < text.length() && (text.at(end) == u' ' || text.at(end) == u'\t'))
        ++end;
    return text.mid(start, end - start);
}
