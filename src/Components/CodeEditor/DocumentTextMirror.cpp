#include "Components/CodeEditor/DocumentTextMirror.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QThreadPool>
#include <QTextDocument>

#include <algorithm>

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
    // Undo must never bring back a document that held only part of a text.
    finishFilling();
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

void DocumentTextMirror::replaceDocumentTextGradually(const QString &text, bool undoable, bool isNormalized)
{
    if (undoable)
        finishFilling();
    replaceAll(text, isNormalized, [this, undoable](const QString &normalized) {
        if (undoable) {
            // The removal opens the one undo step that every part joins.
            QTextCursor all(m_document);
            all.beginEditBlock();
            all.select(QTextCursor::Document);
            all.removeSelectedText();
            all.endEditBlock();
        } else {
            const bool undo = m_document->isUndoRedoEnabled();
            m_document->setPlainText(QString());
            m_document->setUndoRedoEnabled(undo);
        }
        m_fill = std::make_unique<Fill>();
        m_fill->undoable = undoable;
        m_fill->text = normalized;
        m_fill->generation = ++m_fillGeneration;
        return std::vector<qsizetype>();
    });
    if (!m_fill)
        return;
    // The line count is known early in the fill, while the document is still small, so the
    // gutter takes its final width then and the view never lays out everything again for a
    // width change when the fill ends. Counted off the main thread: 100 MB take 30 ms.
    QPointer<DocumentTextMirror> self(this);
    QThreadPool::globalInstance()->start(
        [self, text = m_fill->text, generation = m_fill->generation] {
            const int count = int(std::min<qsizetype>(INT_MAX, text.count(u'\n') + 1));
            QMetaObject::invokeMethod(
                qApp,
                [self, generation, count] {
                    if (!self || !self->m_fill || self->m_fill->generation != generation)
                        return;
                    self->m_fill->lineCount = count;
                    Q_EMIT self->fillLineCountKnown();
                },
                Qt::QueuedConnection);
        });
    // Until the fill ends the document is a prefix of the text: edits from it are not followed.
    m_isReplacing = true;
    // A short first part: it only has to fill the view.
    fillStep(firstFillStepMs);
}

void DocumentTextMirror::finishFilling()
{
    while (m_fill)
        fillStep(fillStepMs);
}

void DocumentTextMirror::fillStep(int budgetMs)
{
    if (!m_fill || !m_document) {
        m_fill.reset();
        return;
    }
    Fill &fill = *m_fill;
    constexpr qsizetype partLength = 64 * 1024;
    const QStringView all(fill.text);
    const qsizetype n = fill.text.size();
    QElapsedTimer clock;
    clock.start();
    const bool undo = m_document->isUndoRedoEnabled();
    if (!fill.undoable)
        m_document->setUndoRedoEnabled(false);
    QTextCursor cursor(m_document);
    cursor.movePosition(QTextCursor::End);
    if (fill.undoable)
        cursor.joinPreviousEditBlock();
    else
        cursor.beginEditBlock();
    m_isFillStep = true;
    while (fill.position < n && clock.elapsed() < budgetMs) {
        // A part ends after a line break, or at a cut of a line longer than the part.
        const qsizetype from = fill.position;
        // Searched over a bounded stretch only: a line of hundreds of megabytes would
        // otherwise be scanned to its end for every part.
        const qsizetype searchFrom = std::min(n, from + partLength);
        const qsizetype found = all.mid(searchFrom, std::min(n, from + 4 * partLength + 1) - searchFrom).indexOf(u'\n');
        qsizetype end = found < 0 ? std::min(n, from + 4 * partLength + 1) : searchFrom + found + 1;
        bool continues = false;
        if (end - from > 4 * partLength) {
            // Most of the part is one long line: stop at a cut inside it.
            qsizetype cut = from + ((partLength + m_segmentLength - 1) / m_segmentLength) * m_segmentLength;
            cut = adjustedCut(all, cut, m_segmentLength);
            if (cut < end - 1) {
                end = cut;
                continues = true;
            }
        }
        if (fill.continuesLine) {
            QTextCharFormat continuation = cursor.charFormat();
            continuation.setProperty(continuationProperty, true);
            cursor.insertBlock(cursor.blockFormat(), continuation);
            m_breaks.push_back(cursor.position() - 1);
        }
        // A part is inserted as text of its own: its last line break makes the next block.
        insertSegmented(cursor, fill.text.mid(from, end - from), &m_breaks);
        fill.position = end;
        fill.continuesLine = continues;
    }
    cursor.endEditBlock();
    m_isFillStep = false;
    if (!m_fill)
        return; // something else changed the document meanwhile, and ended the fill
    if (!fill.undoable) {
        m_document->setUndoRedoEnabled(undo);
        m_document->setModified(false);
    }
    if (fill.position < n) {
        QMetaObject::invokeMethod(this, [this] { fillStep(fillStepMs); }, Qt::QueuedConnection);
        return;
    }
    m_fill.reset();
    m_isReplacing = false;
    if (m_snapshot.length() + qsizetype(m_breaks.size()) != m_document->characterCount() - 1)
        resynchronise();
    Q_EMIT fillFinished();
}

void DocumentTextMirror::replaceAll(const QString &text, bool isNormalized,
                                    const std::function<std::vector<qsizetype>(const QString &)> &build)
{
    if (!m_document)
        return;
    // A replacement overtakes a fill still under way.
    m_fill.reset();
    const QString normalized = isNormalized ? text : normalizedForDocument(text);
    const qsizetype oldLength = m_snapshot.length();
    // Whoever hears of the document's change reads the new text here.
    m_snapshot = TextSnapshot(normalized);
    m_isReplacing = true;
    m_breaks = build(normalized);
    m_isReplacing = false;
    if (!m_fill && m_snapshot.length() + qsizetype(m_breaks.size()) != m_document->characterCount() - 1)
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
    return displayOffset - before;
}

TextRange DocumentTextMirror::toDisplay(TextRange trueRange) const
{
    if (m_breaks.empty())
        return trueRange;
    const qsizetype from = toDisplay(trueRange.location);
    const qsizetype to = trueRange.length > 0 ? toDisplay(trueRange.end()) : from;
    return {from, to - from};
}

TextRange DocumentTextMirror::toTrue(TextRange displayRange) const
{
    if (m_breaks.empty())
        return displayRange;
    const qsizetype from = toTrue(displayRange.location);
    return {from, toTrue(displayRange.end()) - from};
}

bool DocumentTextMirror::isContinuation(const QTextBlock &block) const
{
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
    return block.blockNumber() + 1 - int(before);
}

int DocumentTextMirror::lineCount() const
{
    if (m_fill && m_fill->lineCount > 0)
        return m_fill->lineCount;
    return m_document ? std::max(1, m_document->blockCount() - int(m_breaks.size())) : 1;
}

std::vector<qsizetype> DocumentTextMirror::cutsIn(qsizetype from, qsizetype to) const
{
    std::vector<qsizetype> cuts;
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
    if (m_fill && !m_isFillStep && m_document) {
        if (charsRemoved == charsAdded && isUnchanged(position, charsAdded))
            return; // formats only (colours being laid on the part already in)
        // A change from elsewhere in the middle of a fill (an undo that takes the whole
        // replacement back, say): the document is the truth from here on.
        m_fill.reset();
        m_isReplacing = false;
        const qsizetype before = m_snapshot.length();
        resynchronise();
        Q_EMIT textChanged(0, before, m_snapshot.length());
        Q_EMIT fillFinished();
        return;
    }
    if (m_isReplacing || !m_document)
        return;
    // The counts may include the document's final block separator, which is not text.
    const qsizetype oldLength = m_snapshot.length() + qsizetype(m_breaks.size());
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
    m_snapshot = TextSnapshot(text);
}
