#include "Components/CodeEditor/CodeEditorHighlightingPipeline.h"

#include "Components/CodeEditor/CodeEditorDefaults.h"
#include "Components/CodeEditor/DocumentTextMirror.h"
#include "Components/TextPatterns/TextLayoutFormats.h"
#include "Platform/SerialQueue.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <map>

namespace {

using TextLayoutFormats::FormatRanges;
using TextLayoutFormats::clippedTo;
using TextLayoutFormats::outside;

// Never -1, the state of a block nobody coloured.
int lineSignature(const CodeEditorHighlightingPipeline::LineColouring &line,
                  std::span<const CodeEditorHighlightingPipeline::Run> runs, const std::vector<QString> &styleKeys)
{
    std::size_t seed = qHashMulti(0, line.clipFrom, line.clipTo);
    for (const CodeEditorHighlightingPipeline::Run &run : runs)
        seed = qHashMulti(seed, run.start, run.length, styleKeys[static_cast<std::size_t>(run.style)]);
    const int signature = static_cast<int>(seed & 0x7fffffff);
    return signature == 0x7fffffff ? 0 : signature;
}

QString styleKey(const CodeEditorHighlightingPipeline::Style &style)
{
    QString key = QString::number(style.color.rgba64(), 16);
    if (style.strikethrough)
        key += u'|' + QStringLiteral("s");
    if (style.font)
        key += u'|' + style.font->key();
    return key;
}

// Moves the formats of one line through an edit inside it: the removed part disappears, the
// inserted text takes the style of the character before it, the rest shifts.
FormatRanges shiftedForEdit(const FormatRanges &ranges, int at, int removed, int added)
{
    FormatRanges result;
    result.reserve(ranges.size());
    auto mapRemoval = [&](int p) { return p <= at ? p : (p >= at + removed ? p - removed : at); };
    for (QTextLayout::FormatRange range : ranges) {
        int start = mapRemoval(range.start);
        int end = mapRemoval(range.start + range.length);
        if (end <= start)
            continue;
        if (start >= at) {
            start += added;
            end += added;
        } else if (end >= at) {
            end += added;
        }
        range.start = start;
        range.length = end - start;
        result.append(range);
    }
    return result;
}

// Tells the document's layout about each line whose formats changed, one line at a time: the
// colours of several lines would otherwise reach the layout as one change spanning them all,
// which it answers by repainting everything.
void reportChangedLine(QTextDocument *document, const QTextBlock &block)
{
    document->markContentsDirty(block.position(), block.length());
}

} // namespace

CodeEditorHighlightingPipeline::CodeEditorHighlightingPipeline(DocumentTextMirror *text, QObject *parent)
    : QObject(parent), m_text(text)
{
    m_cacheRebuildTimer.setSingleShot(true);
    m_cacheRebuildTimer.setInterval(cacheRebuildDelayMs);
    connect(&m_cacheRebuildTimer, &QTimer::timeout, this, &CodeEditorHighlightingPipeline::rebuildDocumentCache);
    if (QTextDocument *doc = document()) {
        m_blockCount = doc->blockCount();
        connect(doc, &QTextDocument::contentsChange, this, &CodeEditorHighlightingPipeline::followEdit);
    }
}

CodeEditorHighlightingPipeline::~CodeEditorHighlightingPipeline() = default;

QTextDocument *CodeEditorHighlightingPipeline::document() const
{
    return m_text ? m_text->document() : nullptr;
}

void CodeEditorHighlightingPipeline::setHighlighter(std::shared_ptr<const SyntaxHighlighter> highlighter)
{
    m_highlighter = std::move(highlighter);
}

void CodeEditorHighlightingPipeline::setVisibleRangeProvider(std::function<TextRange()> provider)
{
    m_visibleRange = std::move(provider);
}

TextRange CodeEditorHighlightingPipeline::expandedRange(TextRange range, qsizetype totalLength, qsizetype padding)
{
    const qsizetype start = std::min(totalLength, std::max<qsizetype>(0, range.location - padding));
    const qsizetype end = std::min(range.location + range.length + padding, totalLength);
    return {start, std::max<qsizetype>(0, end - start)};
}

bool CodeEditorHighlightingPipeline::contains(TextRange outer, TextRange inner)
{
    const qsizetype outerEnd = outer.location + std::max<qsizetype>(0, outer.length);
    const qsizetype innerEnd = inner.location + std::max<qsizetype>(0, inner.length);
    return inner.location >= outer.location && innerEnd <= outerEnd;
}

QList<TextRange> CodeEditorHighlightingPipeline::subtract(TextRange removed, TextRange whole)
{
    const TextRange overlap = whole.intersected(removed);
    if (overlap.isEmpty())
        return {whole};
    QList<TextRange> parts;
    if (overlap.location > whole.location)
        parts.append({whole.location, overlap.location - whole.location});
    if (overlap.end() < whole.end())
        parts.append({overlap.end(), whole.end() - overlap.end()});
    return parts;
}

CodeEditorHighlightingPipeline::Colouring
CodeEditorHighlightingPipeline::compile(const TextSnapshot &text, TextRange range, qsizetype firstLineStart,
                                        const QList<CodeEditorSpan> &spans, bool useFonts,
                                        const std::vector<qsizetype> &cuts)
{
    Colouring colouring;
    range = range.intersected({0, text.length()});
    colouring.range = range;
    if (range.isEmpty())
        return colouring;

    // Style of every unit of the range; later spans win where spans overlap.
    std::vector<int> styleOf(static_cast<std::size_t>(range.length), -1);
    std::map<QString, int> styleIndex;
    std::vector<QString> styleKeys;
    for (const CodeEditorSpan &span : spans) {
        const TextRange part = span.range.intersected(range);
        if (part.isEmpty() || !span.color.isValid())
            continue;
        Style style{span.color, useFonts ? span.font : std::nullopt,
                    span.strikethroughStyle.has_value() && *span.strikethroughStyle != 0};
        const QString key = styleKey(style);
        auto [it, inserted] = styleIndex.emplace(key, static_cast<int>(colouring.styles.size()));
        if (inserted) {
            colouring.styles.push_back(std::move(style));
            styleKeys.push_back(key);
        }
        std::fill_n(styleOf.begin() + (part.location - range.location), part.length, it->second);
    }

    // Lines from the block boundaries ("\n") inside the range; each line ends before its "\n".
    std::vector<qsizetype> lineStarts{std::min(firstLineStart, range.location)};
    std::vector<qsizetype> lineEnds;
    text.forEachChunk(range.location, range.end(), [&](QStringView chunk, qsizetype chunkStart) {
        for (qsizetype i = chunk.indexOf(u'\n'); i >= 0; i = chunk.indexOf(u'\n', i + 1)) {
            lineEnds.push_back(chunkStart + i);
            if (chunkStart + i + 1 < range.end())
                lineStarts.push_back(chunkStart + i + 1);
        }
        return true;
    });
    if (!cuts.empty()) {
        // A cut ends a block without a character between it and the next.
        std::vector<qsizetype> starts;
        std::vector<qsizetype> ends;
        starts.reserve(lineStarts.size() + cuts.size());
        ends.reserve(lineEnds.size() + cuts.size());
        auto cut = cuts.begin();
        for (std::size_t l = 0; l < lineStarts.size(); ++l) {
            starts.push_back(lineStarts[l]);
            const qsizetype end = l < lineEnds.size() ? lineEnds[l] : range.end();
            for (; cut != cuts.end() && *cut <= end; ++cut) {
                if (*cut <= starts.back() || *cut >= range.end())
                    continue;
                ends.push_back(*cut);
                starts.push_back(*cut);
            }
            if (l < lineEnds.size())
                ends.push_back(lineEnds[l]);
        }
        lineStarts = std::move(starts);
        lineEnds = std::move(ends);
    }

    colouring.lines.reserve(lineStarts.size());
    for (std::size_t l = 0; l < lineStarts.size(); ++l) {
        const qsizetype lineStart = lineStarts[l];
        const qsizetype from = std::max(lineStart, range.location);
        const qsizetype to = l < lineEnds.size() ? lineEnds[l] : range.end();
        LineColouring line;
        line.lineStart = lineStart;
        line.clipFrom = static_cast<int>(from - lineStart);
        line.clipTo = static_cast<int>(std::max(from, to) - lineStart);
        line.firstRun = colouring.runs.size();
        for (qsizetype p = from; p < to;) {
            const int style = styleOf[static_cast<std::size_t>(p - range.location)];
            qsizetype q = p + 1;
            while (q < to && styleOf[static_cast<std::size_t>(q - range.location)] == style)
                ++q;
            if (style >= 0)
                colouring.runs.push_back({static_cast<int>(p - lineStart), static_cast<int>(q - p), style});
            p = q;
        }
        line.runCount = colouring.runs.size() - line.firstRun;
        line.signature = lineSignature(line, colouring.runsOf(line), styleKeys);
        colouring.lines.push_back(std::move(line));
    }
    return colouring;
}

QTextCharFormat CodeEditorHighlightingPipeline::formatFor(const Style &style)
{
    const QString key = styleKey(style);
    auto it = m_formats.find(key);
    if (it != m_formats.end())
        return it.value();
    QTextCharFormat format;
    if (style.font)
        format.setFont(*style.font);
    format.setForeground(style.color);
    if (style.strikethrough)
        format.setFontStrikeOut(true);
    m_formats.insert(key, format);
    return format;
}

void CodeEditorHighlightingPipeline::performInitialHighlight()
{
    QTextDocument *doc = document();
    if (!doc || !m_highlighter || !m_text)
        return;
    const TextSnapshot text = m_text->snapshot();
    if (text.isEmpty())
        return;
    const qsizetype n = std::min(text.length(), initialColouringLength);
    // A cache of the prefix alone keeps this independent of the document's size.
    const auto prefixCache = m_highlighter->makeAnyDocumentCache(TextSnapshot(text.mid(0, n)));
    QList<CodeEditorSpan> spans;
    if (prefixCache)
        spans = m_highlighter->highlightWithAnyCache(text, {0, n}, *prefixCache);
    applyColouring(compile(text, {0, n}, 0, spans, m_highlighter->usesFontAttributes(), m_text->cutsIn(0, n)));
    m_visibleHighlightRange = TextRange{0, n};
    scheduleInitialVisibleHighlight();
}

void CodeEditorHighlightingPipeline::scheduleInitialVisibleHighlight()
{
    // Next turn: the view has laid out what it shows by then.
    QTimer::singleShot(0, this, [this] { scheduleVisibleHighlight(true); });
}

void CodeEditorHighlightingPipeline::applyDeferredColouring(TextRange visible)
{
    if (!m_deferredColouring)
        return;
    const qsizetype length = m_text ? m_text->snapshot().length() : 0;
    const TextRange wanted =
        expandedRange(visible, length, immediateMargin).intersected(m_deferredColouring->range);
    if (wanted.isEmpty() || (m_deferredApplied && contains(*m_deferredApplied, wanted)))
        return;
    applyColouring(*m_deferredColouring, wanted);
    // One stretch is remembered; lines applied twice are passed over by their signature.
    if (m_deferredApplied && wanted.location <= m_deferredApplied->end() && m_deferredApplied->location <= wanted.end()) {
        const qsizetype from = std::min(wanted.location, m_deferredApplied->location);
        const qsizetype to = std::max(wanted.end(), m_deferredApplied->end());
        m_deferredApplied = TextRange{from, to - from};
    } else {
        m_deferredApplied = wanted;
    }
}

void CodeEditorHighlightingPipeline::invalidateVisibleHighlight()
{
    m_deferredColouring.reset();
    m_deferredApplied.reset();
    ++m_highlightGeneration;
    m_visibleHighlightRange.reset();
    m_pendingWindow.reset();
    m_longLine.reset();
    m_longLineArea.reset();
}

void CodeEditorHighlightingPipeline::scheduleVisibleHighlight(bool forceRefresh)
{
    QTextDocument *doc = document();
    if (!doc || !m_highlighter || !m_visibleRange || !m_text)
        return;
    const TextSnapshot &text = m_text->snapshot();
    const qsizetype length = text.length();
    if (length == 0)
        return;
    const TextRange visible = m_visibleRange().intersected({0, length});
    if (visible.isEmpty())
        return;
    applyDeferredColouring(visible);
    // A long line carries colours only near the view: leaving that part needs a new colouring.
    const bool leftLongLineArea = m_longLine && m_longLineArea && !visible.intersected(*m_longLine).isEmpty()
                                  && !contains(*m_longLineArea, visible.intersected(*m_longLine));
    if (!forceRefresh && !leftLongLineArea) {
        const TextRange neighbourhood = expandedRange(visible, length, skipMargin);
        if (m_visibleHighlightRange && contains(*m_visibleHighlightRange, neighbourhood))
            return;
        // A colouring already on its way for this neighbourhood will do.
        if (m_pendingWindow && contains(*m_pendingWindow, neighbourhood))
            return;
    }
    if (!m_documentCache) {
        // The arriving cache colours the view; a build already under way will do.
        if (!m_cacheBuildInFlight)
            rebuildDocumentCache();
        return;
    }

    // Only what the document holds can carry colours.
    const TextRange window = expandedRange(visible, length).intersected(m_text->window());
    if (window.isEmpty())
        return;
    const quint64 generation = ++m_highlightGeneration;
    m_pendingWindow = window;
    const qsizetype firstLineStart =
        m_text->toTrue(doc->findBlock(static_cast<int>(m_text->toDisplay(window.location))).position());
    const bool useFonts = m_highlighter->usesFontAttributes();
    QPointer<CodeEditorHighlightingPipeline> self(this);
    CodeEditorDefaults::highlightingQueue().async(
        [self, generation, window, firstLineStart, useFonts, snapshot = text, highlighter = m_highlighter,
         cache = m_documentCache, cuts = m_text->cutsIn(window.location, window.end())] {
            auto colouring = std::make_shared<const Colouring>(
                compile(snapshot, window, firstLineStart,
                        highlighter->highlightWithAnyCache(snapshot, window, *cache), useFonts, cuts));
            runOnMainThread([self, generation, colouring] {
                if (!self)
                    return;
                if (self->m_highlightGeneration != generation || !self->document()) {
                    ++self->m_droppedCount;
                    return;
                }
                self->finishVisibleHighlight(colouring);
            });
        });
}

void CodeEditorHighlightingPipeline::finishVisibleHighlight(const std::shared_ptr<const Colouring> &colouring)
{
    const TextRange window = colouring->range;
    const qsizetype length = m_text ? m_text->snapshot().length() : 0;
    const TextRange visible = m_visibleRange ? m_visibleRange().intersected({0, length}) : window;
    const TextRange nearView = expandedRange(visible, length, immediateMargin).intersected(window);
    applyColouring(*colouring, nearView);
    m_deferredColouring = colouring;
    m_deferredApplied = nearView;
    if (m_visibleHighlightRange && *m_visibleHighlightRange != window) {
        // The previous window's colours outside the new one would go stale: remove them.
        for (const TextRange &part : subtract(window, *m_visibleHighlightRange))
            clearColouring(part);
    }
    m_visibleHighlightRange = window;
    m_pendingWindow.reset();
    ++m_appliedCount;
    Q_EMIT visibleHighlightApplied(window);
}

void CodeEditorHighlightingPipeline::rebuildDocumentCache()
{
    if (!m_highlighter || !m_text)
        return;
    const quint64 generation = ++m_cacheGeneration;
    m_cacheBuildInFlight = true;
    QPointer<CodeEditorHighlightingPipeline> self(this);
    CodeEditorDefaults::cacheQueue().async(
        [self, generation, snapshot = m_text->snapshot(), highlighter = m_highlighter] {
            auto cache = highlighter->makeAnyDocumentCache(snapshot);
            runOnMainThread([self, generation, cache = std::move(cache)] {
                if (!self || self->m_cacheGeneration != generation)
                    return;
                self->m_cacheBuildInFlight = false;
                self->m_documentCache = cache;
                self->invalidateVisibleHighlight();
                self->scheduleVisibleHighlight(true);
                Q_EMIT self->documentCacheInstalled();
            });
        });
}

void CodeEditorHighlightingPipeline::windowDidMove()
{
    invalidateVisibleHighlight();
    scheduleVisibleHighlight(true);
}

void CodeEditorHighlightingPipeline::scheduleCacheRebuild()
{
    m_cacheRebuildTimer.start();
}

void CodeEditorHighlightingPipeline::resetDocumentCache()
{
    m_cacheRebuildTimer.stop();
    ++m_cacheGeneration;
    m_cacheBuildInFlight = false;
    m_documentCache.reset();
}

void CodeEditorHighlightingPipeline::applyColouring(const Colouring &colouring, std::optional<TextRange> part)
{
    QTextDocument *doc = document();
    if (!doc || colouring.lines.empty())
        return;
    // The lines that meet PART: from the last one starting at or before it to the first one
    // starting at or after its end.
    auto first = colouring.lines.begin();
    auto last = colouring.lines.end();
    if (part) {
        const auto startsAfter = [](qsizetype position, const LineColouring &line) { return position < line.lineStart; };
        first = std::upper_bound(colouring.lines.begin(), colouring.lines.end(), part->location, startsAfter);
        if (first != colouring.lines.begin())
            --first;
        last = std::upper_bound(first, colouring.lines.end(), part->end(), startsAfter);
        if (first == last)
            return;
    }
    // Lines outside a window are not in the document.
    const TextRange held = m_text->window();
    while (first != last && first->lineStart < held.location)
        ++first;
    if (first == last)
        return;
    std::vector<QTextCharFormat> formats;
    formats.reserve(colouring.styles.size());
    for (const Style &style : colouring.styles)
        formats.push_back(formatFor(style));

    const qsizetype firstBlockStart = m_text->toDisplay(first->lineStart);
    QTextBlock block = doc->findBlock(static_cast<int>(firstBlockStart));
    if (block.position() != firstBlockStart)
        return; // the text moved on; a newer colouring follows
    std::optional<TextRange> visible;
    bool changedLines = false;
    for (auto it = first; it != last; ++it) {
        const LineColouring &line = *it;
        if (line.lineStart > held.end())
            break;
        const int blockLength = block.isValid() ? block.length() : 0;
        if (!block.isValid() || blockLength - 1 < line.clipTo)
            break;
        if (blockLength > longLineLength) {
            if (!visible)
                visible = m_visibleRange ? m_visibleRange() : TextRange{};
            applyLongLine(block, line, colouring.runsOf(line), formats, *visible);
            block = block.next();
            continue;
        }
        // Edits, clearing and long-line colouring reset the state, so a line whose state still
        // names these runs carries them.
        if (block.userState() == line.signature) {
            block = block.next();
            continue;
        }
        const std::span<const Run> runs = colouring.runsOf(line);
        QTextLayout *layout = block.layout();
        const FormatRanges current = layout->formats();

        // Unchanged lines are left alone: setting formats discards a line's layout.
        bool same = true;
        std::size_t run = 0;
        for (const QTextLayout::FormatRange &range : current) {
            const int start = std::max(range.start, line.clipFrom);
            const int end = std::min(range.start + range.length, line.clipTo);
            if (end <= start)
                continue;
            if (run >= runs.size() || runs[run].start != start || runs[run].length != end - start
                || !(range.format == formats[runs[run].style])) {
                same = false;
                break;
            }
            ++run;
        }
        if (same && run == runs.size()) {
            block.setUserState(line.signature);
            block = block.next();
            continue;
        }

        FormatRanges wanted = outside(current, line.clipFrom, line.clipTo);
        for (const Run &r : runs)
            wanted.append({r.start, r.length, formats[r.style]});
        std::sort(wanted.begin(), wanted.end(),
                  [](const auto &a, const auto &b) { return a.start < b.start; });
        layout->setFormats(wanted);
        block.setUserState(line.signature);
        reportChangedLine(doc, block);
        changedLines = true;
        block = block.next();
    }
    // A font can change a line's height without changing its rows, and the layout repaints only
    // the line then: the lines below it moved too.
    if (changedLines && m_highlighter && m_highlighter->usesFontAttributes() && doc->documentLayout())
        Q_EMIT doc->documentLayout()->update(QRectF(0., -doc->documentMargin(), 1000000000., 1000000000.));
}

void CodeEditorHighlightingPipeline::applyLongLine(const QTextBlock &block, const LineColouring &line,
                                                   std::span<const Run> runs,
                                                   const std::vector<QTextCharFormat> &formats, TextRange visible)
{
    const qsizetype start = m_text->toTrue(block.position());
    const qsizetype length = block.length() - 1;
    // Near what is on screen (the line's start when nothing is yet).
    const qsizetype from = std::clamp<qsizetype>(visible.location - start - longLineMargin, 0, length);
    const qsizetype to = std::clamp<qsizetype>(visible.end() - start + longLineMargin, from, length);
    FormatRanges wanted;
    for (const Run &run : runs) {
        const int runFrom = std::max<int>(run.start, static_cast<int>(from));
        const int runTo = std::min<int>(run.start + run.length, static_cast<int>(to));
        if (runTo > runFrom)
            wanted.append({runFrom, runTo - runFrom, formats[run.style]});
    }
    m_longLine = TextRange{start, length};
    // Only what this colouring covered counts as coloured.
    const qsizetype coveredFrom = std::max<qsizetype>(from, line.clipFrom);
    const qsizetype coveredTo = std::min<qsizetype>(to, line.clipTo);
    m_longLineArea = TextRange{start + coveredFrom, std::max<qsizetype>(0, coveredTo - coveredFrom)};
    QTextLayout *layout = block.layout();
    if (layout->formats() == wanted)
        return;
    layout->setFormats(wanted);
    QTextBlock changed = block;
    changed.setUserState(-1);
    reportChangedLine(document(), block);
}

void CodeEditorHighlightingPipeline::clearColouring(TextRange range)
{
    QTextDocument *doc = document();
    if (!doc || range.isEmpty())
        return;
    const TextRange shown = m_text->toDisplay(range);
    for (QTextBlock block = doc->findBlock(static_cast<int>(shown.location));
         block.isValid() && block.position() < shown.end(); block = block.next()) {
        QTextLayout *layout = block.layout();
        const FormatRanges current = layout->formats();
        if (current.isEmpty())
            continue;
        const int from = static_cast<int>(std::max<qsizetype>(0, shown.location - block.position()));
        const int to = static_cast<int>(std::min<qsizetype>(block.length(), shown.end() - block.position()));
        const FormatRanges kept = outside(current, from, to);
        if (kept.size() == current.size() && kept == current)
            continue;
        layout->setFormats(kept);
        block.setUserState(-1);
        reportChangedLine(doc, block);
    }
}

void CodeEditorHighlightingPipeline::followEdit(int position, int charsRemoved, int charsAdded)
{
    // Runs while the document reports the edit, before the edited lines are laid out again, so
    // the colours stay on their characters until the next colouring arrives.
    QTextDocument *doc = document();
    if (!doc)
        return;
    // The rest of the last colouring names lines as they were.
    m_deferredColouring.reset();
    m_deferredApplied.reset();
    const int oldBlockCount = m_blockCount;
    m_blockCount = doc->blockCount();
    QTextBlock block = doc->findBlock(position);
    if (!block.isValid())
        return;
    QTextLayout *layout = block.layout();
    const FormatRanges current = layout->formats();
    const int at = position - block.position();
    // The lines the edit touched no longer hold what their signature says.
    for (QTextBlock touched = block; touched.isValid() && touched.position() <= position + charsAdded;
         touched = touched.next())
        touched.setUserState(-1);
    const int length = block.length() - 1;
    if (oldBlockCount == m_blockCount && block.contains(position + charsAdded)) {
        if (current.isEmpty())
            return;
        FormatRanges shifted = clippedTo(shiftedForEdit(current, at, charsRemoved, charsAdded), 0, length);
        if (shifted != current)
            layout->setFormats(shifted);
        return;
    }
    // Lines were split or joined. The first line keeps its colours up to the edit; a line
    // split by pure insertion takes the rest of them to its new last line.
    if (!current.isEmpty())
        layout->setFormats(clippedTo(current, 0, at));
    if (charsRemoved == 0 && m_blockCount > oldBlockCount && !current.isEmpty()) {
        QTextBlock last = doc->findBlock(position + charsAdded);
        if (last.isValid() && last != block) {
            const int tailOffset = position + charsAdded - last.position();
            FormatRanges tail;
            for (const QTextLayout::FormatRange &range : clippedTo(current, at, INT_MAX))
                tail.append({range.start - at + tailOffset, range.length, range.format});
            last.layout()->setFormats(clippedTo(tail, 0, last.length() - 1));
        }
    }
}
