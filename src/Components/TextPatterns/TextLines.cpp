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

} // namespace TextLines
