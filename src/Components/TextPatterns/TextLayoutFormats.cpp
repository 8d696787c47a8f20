#include "Components/TextPatterns/TextLayoutFormats.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace TextLayoutFormats {

FormatRanges outside(const FormatRanges &ranges, int from, int to)
{
    FormatRanges result;
    for (const QTextLayout::FormatRange &range : ranges) {
        const int end = range.start + range.length;
        if (end <= from || range.start >= to) {
            result.append(range);
            continue;
        }
        if (range.start < from)
            result.append({range.start, from - range.start, range.format});
        if (end > to)
            result.append({to, end - to, range.format});
    }
    return result;
}

FormatRanges clippedTo(const FormatRanges &ranges, int from, int to)
{
    FormatRanges result;
    for (const QTextLayout::FormatRange &range : ranges) {
        const int start = std::max(range.start, from);
        const int end = std::min(range.start + range.length, to);
        if (end > start)
            result.append({start, end - start, range.format});
    }
    return result;
}

void apply(QTextDocument *document, const TextAttributeLayers &layers,
           const std::function<QTextCharFormat(const TextAttributeLayers::Style &)> &formatFor)
{
    if (!document)
        return;
    const TextRange range = layers.range();
    const QList<TextAttributeLayers::Run> runs = layers.runs();
    qsizetype runIndex = 0;
    int dirtyFrom = -1;
    int dirtyTo = -1;
    // A block that ends exactly at the range's start still holds its line's last character.
    for (QTextBlock block = document->findBlock(int(range.location));
         block.isValid() && block.position() <= range.end(); block = block.next()) {
        const int blockStart = block.position();
        const int lineLength = block.length() - 1;
        const int clipFrom = int(std::max<qsizetype>(0, range.location - blockStart));
        const int clipTo = int(std::min<qsizetype>(lineLength, range.end() - blockStart));
        if (clipTo < clipFrom)
            break;
        FormatRanges wanted;
        while (runIndex < runs.size() && runs[runIndex].range.end() <= blockStart + clipFrom)
            ++runIndex;
        for (qsizetype i = runIndex; i < runs.size(); ++i) {
            const TextAttributeLayers::Run &run = runs[i];
            if (run.range.location >= blockStart + clipTo)
                break;
            if (run.style.isPlain())
                continue;
            const int start = int(std::max<qsizetype>(run.range.location - blockStart, clipFrom));
            const int end = int(std::min<qsizetype>(run.range.end() - blockStart, clipTo));
            if (end > start)
                wanted.append({start, end - start, formatFor(run.style)});
        }
        QTextLayout *layout = block.layout();
        const FormatRanges current = layout->formats();
        FormatRanges formats = outside(current, clipFrom, clipTo);
        formats.append(wanted);
        std::sort(formats.begin(), formats.end(), [](const auto &a, const auto &b) { return a.start < b.start; });
        if (formats == current)
            continue;
        layout->setFormats(formats);
        if (dirtyFrom >= 0 && dirtyTo != blockStart) {
            document->markContentsDirty(dirtyFrom, dirtyTo - dirtyFrom);
            dirtyFrom = -1;
        }
        if (dirtyFrom < 0)
            dirtyFrom = blockStart;
        dirtyTo = blockStart + block.length();
    }
    if (dirtyFrom >= 0)
        document->markContentsDirty(dirtyFrom, dirtyTo - dirtyFrom);
}

QTextCharFormat formatAt(const QTextDocument *document, int position)
{
    const QTextBlock block = document->findBlock(position);
    if (!block.isValid())
        return {};
    const int inBlock = position - block.position();
    for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
        if (inBlock >= range.start && inBlock < range.start + range.length)
            return range.format;
    }
    return {};
}

} // namespace TextLayoutFormats
