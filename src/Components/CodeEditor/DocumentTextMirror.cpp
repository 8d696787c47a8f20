#include "Components/CodeEditor/DocumentTextMirror.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <QTextDocument>

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <mutex>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr char16_t kParagraphSeparator = 0x2029;
// The document takes these two as frame boundaries and breaks the block there.
constexpr char16_t kBeginningOfFrame = 0xFDD0;
constexpr char16_t kEndOfFrame = 0xFDD1;

bool needsNormalising(QChar ch)
{
    const char16_t u = ch.unicode();
    return u == u'\r' || u == kParagraphSeparator || u == kBeginningOfFrame || u == kEndOfFrame;
}

void replaceBlockSeparators(QString &text)
{
    text.replace(QChar(kParagraphSeparator), QChar(u'\n'));
}

// Where a line is cut near CUT: just after a space or a comma in the few units before it, so a
// wrapped view breaks no word there, else at CUT; never between the halves of a surrogate pair.
qsizetype adjustedCut(QStringView text, qsizetype cut, qsizetype segmentLength)
{
    const qsizetype lookBack = std::min<qsizetype>(64, segmentLength / 4);
    if (cut <= 0 || cut >= text.size())
        return cut;
    for (qsizetype at = cut; at > cut - lookBack && at > 1; --at) {
        const QChar before = text[at - 1];
        if (before == u' ' || before == u',' || before == u'\t' || before == u';')
            return at;
    }
    if (text[cut - 1].isHighSurrogate() && text[cut].isLowSurrogate())
        return cut - 1;
    return cut;
}

bool hasLineLongerThan(QStringView text, qsizetype limit)
{
    qsizetype lineStart = 0;
    while (lineStart + limit < text.size()) {
        const qsizetype end = text.indexOf(u'\n', lineStart);
        if (end < 0)
            return text.size() - lineStart > limit;
        if (end - lineStart > limit)
            return true;
        lineStart = end + 1;
    }
    return false;
}

} // namespace

DocumentTextMirror::DocumentTextMirror(QTextDocument *document, QObject *parent)
    : QObject(parent), m_document(document), m_snapshot(documentText(document))
{
    connect(document, &QTextDocument::contentsChange, this, &DocumentTextMirror::onContentsChange);
}

QTextDocument *DocumentTextMirror::document() const
{
    return m_document.data();
}

QString DocumentTextMirror::normalizedForDocument(const QString &text)
{
    // Qt's searches for one character are vectorised: four of them beat one scalar pass.
    qsizetype firstIndex = -1;
    for (const char16_t u : {u'\r', kParagraphSeparator, kBeginningOfFrame, kEndOfFrame}) {
        const qsizetype at = text.indexOf(QChar(u));
        if (at >= 0 && (firstIndex < 0 || at < firstIndex))
            firstIndex = at;
    }
    if (firstIndex < 0)
        return text;
    const auto first = text.cbegin() + firstIndex;
    QString result;
    result.reserve(text.size());
    result.append(QStringView(text).first(first - text.cbegin()));
    for (auto it = first; it != text.cend(); ++it) {
        const QChar ch = *it;
        if (ch == u'\r') {
            if (it + 1 != text.cend() && *(it + 1) == u'\n')
                ++it;
            result.append(u'\n');
        } else if (needsNormalising(ch)) {
            result.append(u'\n');
        } else {
            result.append(ch);
        }
    }
    return result;
}

QString DocumentTextMirror::documentText(const QTextDocument *document)
{
    if (!document)
        return {};
    // toRawText keeps no-break spaces and line separators, which toPlainText rewrites.
    QString text = document->toRawText();
    replaceBlockSeparators(text);
    return text;
}

void DocumentTextMirror::setSegmentsLongLines(bool segments, qsizetype length)
{
    m_segmentsLongLines = segments;
    m_segmentLength = std::max<qsizetype>(2, length);
}

void DocumentTextMirror::replaceDocumentText(const QString &text, bool isNormalized)
{
    if (m_allowsWindow && text.size() >= m_windowFromLength) {
        replaceWindowed(TextSnapshot(isNormalized ? text : normalizedForDocument(text)));
        return;
    }
    leaveWindow();
    replaceAll(text, isNormalized, [this](const QString &normalized) {
        std::vector<qsizetype> breaks;
        if (!m_segmentsLongLines || !hasLineLongerThan(normalized, m_segmentLength)) {
            m_document->setPlainText(normalized);
            return breaks;
        }
        // Built through a cursor, the way setPlainText builds it, with the cuts marked as it goes.
        const bool undo = m_document->isUndoRedoEnabled();
        m_document->setPlainText(QString());
        m_document->setUndoRedoEnabled(false);
        QTextCursor cursor(m_document);
        cursor.beginEditBlock();
        insertSegmented(cursor, normalized, &breaks);
        cursor.endEditBlock();
        m_document->setUndoRedoEnabled(undo);
        m_document->setModified(false);
        return breaks;
    });
}

void DocumentTextMirror::replaceDocumentTextAsEdit(const QString &text, bool isNormalized)
{
    if (m_windowed || (m_allowsWindow && text.size() >= m_windowFromLength)) {
        const QString normalized = isNormalized ? text : normalizedForDocument(text);
        if (!m_windowed) {
            // Qt's history cannot follow into a window; this step at least can be taken back.
            const QString before = m_snapshot.toString();
            replaceWindowed(TextSnapshot(normalized));
            m_undo.push_back({{UndoEdit{0, before, normalized}}, false});
            Q_EMIT editedOutsideDocument();
            return;
        }
        beginUndoGroup();
        applyTrue(0, m_snapshot.length(), normalized);
        endUndoGroup();
        return;
    }
    replaceAll(text, isNormalized, [this](const QString &normalized) {
        std::vector<qsizetype> breaks;
        QTextCursor all(m_document);
        all.beginEditBlock();
        all.select(QTextCursor::Document);
        insertSegmented(all, normalized, &breaks);
        all.endEditBlock();
        return breaks;
    });
}

void DocumentTextMirror::replaceAll(const QString &text, bool isNormalized,
                                    const std::function<std::vector<qsizetype>(const QString &)> &build)
{
    if (!m_document)
        return;
    const QString normalized = isNormalized ? text : normalizedForDocument(text);
    const qsizetype oldLength = m_snapshot.length();
    // Whoever hears of the document's change reads the new text here.
    m_snapshot = TextSnapshot(normalized);
    m_isReplacing = true;
    m_breaks = build(normalized);
    m_isReplacing = false;
    if (m_snapshot.length() + qsizetype(m_breaks.size()) != m_document->characterCount() - 1)
        resynchronise();
    Q_EMIT textChanged(0, oldLength, m_snapshot.length());
}

void DocumentTextMirror::insertText(QTextCursor &cursor, const QString &text) const
{
    insertSegmented(cursor, normalizedForDocument(text), nullptr);
}

void DocumentTextMirror::insertSegmented(QTextCursor &cursor, const QString &normalized,
                                         std::vector<qsizetype> *breaks) const
{
    // The text goes into the block where the selection starts.
    if (cursor.hasSelection())
        cursor.removeSelectedText();
    // A block separator takes the cursor's character format, which at the start of a
    // continuation block is that block's mark: text goes in with the mark taken off.
    QTextCharFormat plain = cursor.charFormat();
    const bool marked = plain.hasProperty(continuationProperty);
    const bool cuts = m_segmentsLongLines && hasLineLongerThan(normalized, m_segmentLength);
    if (!marked && !cuts) {
        cursor.insertText(normalized);
        return;
    }
    plain.clearProperty(continuationProperty);
    if (!cuts) {
        cursor.insertText(normalized, plain);
        return;
    }
    QTextCharFormat continuation = plain;
    continuation.setProperty(continuationProperty, true);
    const QTextBlockFormat blockFormat = cursor.blockFormat();
    const QStringView all(normalized);
    qsizetype runStart = 0;
    auto flush = [&](qsizetype to) {
        if (to > runStart)
            cursor.insertText(normalized.mid(runStart, to - runStart), plain);
    };
    qsizetype lineStart = 0;
    const qsizetype n = normalized.size();
    while (lineStart <= n) {
        qsizetype lineEnd = all.indexOf(u'\n', lineStart);
        if (lineEnd < 0)
            lineEnd = n;
        if (lineEnd - lineStart > m_segmentLength) {
            for (qsizetype cut = adjustedCut(all, lineStart + m_segmentLength, m_segmentLength); cut < lineEnd;
                 cut = adjustedCut(all, cut + m_segmentLength, m_segmentLength)) {
                flush(cut);
                cursor.insertBlock(blockFormat, continuation);
                if (breaks)
                    breaks->push_back(cursor.position() - 1);
                runStart = cut;
            }
        }
        lineStart = lineEnd + 1;
    }
    flush(n);
}

qsizetype DocumentTextMirror::toDisplay(qsizetype trueOffset) const
{
    if (m_windowed)
        trueOffset = std::clamp(trueOffset, m_window.start, m_window.end) - m_window.start;
    // Cut I sits at true offset m_breaks[I] - I; the cuts at or before the offset come first.
    std::size_t low = 0;
    std::size_t high = m_breaks.size();
    while (low < high) {
        const std::size_t mid = (low + high) / 2;
        if (m_breaks[mid] - qsizetype(mid) <= trueOffset)
            low = mid + 1;
        else
            high = mid;
    }
    return trueOffset + qsizetype(low);
}

qsizetype DocumentTextMirror::toTrue(qsizetype displayOffset) const
{
    const auto before = std::lower_bound(m_breaks.begin(), m_breaks.end(), displayOffset) - m_breaks.begin();
    return displayOffset - before + (m_windowed ? m_window.start : 0);
}

TextRange DocumentTextMirror::toDisplay(TextRange trueRange) const
{
    if (m_breaks.empty() && !m_windowed)
        return trueRange;
    const qsizetype from = toDisplay(trueRange.location);
    const qsizetype to = trueRange.length > 0 ? toDisplay(trueRange.end()) : from;
    return {from, to - from};
}

TextRange DocumentTextMirror::toTrue(TextRange displayRange) const
{
    if (m_breaks.empty() && !m_windowed)
        return displayRange;
    const qsizetype from = toTrue(displayRange.location);
    return {from, toTrue(displayRange.end()) - from};
}

bool DocumentTextMirror::isContinuation(const QTextBlock &block) const
{
    if (m_windowed && block.isValid() && block.position() == 0)
        return m_window.startsInLine;
    return block.isValid() && block.position() > 0 && !m_breaks.empty()
           && std::binary_search(m_breaks.begin(), m_breaks.end(), qsizetype(block.position()) - 1);
}

namespace {

// The mark sits on the separator before the block (the block's character format): undo puts
// a removed separator back with its format, and joining blocks leaves other separators alone.
bool isMarked(const QTextBlock &block)
{
    return block.isValid() && block.position() > 0
           && block.charFormat().hasProperty(DocumentTextMirror::continuationProperty);
}

} // namespace

int DocumentTextMirror::lineNumber(const QTextBlock &block) const
{
    const auto before = std::lower_bound(m_breaks.begin(), m_breaks.end(), qsizetype(block.position())) - m_breaks.begin();
    return block.blockNumber() + 1 - int(before) + windowFirstLine();
}

int DocumentTextMirror::lineCount() const
{
    if (m_windowed)
        return std::max(1, m_lineCount);
    return m_document ? std::max(1, m_document->blockCount() - int(m_breaks.size())) : 1;
}

std::vector<qsizetype> DocumentTextMirror::cutsIn(qsizetype from, qsizetype to) const
{
    std::vector<qsizetype> cuts;
    if (m_windowed) {
        for (const qsizetype cut : allCuts()) {
            if (cut >= to)
                break;
            if (cut >= from)
                cuts.push_back(cut);
        }
        return cuts;
    }
    const auto first = std::lower_bound(m_breaks.begin(), m_breaks.end(), toDisplay(from) - 1);
    for (auto it = first; it != m_breaks.end(); ++it) {
        const qsizetype cut = *it - (it - m_breaks.begin());
        if (cut >= to)
            break;
        if (cut >= from)
            cuts.push_back(cut);
    }
    return cuts;
}

void DocumentTextMirror::onContentsChange(int position, int charsRemoved, int charsAdded)
{
    if (m_isReplacing || !m_document)
        return;
    // The counts may include the document's final block separator, which is not text.
    const qsizetype held = m_windowed ? m_window.end - m_window.start : m_snapshot.length();
    const qsizetype oldLength = held + qsizetype(m_breaks.size());
    const qsizetype newLength = m_document->characterCount() - 1;
    const qsizetype from = std::clamp<qsizetype>(position, 0, oldLength);
    const qsizetype removed = std::clamp<qsizetype>(charsRemoved, 0, oldLength - from);
    const qsizetype added = std::clamp<qsizetype>(charsAdded, 0, std::max<qsizetype>(0, newLength - from));
    if (oldLength - removed + added != newLength) {
        const qsizetype before = m_snapshot.length();
        resynchronise();
        Q_EMIT textChanged(0, before, m_snapshot.length());
        return;
    }
    if (removed == added && !m_breaks.empty() && isUnchanged(from, added))
        return; // formats only (colours being laid on, say)
    // The continuation boundaries that went with the removed text, and those the added text
    // brings (an undo puts removed ones back with their marks).
    const auto first = std::lower_bound(m_breaks.begin(), m_breaks.end(), from);
    const auto last = std::lower_bound(first, m_breaks.end(), from + removed);
    const qsizetype trueFrom = from - (first - m_breaks.begin());
    const qsizetype trueRemoved = removed - (last - first);
    const auto kept = m_breaks.erase(first, last);
    for (auto it = kept; it != m_breaks.end(); ++it)
        *it += added - removed;
    std::vector<qsizetype> addedBreaks;
    if (added > 0 && (m_segmentsLongLines || !m_breaks.empty())) {
        for (QTextBlock block = m_document->findBlock(static_cast<int>(from)).next();
             block.isValid() && block.position() <= from + added; block = block.next()) {
            if (isMarked(block))
                addedBreaks.push_back(block.position() - 1);
        }
        if (!addedBreaks.empty()) {
            const auto at = std::lower_bound(m_breaks.begin(), m_breaks.end(), from);
            m_breaks.insert(at, addedBreaks.begin(), addedBreaks.end());
        }
    }
    QString inserted;
    if (added > 0 && added <= 8) {
        // Typing: a few characters, read one by one without a cursor.
        for (qsizetype i = 0; i < added; ++i) {
            if (!addedBreaks.empty() && std::binary_search(addedBreaks.begin(), addedBreaks.end(), from + i))
                continue;
            const QChar ch = m_document->characterAt(static_cast<int>(from + i));
            inserted += ch == QChar(kParagraphSeparator) ? QChar(u'\n') : ch;
        }
    } else if (added > 0) {
        QTextCursor cursor(m_document);
        cursor.setPosition(static_cast<int>(from));
        cursor.setPosition(static_cast<int>(from + added), QTextCursor::KeepAnchor);
        inserted = cursor.selectedText();
        // Dropped from the back, so the earlier positions stay put.
        for (auto it = addedBreaks.rbegin(); it != addedBreaks.rend(); ++it)
            inserted.remove(*it - from, 1);
        replaceBlockSeparators(inserted);
    }
    if (m_windowed) {
        const qsizetype at = m_window.start + trueFrom;
        const QString removedText = m_snapshot.mid(at, trueRemoved);
        m_snapshot.replace(at, trueRemoved, inserted);
        const qsizetype delta = inserted.size() - trueRemoved;
        m_window.end += delta;
        for (qsizetype &cut : m_cutsAfter)
            cut += delta;
        m_lineCount += int(inserted.count(u'\n') - removedText.count(u'\n'));
        // Boundaries alone going changes no text: nothing to take back.
        if (!m_isApplyingHistory && (trueRemoved > 0 || !inserted.isEmpty()))
            recordEdit(at, removedText, inserted);
        Q_EMIT textChanged(at, trueRemoved, inserted.size());
        return;
    }
    m_snapshot.replace(trueFrom, trueRemoved, inserted);
    Q_EMIT textChanged(trueFrom, trueRemoved, inserted.size());
}

bool DocumentTextMirror::isUnchanged(qsizetype from, qsizetype length) const
{
    // The display text the mirror expects there, compared with the document's.
    QTextCursor cursor(m_document);
    cursor.setPosition(static_cast<int>(from));
    cursor.setPosition(static_cast<int>(from + length), QTextCursor::KeepAnchor);
    const QString shown = cursor.selectedText();
    const qsizetype trueFrom = toTrue(from);
    qsizetype t = trueFrom;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const qsizetype d = from + i;
        const QChar ch = shown[i];
        if (std::binary_search(m_breaks.begin(), m_breaks.end(), d)) {
            if (ch != QChar(kParagraphSeparator))
                return false;
            continue;
        }
        if (t >= m_snapshot.length())
            return false;
        const QChar expected = m_snapshot.at(t++);
        if (expected == u'\n' ? ch != QChar(kParagraphSeparator) : ch != expected)
            return false;
    }
    return true;
}

std::vector<qsizetype> DocumentTextMirror::readBreaks() const
{
    std::vector<qsizetype> breaks;
    if (!m_document)
        return breaks;
    for (QTextBlock block = m_document->begin().next(); block.isValid(); block = block.next()) {
        if (isMarked(block))
            breaks.push_back(block.position() - 1);
    }
    return breaks;
}

void DocumentTextMirror::resynchronise()
{
    m_breaks = readBreaks();
    QString text = m_document ? m_document->toRawText() : QString();
    for (auto it = m_breaks.rbegin(); it != m_breaks.rend(); ++it)
        text.remove(*it, 1);
    replaceBlockSeparators(text);
    if (m_windowed) {
        // The document is the truth for the window's part of the text.
        const qsizetype length = m_window.end - m_window.start;
        const QString before = m_snapshot.mid(m_window.start, length);
        m_snapshot.replace(m_window.start, length, text);
        const qsizetype delta = text.size() - length;
        m_window.end += delta;
        for (qsizetype &cut : m_cutsAfter)
            cut += delta;
        m_lineCount += int(text.count(u'\n') - before.count(u'\n'));
        return;
    }
    m_snapshot = TextSnapshot(text);
}

// MARK: - The window

namespace {

qsizetype countLineBreaks(QStringView text)
{
    const char16_t *p = text.utf16();
    const char16_t *end = p + text.size();
    qsizetype count = 0;
#if defined(__SSE2__)
    const __m128i newline = _mm_set1_epi16(u'\n');
    for (; end - p >= 8; p += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi16(units, newline));
        count += __builtin_popcount(unsigned(mask)) / 2;
    }
#endif
    for (; p != end; ++p)
        count += *p == u'\n';
    return count;
}

qsizetype countLineBreaks(const TextSnapshot &text, qsizetype from, qsizetype to)
{
    qsizetype count = 0;
    text.forEachChunk(from, to, [&count](QStringView chunk, qsizetype) {
        count += countLineBreaks(chunk);
        return true;
    });
    return count;
}

// The cuts of the line [LINESTART, LINEEND) of ALL, from FROM (a cut or the line's start) on.
void appendLineCuts(QStringView all, qsizetype from, qsizetype lineEnd, qsizetype segmentLength,
                    std::vector<qsizetype> &cuts)
{
    if (lineEnd - from <= segmentLength)
        return;
    for (qsizetype cut = adjustedCut(all, from + segmentLength, segmentLength); cut < lineEnd;
         cut = adjustedCut(all, cut + segmentLength, segmentLength))
        cuts.push_back(cut);
}

// Every cut of TEXT, each long line cut from its start.
std::vector<qsizetype> cutsOfText(QStringView all, qsizetype segmentLength, qsizetype *lineBreaks)
{
    std::vector<qsizetype> cuts;
    qsizetype lineStart = 0;
    qsizetype breaks = 0;
    const qsizetype n = all.size();
    while (lineStart <= n) {
        qsizetype lineEnd = all.indexOf(u'\n', lineStart);
        if (lineEnd < 0)
            lineEnd = n;
        else
            ++breaks;
        appendLineCuts(all, lineStart, lineEnd, segmentLength, cuts);
        lineStart = lineEnd + 1;
    }
    if (lineBreaks)
        *lineBreaks = breaks;
    return cuts;
}

} // namespace

struct DocumentTextMirror::Index
{
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::vector<qsizetype> cuts;
    qsizetype lineBreaks = 0;
    // The window's end and line breaks when counting began; the window never moves meanwhile.
    qsizetype baseEnd = 0;
    qsizetype baseWindowBreaks = 0;
};

TextRange DocumentTextMirror::window() const
{
    if (!m_windowed)
        return {0, m_snapshot.length()};
    return {m_window.start, m_window.end - m_window.start};
}

bool DocumentTextMirror::wantsWindowMove(TextRange visible) const
{
    if (!m_windowed)
        return false;
    const qsizetype margin = m_windowLength / 8;
    // The short first window of a new text.
    if (m_window.end - m_window.start < m_windowLength / 2 && m_window.end - m_window.start < m_snapshot.length())
        return true;
    if (m_window.start > 0 && visible.location - m_window.start < margin)
        return true;
    return m_window.end < m_snapshot.length() && m_window.end - visible.end() < margin;
}

void DocumentTextMirror::leaveWindow()
{
    if (!m_windowed)
        return;
    m_windowed = false;
    m_index.reset();
    m_cutsBefore.clear();
    m_cutsAfter.clear();
    m_undo.clear();
    m_redo.clear();
    m_window = {};
    if (m_document)
        m_document->setUndoRedoEnabled(true);
}

void DocumentTextMirror::replaceWindowed(const TextSnapshot &normalized)
{
    if (!m_document)
        return;
    Q_EMIT aboutToMoveWindow();
    m_moveAnnounced = true;
    const qsizetype oldLength = m_snapshot.length();
    m_snapshot = normalized;
    m_windowed = true;
    m_undo.clear();
    m_redo.clear();
    m_cutsBefore.clear();
    m_cutsAfter.clear();
    m_index.reset();
    // The window's edits are kept in the mirror's own history.
    m_document->setUndoRedoEnabled(false);
    const qsizetype n = normalized.length();
    // The first window starts the text; it ends at a line's end or at a cut of its last line.
    // It is short, enough for the first screen: building a document costs about a millisecond
    // per 4,000 units, and the view asks for the whole window a turn later.
    qsizetype end = std::min(n, std::max<qsizetype>(16, m_windowLength / 4));
    if (end < n) {
        const qsizetype lineBreak = m_snapshot.indexOf(u'\n', end, std::min(n, end + m_segmentLength));
        if (lineBreak >= 0) {
            end = lineBreak;
        } else {
            const qsizetype lineStart = m_snapshot.lastIndexOf(u'\n', end) + 1;
            std::vector<qsizetype> cuts;
            // The next cut comes within a segment, so the line's end matters only that close.
            const qsizetype lineEnd = m_snapshot.indexOf(u'\n', end, std::min(n, end + m_segmentLength + 1));
            const qsizetype stop = lineEnd < 0 ? n : lineEnd;
            // Cut only as far as needed: the chain from the line's start to the first cut after END.
            // No cut looked at lies past a segment beyond END, so that much of the text does.
            const QString head = m_snapshot.mid(0, std::min(n, end + m_segmentLength + 1));
            const QStringView all(head);
            qsizetype cut = adjustedCut(all, lineStart + m_segmentLength, m_segmentLength);
            while (cut < stop && cut < end)
                cut = adjustedCut(all, cut + m_segmentLength, m_segmentLength);
            end = std::min(cut, stop);
        }
    }
    fillWindow(0, end, 0, nullptr);
    // Until the whole text is counted, the window's lines stand for the text's proportionally.
    const qsizetype windowBreaks = countLineBreaks(m_snapshot, 0, end);
    m_lineCount = int(std::min<qsizetype>(INT_MAX, 1 + (end > 0 ? windowBreaks * n / end : 0)));
    startIndexing();
    Q_EMIT textChanged(0, oldLength, n);
}

void DocumentTextMirror::startIndexing()
{
    auto index = std::make_shared<Index>();
    index->baseEnd = m_window.end;
    index->baseWindowBreaks = countLineBreaks(m_snapshot, m_window.start, m_window.end);
    m_index = index;
    QPointer<DocumentTextMirror> self(this);
    QThreadPool::globalInstance()->start([self, index, text = m_snapshot, segmentLength = m_segmentLength] {
        const QString all = text.toString();
        qsizetype breaks = 0;
        std::vector<qsizetype> cuts = cutsOfText(all, segmentLength, &breaks);
        {
            std::lock_guard lock(index->mutex);
            index->cuts = std::move(cuts);
            index->lineBreaks = breaks;
            index->done = true;
        }
        index->finished.notify_all();
        QMetaObject::invokeMethod(
            qApp,
            [self, index] {
                if (self && self->m_index == index)
                    self->installIndex();
            },
            Qt::QueuedConnection);
    });
}

void DocumentTextMirror::waitForIndex()
{
    if (m_index)
        installIndex();
}

void DocumentTextMirror::installIndex()
{
    const std::shared_ptr<Index> index = m_index;
    if (!index)
        return;
    {
        std::unique_lock lock(index->mutex);
        index->finished.wait(lock, [&index] { return index->done; });
    }
    m_index.reset();
    // The window has kept its place since; only edits inside it moved the text after it.
    const qsizetype delta = m_window.end - index->baseEnd;
    m_cutsAfter.clear();
    const auto first = std::lower_bound(index->cuts.begin(), index->cuts.end(), index->baseEnd);
    m_cutsAfter.reserve(std::size_t(index->cuts.end() - first));
    for (auto it = first; it != index->cuts.end(); ++it)
        m_cutsAfter.push_back(*it + delta);
    const qsizetype windowBreaks = countLineBreaks(m_snapshot, m_window.start, m_window.end);
    m_lineCount = int(std::min<qsizetype>(INT_MAX, 1 + index->lineBreaks + windowBreaks - index->baseWindowBreaks));
    Q_EMIT lineCountKnown();
}

std::vector<qsizetype> DocumentTextMirror::allCuts() const
{
    std::vector<qsizetype> cuts;
    cuts.reserve(m_cutsBefore.size() + m_breaks.size() + m_cutsAfter.size());
    cuts.insert(cuts.end(), m_cutsBefore.begin(), m_cutsBefore.end());
    for (std::size_t i = 0; i < m_breaks.size(); ++i)
        cuts.push_back(m_window.start + m_breaks[i] - qsizetype(i));
    cuts.insert(cuts.end(), m_cutsAfter.begin(), m_cutsAfter.end());
    return cuts;
}

qsizetype DocumentTextMirror::blockStartAtOrBefore(qsizetype offset, const std::vector<qsizetype> &cuts) const
{
    const auto after = std::upper_bound(cuts.begin(), cuts.end(), offset);
    const qsizetype cut = after == cuts.begin() ? 0 : *(after - 1);
    // A line break nearer than the cut starts the block.
    const qsizetype found = m_snapshot.lastIndexOf(u'\n', offset, cut);
    return std::max(cut, found + 1);
}

qsizetype DocumentTextMirror::blockEndAtOrAfter(qsizetype offset, const std::vector<qsizetype> &cuts) const
{
    const qsizetype n = m_snapshot.length();
    const auto next = std::lower_bound(cuts.begin(), cuts.end(), offset);
    const qsizetype cut = next == cuts.end() ? n : *next;
    const qsizetype found = m_snapshot.indexOf(u'\n', offset, cut);
    return found < 0 ? cut : found;
}

int DocumentTextMirror::lineAt(qsizetype offset) const
{
    // Counted from the text's start, the window's start or the text's end, whichever is nearest.
    const qsizetype n = m_snapshot.length();
    const qsizetype fromWindow = std::abs(offset - m_window.start);
    const qsizetype fromEnd = m_index ? n + 1 : n - offset;
    int line = 0;
    if (fromWindow <= offset && fromWindow <= fromEnd) {
        line = offset >= m_window.start
                   ? m_window.startLine + int(countLineBreaks(m_snapshot, m_window.start, offset))
                   : m_window.startLine - int(countLineBreaks(m_snapshot, offset, m_window.start));
    } else if (fromEnd < offset) {
        line = m_lineCount - 1 - int(countLineBreaks(m_snapshot, offset, n));
    } else {
        line = int(countLineBreaks(m_snapshot, 0, offset));
    }
    return std::max(0, line);
}

std::pair<qsizetype, qsizetype> DocumentTextMirror::windowAround(qsizetype focus,
                                                                 const std::vector<qsizetype> &cuts) const
{
    const qsizetype n = m_snapshot.length();
    focus = std::clamp<qsizetype>(focus, 0, n);
    qsizetype from = std::max<qsizetype>(0, focus - m_windowLength / 2);
    const qsizetype to = std::min(n, from + m_windowLength);
    if (to == n)
        from = std::max<qsizetype>(0, n - m_windowLength);
    const qsizetype start = blockStartAtOrBefore(from, cuts);
    return {start, std::max(blockEndAtOrAfter(to, cuts), start)};
}

void DocumentTextMirror::moveWindow(qsizetype focus)
{
    if (!m_windowed || !m_document)
        return;
    waitForIndex();
    const std::vector<qsizetype> cuts = allCuts();
    const auto [start, end] = windowAround(focus, cuts);
    if (start == m_window.start && end == m_window.end)
        return;
    const int startLine = lineAt(start);
    fillWindow(start, end, startLine, &cuts);
}

void DocumentTextMirror::fillWindow(qsizetype start, qsizetype end, int startLine, const std::vector<qsizetype> *cuts)
{
    const QString text = m_snapshot.mid(start, end - start);
    m_isMovingWindow = true;
    if (!m_moveAnnounced)
        Q_EMIT aboutToMoveWindow();
    m_moveAnnounced = false;
    m_isReplacing = true;
    m_document->setPlainText(QString());
    m_breaks.clear();
    QTextCursor cursor(m_document);
    cursor.beginEditBlock();
    if (!cuts) {
        insertSegmented(cursor, text, &m_breaks);
    } else {
        // The cuts the text already has: a line keeps its blocks wherever the window is.
        QTextCharFormat plain = cursor.charFormat();
        plain.clearProperty(continuationProperty);
        QTextCharFormat continuation = plain;
        continuation.setProperty(continuationProperty, true);
        const QTextBlockFormat blockFormat = cursor.blockFormat();
        qsizetype runStart = 0;
        for (auto it = std::upper_bound(cuts->begin(), cuts->end(), start); it != cuts->end() && *it < end; ++it) {
            const qsizetype local = *it - start;
            if (local > runStart)
                cursor.insertText(text.mid(runStart, local - runStart), plain);
            cursor.insertBlock(blockFormat, continuation);
            m_breaks.push_back(cursor.position() - 1);
            runStart = local;
        }
        if (text.size() > runStart)
            cursor.insertText(text.mid(runStart), plain);
    }
    cursor.endEditBlock();
    m_document->setModified(false);
    m_window = {start, end, startLine, start > 0 && m_snapshot.at(start - 1) != u'\n'};
    if (cuts) {
        m_cutsBefore.assign(cuts->begin(), std::upper_bound(cuts->begin(), cuts->end(), start));
        m_cutsAfter.assign(std::lower_bound(cuts->begin(), cuts->end(), end), cuts->end());
    } else {
        m_cutsBefore.clear();
        m_cutsAfter.clear();
    }
    m_isReplacing = false;
    m_isMovingWindow = false;
    Q_EMIT windowMoved();
}

void DocumentTextMirror::replaceText(TextRange range, const QString &text)
{
    const QString normalized = normalizedForDocument(text);
    const qsizetype n = m_snapshot.length();
    const qsizetype from = std::clamp<qsizetype>(range.location, 0, n);
    const qsizetype to = std::clamp<qsizetype>(range.end(), from, n);
    if (!m_windowed) {
        if (!m_document)
            return;
        QTextCursor cursor(m_document);
        cursor.setPosition(static_cast<int>(toDisplay(from)));
        cursor.setPosition(static_cast<int>(toDisplay(to)), QTextCursor::KeepAnchor);
        cursor.beginEditBlock();
        insertSegmented(cursor, normalized, nullptr);
        cursor.endEditBlock();
        return;
    }
    beginUndoGroup();
    applyTrue(from, to - from, normalized);
    endUndoGroup();
}

void DocumentTextMirror::applyTrue(qsizetype from, qsizetype count, const QString &text)
{
    if (!m_document)
        return;
    const qsizetype n = m_snapshot.length();
    if (from == 0 && count == n && text.size() >= m_windowFromLength) {
        // The whole text (a formatting, or taking one back): counted again off the main thread.
        const TextSnapshot before = m_snapshot;
        replaceWholeKeepingHistory(TextSnapshot(text));
        if (!m_isApplyingHistory)
            recordEdit(UndoEdit{0, QString(), text, before});
        return;
    }
    const qsizetype largeEdit = m_windowLength / 2;
    const bool inWindow = from >= m_window.start && from + count <= m_window.end && count <= largeEdit
                          && text.size() <= largeEdit;
    if (inWindow) {
        // Made in the document, which reports it like any other edit.
        QTextCursor cursor(m_document);
        cursor.setPosition(static_cast<int>(toDisplay(from)));
        cursor.setPosition(static_cast<int>(toDisplay(from + count)), QTextCursor::KeepAnchor);
        cursor.beginEditBlock();
        insertSegmented(cursor, text, nullptr);
        cursor.endEditBlock();
        return;
    }
    waitForIndex();
    // Announced while the document and the mapping are still the old window's.
    Q_EMIT aboutToMoveWindow();
    m_moveAnnounced = true;
    const QString removed = m_snapshot.mid(from, count);
    if (!m_isApplyingHistory)
        recordEdit(from, removed, text);
    std::vector<qsizetype> cuts = allCuts();
    const qsizetype delta = text.size() - count;
    // Cuts inside the replaced text go; those after it move with the text.
    const auto first = std::upper_bound(cuts.begin(), cuts.end(), from);
    const auto last = std::lower_bound(first, cuts.end(), from + count);
    const auto kept = cuts.erase(first, last);
    for (auto it = kept; it != cuts.end(); ++it)
        *it += delta;
    const bool windowBefore = from + count <= m_window.start;
    m_snapshot.replace(from, count, text);
    m_lineCount += int(text.count(u'\n') - removed.count(u'\n'));
    // The lines the change touched are cut again, from the block it starts in.
    const qsizetype blockStart = blockStartAtOrBefore(from, cuts);
    const qsizetype changeEnd = from + text.size();
    // As far as a segment past the change: the cuts beyond stay, and the block before them
    // may come out shorter, as an edit leaves blocks of any length.
    const qsizetype lineEnd = [&] {
        const qsizetype limit = std::min(m_snapshot.length(), changeEnd + m_segmentLength);
        const qsizetype found = m_snapshot.indexOf(u'\n', changeEnd, limit);
        return found < 0 ? limit : found;
    }();
    {
        const auto a = std::upper_bound(cuts.begin(), cuts.end(), blockStart);
        const auto b = std::lower_bound(a, cuts.end(), lineEnd);
        const auto at = cuts.erase(a, b);
        std::vector<qsizetype> fresh;
        const qsizetype chainFrom = blockStart;
        const QString stretch = m_snapshot.mid(chainFrom, lineEnd - chainFrom);
        // Line by line from the block's start: the first line continues from it.
        qsizetype lineStart = 0;
        while (lineStart <= stretch.size()) {
            qsizetype end = stretch.indexOf(u'\n', lineStart);
            if (end < 0)
                end = stretch.size();
            const std::size_t before = fresh.size();
            appendLineCuts(stretch, lineStart, end, m_segmentLength, fresh);
            for (std::size_t i = before; i < fresh.size(); ++i)
                fresh[i] += chainFrom;
            lineStart = end + 1;
        }
        cuts.insert(at, fresh.begin(), fresh.end());
    }
    // The old window's start is where lines are counted from: moved with a change before it,
    // and no use after a change across it (the text's start serves then).
    if (windowBefore) {
        m_window.startLine += int(text.count(u'\n') - removed.count(u'\n'));
        m_window.start += delta;
        m_window.end += delta;
    } else if (from < m_window.start) {
        m_window = {};
    }
    // The document takes a window around the change; its old one is stale.
    m_breaks.clear();
    m_cutsBefore = cuts;
    m_cutsAfter.clear();
    const auto [start, end] = windowAround(changeEnd, cuts);
    const int startLine = lineAt(start);
    fillWindow(start, end, startLine, &cuts);
    Q_EMIT textChanged(from, count, text.size());
    Q_EMIT editedOutsideDocument();
}

void DocumentTextMirror::replaceWholeKeepingHistory(const TextSnapshot &text)
{
    auto undo = std::move(m_undo);
    auto redo = std::move(m_redo);
    replaceWindowed(text);
    m_undo = std::move(undo);
    m_redo = std::move(redo);
    Q_EMIT editedOutsideDocument();
}

void DocumentTextMirror::recordEdit(qsizetype from, const QString &removed, const QString &inserted)
{
    recordEdit(UndoEdit{from, removed, inserted, std::nullopt});
}

void DocumentTextMirror::recordEdit(UndoEdit edit)
{
    m_redo.clear();
    const qsizetype from = edit.from;
    const QString &removed = edit.removed;
    const QString &inserted = edit.inserted;
    if (m_undoGroupDepth > 0) {
        if (m_undoGroupOpen && !m_undo.empty()) {
            m_undo.back().edits.push_back(std::move(edit));
            return;
        }
        m_undo.push_back({{std::move(edit)}, false});
        m_undoGroupOpen = true;
        return;
    }
    // Characters typed one after another make one step.
    const bool typing = !edit.wholeRemoved && removed.isEmpty() && inserted.size() == 1;
    if (typing && !m_undo.empty() && m_undo.back().typing) {
        UndoEdit &last = m_undo.back().edits.back();
        if (last.removed.isEmpty() && last.from + last.inserted.size() == from) {
            last.inserted += inserted;
            return;
        }
    }
    m_undo.push_back({{std::move(edit)}, typing});
}

std::optional<qsizetype> DocumentTextMirror::undo()
{
    return step(true);
}

std::optional<qsizetype> DocumentTextMirror::redo()
{
    return step(false);
}

std::optional<qsizetype> DocumentTextMirror::step(bool undo)
{
    std::vector<UndoStep> &source = undo ? m_undo : m_redo;
    std::vector<UndoStep> &target = undo ? m_redo : m_undo;
    if (!m_windowed || source.empty())
        return std::nullopt;
    UndoStep taken = std::move(source.back());
    source.pop_back();
    taken.typing = false;
    m_isApplyingHistory = true;
    qsizetype caret = 0;
    if (undo) {
        for (auto it = taken.edits.rbegin(); it != taken.edits.rend(); ++it) {
            if (it->wholeRemoved) {
                replaceWholeKeepingHistory(*it->wholeRemoved);
                caret = it->wholeRemoved->length();
                continue;
            }
            applyTrue(it->from, it->inserted.size(), it->removed);
            caret = it->from + it->removed.size();
        }
    } else {
        for (const UndoEdit &edit : taken.edits) {
            const qsizetype removedLength = edit.wholeRemoved ? edit.wholeRemoved->length() : edit.removed.size();
            applyTrue(edit.from, removedLength, edit.inserted);
            caret = edit.from + edit.inserted.size();
        }
    }
    m_isApplyingHistory = false;
    target.push_back(std::move(taken));
    return caret;
}
