#pragma once

#include "Components/CodeEditor/VisibleGlyphCache.h"
#include "Components/CodeEditor/VimInputController.h"
#include "Components/CodeEditor/VimTextBuffer.h"
#include "Components/CodeEditor/WindowedTextEditing.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>

#include <functional>
#include <optional>
#include <vector>

class DocumentTextMirror;
class QTextBlock;
class VimBlockCursorView;

// The code editor's text view: offers every key to its Vim controller before ordinary
// editing sees it, lets an insert hook take over typed line breaks (the editor's automatic
// indentation), draws the Vim block cursor in normal mode, and keeps a snapshot of its text
// for readers that must not copy it.
class CodeEditorTextView final : public QPlainTextEdit, public VimTextBuffer
{
    Q_OBJECT
public:
    explicit CodeEditorTextView(QWidget *parent = nullptr);
    ~CodeEditorTextView() override;

    [[nodiscard]] VimInputController &vimInputController() { return m_vim; }
    [[nodiscard]] DocumentTextMirror &textMirror() { return *m_mirror; }
    [[nodiscard]] const DocumentTextMirror &textMirror() const { return *m_mirror; }

    // Asked before typed text is inserted (text, replaced range); answers whether the view
    // inserts it itself. An answer of false means the hook made its own edit.
    using InsertHook = std::function<bool(const QString &, TextRange)>;
    void setInsertHook(InsertHook hook) { m_insertHook = std::move(hook); }

    // Inserts TEXT over RANGE as typing does: through the insert hook, as one undo step.
    void insertTypedText(const QString &text, TextRange range);

    void updateVimCursorAppearance();
    [[nodiscard]] QWidget *vimBlockCursor() const;

    // Characters on screen, for the highlighting pipeline.
    [[nodiscard]] TextRange visibleCharacterRange() const;
    // The source lines starting on screen: number, and top and height of their first line in
    // viewport coordinates. What the gutter draws.
    struct VisibleLine
    {
        int number = 0;
        int top = 0;
        int height = 0;
    };
    [[nodiscard]] QList<VisibleLine> visibleLines() const;
    [[nodiscard]] bool isBlockOnScreen(const QTextBlock &block) const;

    // The selection as anchor and caret, in true offsets.
    using TrueSelection = WindowedTextEditing::TrueSelection;
    [[nodiscard]] TrueSelection trueSelection() const;
    [[nodiscard]] WindowedTextEditing &windowedEditing() { return *m_windowed; }
    void setTrueSelection(TrueSelection selection);

    // VimTextBuffer
    [[nodiscard]] TextSnapshot text() const override;
    [[nodiscard]] TextRange selectedRange() const override;
    void setSelectedRange(TextRange range) override;
    [[nodiscard]] bool isEditable() const override;
    void insertText(const QString &text, TextRange range) override;
    void scrollRangeToVisible(TextRange range) override;
    [[nodiscard]] bool canUndo() const override;
    [[nodiscard]] bool canRedo() const override;

public Q_SLOTS:
    // Also what the Edit menu calls by name: a windowed text has its own history and a
    // selection that can reach beyond the document.
    void undo() override;
    void redo() override;
    void selectAll();
    void cut();

public:
    void moveWordBackward() override;
    void moveLineDown() override;
    void moveLineUp() override;
    [[nodiscard]] int visibleLineCount() const override;
    [[nodiscard]] QString clipboardText() const override;
    void setClipboardText(const QString &text) override;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    QMimeData *createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    friend class VisibleGlyphCache;
    void positionVimBlockCursor(quint64 generation);
    [[nodiscard]] bool isBlockCursorWanted() const;
    void performInsert(const QString &text, TextRange range);


    DocumentTextMirror *m_mirror = nullptr;
    VimInputController m_vim;
    InsertHook m_insertHook;
    quint64 m_vimCursorUpdateGeneration = 0;
    mutable QPointer<VimBlockCursorView> m_vimBlockCursor;
    VisibleGlyphCache m_glyphCache;
    WindowedTextEditing *m_windowed = nullptr;
};
