#include "Components/TextPatterns/TextLines.h"

namespace TextLines {

bool isNewline(QChar c)
{
    switch (c.unicode()) {
    case 0x000A:
    case 0x000B:
    case 0x000C:
    case 0x000D:
    case 0x0085:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

QList<Line> lines(QStringView text)
{
    QList<Line> result;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isNewline(text[i])) {
            result.append({start, text.mid(start, i - start)});
            start = i + 1;
        }
    }
    result.append({start, text.mid(start)});
    return result;
}

int lineCount(QStringView text)
{
    int count = 1;
    for (const QChar c : text)
        count += isNewline(c) ? 1 : 0;
    return count;
}

namespace {
bool isBlank(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}
} // namespace

QStringView trimmed(QStringView line)
{
    qsizetype from = 0;
    qsizetype to = line.size();
    while (from < to && isBlank(line[from]))
        ++from;
    while (to > from && isBlank(line[to - 1]))
        --to;
    return line.mid(from, to - from);
}

TextRange touchedLines(QStringView text, TextRange edited)
{
    const qsizetype length = text.size();
    const qsizetype from = std::clamp<qsizetype>(edited.location, 0, length);
    const qsizetype to = std::clamp<qsizetype>(edited.end(), from, length);
    qsizetype start = from;
    while (start > 0 && !isNewline(text[start - 1]))
        --start;
    // The line of the edit's last character (or of its position, when it is empty), with
    // its separator.
    qsizetype end = to;
    if (to == from || !isNewline(text[to - 1])) {
        while (end < length && !isNewline(text[end]))
            ++end;
        if (end < length)
            ++end;
    }
    if (end > 0 && end < length && text[end - 1] == u'\r' && text[end] == u'\n')
        ++end;
    return {start, end - start};
}

TextRange editedLines(QStringView text, TextRange edited)
{
    const TextRange touched = touchedLines(text, edited);
    const TextRange last = touchedLines(text, {edited.end(), 0});
    const qsizetype end = std::max(touched.end(), last.end());
    return {touched.location, end - touched.location};
}

namespace {
bool isPlatformLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r' || u == 0x0085 || u == 0x2028 || u == 0x2029;
}
} // namespace

qsizetype platformLineEnd(QStringView text, qsizetype start)
{
    qsizetype i = start;
    while (i < text.size() && !isPlatformLineBreak(text[i]))
        ++i;
    if (i < text.size()) {
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            return i + 2;
        return i + 1;
    }
    return i;
}

std::optional<qsizetype> platformLineStart(int line, QStringView text)
{
    if (line < 1)
        return std::nullopt;
    qsizetype offset = 0;
    int counter = 1;
    if (!text.isEmpty() && line != 1) {
        do {
            offset = platformLineEnd(text, offset);
            ++counter;
        } while (offset < text.size() && counter < line);
    }
    if (counter == line)
        return offset;
    return std::nullopt;
}

QString leadingIndentation(QStringView text, qsizetype offset)
{
    if (text.isEmpty())
        return {};
    offset = std::clamp<qsizetype>(offset, 0, text.size());
    qsizetype start = offset;
    while (start > 0 && !isPlatformLineBreak(text[start - 1]))
        --start;
    qsizetype end = start;
    while (end < text.size() && (text[end] == u' ' || text[end] == u'\t'))
        ++end;
    return text.mid(start, end - start).toString();
}

} // namespace TextLines
