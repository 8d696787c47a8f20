#include "Modules/Text/MarkdownEditor/MarkdownFrontmatter.h"

#include "Components/CodeEditor/TextSnapshot.h"

namespace MarkdownFrontmatter {

namespace {

bool isTerminator(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r' || u == 0x85 || u == 0x2028 || u == 0x2029;
}

bool isDelimiter(QStringView line, bool allowDots)
{
    const QStringView trimmed = line.trimmed();
    return trimmed == u"---" || (allowDots && trimmed == u"...");
}

} // namespace

LineBounds lineAt(QStringView text, qsizetype start)
{
    qsizetype i = start;
    const qsizetype n = text.size();
    while (i < n && !isTerminator(text[i]))
        ++i;
    LineBounds bounds{start, i, i};
    if (i < n) {
        bounds.end = i + 1;
        if (text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            bounds.end = i + 2;
    }
    return bounds;
}

std::optional<TextRange> range(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    LineBounds line = lineAt(text, 0);
    if (!isDelimiter(text.mid(0, line.contentsEnd), false))
        return std::nullopt;
    while (line.end < text.size()) {
        line = lineAt(text, line.end);
        if (isDelimiter(text.mid(line.start, line.contentsEnd - line.start), true))
            return TextRange{0, line.end};
    }
    return std::nullopt;
}

std::optional<TextRange> range(const TextSnapshot &text)
{
    if (text.isEmpty())
        return std::nullopt;
    // Most documents have none: the first line settles it without copying the text.
    const QString head = text.mid(0, 256);
    const LineBounds first = lineAt(head, 0);
    if (first.contentsEnd == head.size() && head.size() < text.length()) {
        // A first line longer than the sample is never a delimiter unless it is all blanks.
        if (!head.trimmed().isEmpty())
            return std::nullopt;
    } else if (!isDelimiter(QStringView(head).mid(0, first.contentsEnd), false)) {
        return std::nullopt;
    }
    const QString whole = text.toString();
    return range(QStringView(whole));
}

QString body(const QString &text)
{
    const auto block = range(QStringView(text));
    return block ? text.mid(block->end()) : text;
}

} // namespace MarkdownFrontmatter
