#pragma once

#include "Components/CodeEditor/TextSnapshot.h"
#include "Components/TextViews/TextRange.h"

#include <QObject>
#include <QPointer>
#include <QTextFormat>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QTextBlock;
class QTextCursor;
class QTextDocument;

// Keeps a TextSnapshot equal to a QTextDocument's text as it changes, whoever changes it
// (typing, undo, the Vim mode, the tool's bridge), so the text can be read and handed to
// background work without copying the document. Line breaks in the snapshot are "\n", one
// per block boundary.
//
// A mirror that segments long lines keeps every line of the document at most about
// segmentLength units long: Qt lays out and shapes a whole block on every change, so a
// twenty-megabyte line would cost seconds per keystroke. A longer line is held as several
// blocks, each after the first marked as continuing its line; those block boundaries are not
// text. The snapshot is always the true text, and toDisplay/toTrue map offsets between it and
// the document. Undo restores the marks with the separators.
//
// A mirror that may hold a window keeps a text of windowedTextLength units or more out of the
// document but for a window of about windowLength units around the view: Qt builds every block
// of a document and keeps the text twice over, so a hundred megabytes would cost seconds and
// hundreds of megabytes. The snapshot is still the whole text; the document's text is the
// window's, and toDisplay/toTrue map into it (offsets outside the window clamp to its edges).
// The view moves the window as it scrolls. Qt's undo cannot outlive a window that moves, so a
// windowed mirror keeps the undo history itself, in true offsets.
class DocumentTextMirror final : public QObject
{
    Q_OBJECT
public:
    explicit DocumentTextMirror(QTextDocument *document, QObject *parent = nullptr);

    static constexpr qsizetype segmentLength = 4096;
    // The character format property of the separator before a block that continues its line.
    static constexpr int continuationProperty = QTextFormat::UserProperty + 0x5e9;

    [[nodiscard]] const TextSnapshot &snapshot() const { return m_snapshot; }
    [[nodiscard]] QTextDocument *document() const;

    // Set before the first text goes in. LENGTH is for tests.
    void setSegmentsLongLines(bool segments, qsizetype length = segmentLength);
    [[nodiscard]] bool segmentsLongLines() const { return m_segmentsLongLines; }

    // Replaces the whole document with TEXT (line breaks normalised), as one change that
    // cannot be undone and that clears the document's undo history. ISNORMALIZED says TEXT is
    // already what normalizedForDocument gives (worked out off the main thread): no scan then.
    void replaceDocumentText(const QString &text, bool isNormalized = false);
    // The same as one step of the undo history.
    void replaceDocumentTextAsEdit(const QString &text, bool isNormalized = false);
    // Inserts TEXT (true text; line breaks normalised) at CURSOR, over its selection, cutting
    // long lines as the mirror does. Inserted line breaks are always real ones.
    void insertText(QTextCursor &cursor, const QString &text) const;

    // Set before the first text goes in: texts from windowedTextLength up are then held in a
    // window. FROMLENGTH and LENGTH are for tests.
    void setAllowsWindow(bool allows, qsizetype fromLength = windowedTextLength, qsizetype length = windowLength)
    {
        m_allowsWindow = allows;
        m_windowFromLength = fromLength;
        m_windowLength = std::max<qsizetype>(16, length);
    }
    [[nodiscard]] bool allowsWindow() const { return m_allowsWindow; }
    [[nodiscard]] qsizetype windowFromLength() const { return m_windowFromLength; }
    static constexpr qsizetype windowedTextLength = qsizetype(1) << 18;
    static constexpr qsizetype windowLength = 64 * 1024;
    [[nodiscard]] bool isWindowed() const { return m_windowed; }
    // The true text the document holds (all of it when not windowed).
    [[nodiscard]] TextRange window() const;
    // The true line (from 0) of the window's first block.
    [[nodiscard]] int windowFirstLine() const { return m_windowed ? m_window.startLine : 0; }
    // Whether the document would better hold another window for the true range VISIBLE: its
    // edge is near and more text lies beyond it.
    [[nodiscard]] bool wantsWindowMove(TextRange visible) const;
    // Waits for the count of a new windowed text's lines and cuts, made off the main thread.
    void waitForIndex();
    // Whether that count is still being made (lineCountKnown follows).
    [[nodiscard]] bool isIndexing() const { return m_index != nullptr; }
    // Fills the document with a window that holds FOCUS near its middle (windowed only).
    void moveWindow(qsizetype focus);
    // Whether the document is being refilled for a window, a change that is no edit.
    [[nodiscard]] bool isMovingWindow() const { return m_isMovingWindow; }
    // Replaces the true RANGE with TEXT (line breaks normalised) as one undo step: in the
    // document when it lies there, else in the snapshot, and the document takes a new window
    // around the change (windowed only; any other mirror edits the document).
    void replaceText(TextRange range, const QString &text);

    // The windowed undo history. Edits between beginUndoGroup and endUndoGroup are one step;
    // typing one character after another is one step, as in Qt's own history.
    void beginUndoGroup()
    {
        if (m_undoGroupDepth++ == 0)
            m_undoGroupOpen = false;
    }
    void endUndoGroup() { if (m_undoGroupDepth > 0 && --m_undoGroupDepth == 0) m_undoGroupOpen = false; }
    [[nodiscard]] bool canUndo() const { return !m_undo.empty(); }
    [[nodiscard]] bool canRedo() const { return !m_redo.empty(); }
    // Take back or redo a step; answer where the caret goes (none when there was nothing).
    std::optional<qsizetype> undo();
    std::optional<qsizetype> redo();

    // Offsets between the true text and the document. A true offset at a cut is the start of
    // the block after it; both sides of a continuation boundary are the same true offset.
    [[nodiscard]] qsizetype toDisplay(qsizetype trueOffset) const;
    [[nodiscard]] qsizetype toTrue(qsizetype displayOffset) const;
    [[nodiscard]] TextRange toDisplay(TextRange trueRange) const;
    [[nodiscard]] TextRange toTrue(TextRange displayRange) const;
    // Whether BLOCK continues the line before it (its start is no line start).
    [[nodiscard]] bool isContinuation(const QTextBlock &block) const;
    // The true line (from 1) that BLOCK belongs to.
    [[nodiscard]] int lineNumber(const QTextBlock &block) const;
    // The true text's lines (of a new windowed text, an estimate until lineCountKnown).
    [[nodiscard]] int lineCount() const;
    // The true offsets in [FROM, TO) where a line is cut into blocks.
    [[nodiscard]] std::vector<qsizetype> cutsIn(qsizetype from, qsizetype to) const;
    [[nodiscard]] bool hasCuts() const { return !m_breaks.empty() || (m_windowed && m_window.startsInLine); }

Q_SIGNALS:
    // After the snapshot took a change, in true offsets (a replacement of the whole text is
    // one change from 0).
    void textChanged(qsizetype position, qsizetype removed, qsizetype added);
    // lineCount() now counts all of a windowed text's lines.
    void lineCountKnown();
    // The document is about to be refilled for another window (its positions are still the
    // old window's), and then holds it.
    void aboutToMoveWindow();
    void windowMoved();
    // The text changed outside the document (replaceText, an undo): an edit like typing.
    void editedOutsideDocument();

public:

    // The text as the document will hold it: "\r\n", "\r" and the paragraph separators the
    // document turns into block boundaries all become "\n".
    [[nodiscard]] static QString normalizedForDocument(const QString &text);
    // The document's text with "\n" between blocks, read from the document itself.
    [[nodiscard]] static QString documentText(const QTextDocument *document);

private:
    void onContentsChange(int position, int charsRemoved, int charsAdded);
    // Replaces the document's text through BUILD, which answers the continuation separators.
    void replaceAll(const QString &text, bool isNormalized,
                    const std::function<std::vector<qsizetype>(const QString &)> &build);
    void resynchronise();
    // Display positions of the continuation blocks' separators, from the document's blocks.
    [[nodiscard]] std::vector<qsizetype> readBreaks() const;
    // Windowed: starts a whole-text replacement held in a window at the text's start.
    void replaceWindowed(const TextSnapshot &normalized);
    // Windowed: the whole text becomes TEXT, as one step of the history, which is kept.
    void replaceWholeKeepingHistory(const TextSnapshot &text);
    // Back to a document that holds the whole text, with Qt's own history.
    void leaveWindow();
    [[nodiscard]] qsizetype blockStartAtOrBefore(qsizetype offset, const std::vector<qsizetype> &cuts) const;
    [[nodiscard]] qsizetype blockEndAtOrAfter(qsizetype offset, const std::vector<qsizetype> &cuts) const;
    // The line (from 0) that the true offset OFFSET lies in, counted from the nearest place known.
    [[nodiscard]] int lineAt(qsizetype offset) const;
    void installIndex();
    // Windowed: refills the document with the true range [START, END) and its cuts.
    void fillWindow(qsizetype start, qsizetype end, int startLine, const std::vector<qsizetype> *cuts);
    // Every cut of the windowed text, in true offsets.
    [[nodiscard]] std::vector<qsizetype> allCuts() const;
    // The window about FOCUS: half a window each side where the text allows, at block boundaries.
    [[nodiscard]] std::pair<qsizetype, qsizetype> windowAround(qsizetype focus, const std::vector<qsizetype> &cuts) const;
    // Starts counting the lines and cutting the long lines of the whole text off the main thread.
    void startIndexing();
    void applyTrue(qsizetype from, qsizetype count, const QString &text);
    void recordEdit(qsizetype from, const QString &removed, const QString &inserted);
    struct UndoEdit;
    void recordEdit(UndoEdit edit);
    [[nodiscard]] std::optional<qsizetype> step(bool undo);
    // Whether the document still holds the text the mirror knows in [FROM, FROM + LENGTH).
    [[nodiscard]] bool isUnchanged(qsizetype from, qsizetype length) const;
    // Inserts TEXT at CURSOR with cuts; records the separators it made as continuations.
    void insertSegmented(QTextCursor &cursor, const QString &normalized, std::vector<qsizetype> *breaks) const;

    QPointer<QTextDocument> m_document;
    TextSnapshot m_snapshot;
    // Sorted display positions of the block separators that are not text; the marks are read
    // only for the blocks a change brings in (an undo, or text inserted here). Windowed: those
    // of the window.
    std::vector<qsizetype> m_breaks;
    bool m_segmentsLongLines = false;
    qsizetype m_segmentLength = segmentLength;
    bool m_isReplacing = false;

    bool m_allowsWindow = false;
    qsizetype m_windowFromLength = windowedTextLength;
    qsizetype m_windowLength = windowLength;
    bool m_windowed = false;
    bool m_isMovingWindow = false;
    bool m_moveAnnounced = false;
    struct Window
    {
        qsizetype start = 0;
        qsizetype end = 0;
        int startLine = 0;
        bool startsInLine = false;
    };
    Window m_window;
    // The cuts outside the window, in true offsets: before it (its start, when it starts at a
    // cut), and at its end or after.
    std::vector<qsizetype> m_cutsBefore;
    std::vector<qsizetype> m_cutsAfter;
    int m_lineCount = 1;
    struct Index;
    std::shared_ptr<Index> m_index;
    struct UndoEdit
    {
        qsizetype from = 0;
        QString removed;
        QString inserted;
        // Set when the edit replaced the whole text: what it replaced, kept as its snapshot so
        // a text of hundreds of megabytes is never copied for its history.
        std::optional<TextSnapshot> wholeRemoved;
    };
    struct UndoStep
    {
        std::vector<UndoEdit> edits;
        bool typing = false;
    };
    std::vector<UndoStep> m_undo;
    std::vector<UndoStep> m_redo;
    int m_undoGroupDepth = 0;
    bool m_undoGroupOpen = false;
    bool m_isApplyingHistory = false;
};
