#include "Components/CodeEditor/CodeEditorTextView.h"

#include "Components/CodeEditor/DocumentTextMirror.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

#include <cmath>

// A translucent accent-coloured block over the character under the caret in Vim's normal
// mode. Clicks pass through it to the text.
class VimBlockCursorView final : public QWidget
{
public:
    explicit VimBlockCursorView(QWidget *parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QColor accent = palette().color(QPalette::Highlight);
        accent.setAlphaF(0.4f);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(accent);
        painter.drawRoundedRect(QRectF(rect()), 1, 1);
    }
};

CodeEditorTextView::CodeEditorTextView(QWidget *parent) : QPlainTextEdit(parent)
{
    m_mirror = new DocumentTextMirror(document(), this);
}

CodeEditorTextView::~CodeEditorTextView() = default;

QWidget *CodeEditorTextView::vimBlockCursor() const
{
    if (!m_vimBlockCursor) {
        m_vimBlockCursor = new VimBlockCursorView(viewport());
        m_vimBlockCursor->hide();
    }
    return m_vimBlockCursor;
}

bool CodeEditorTextView::event(QEvent *event)
{
    // Vim's own keys win over the window's shortcuts while this view has the focus.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (m_vim.wantsKeyBeforeShortcuts(VimKeyEvent::fromKeyEvent(*key))) {
            event->accept();
            return true;
        }
    }
    return QPlainTextEdit::event(event);
}

void CodeEditorTextView::keyPressEvent(QKeyEvent *event)
{
    if (m_vim.handleKeyDown(VimKeyEvent::fromKeyEvent(*event), *this)) {
        event->accept();
        return;
    }
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const auto chordModifiers = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (isReturn && !(event->modifiers() & chordModifiers) && !isReadOnly()) {
        // A line break is "\n", with Shift too (the plain view would insert a line separator).
        insertTypedText(u"\n"_qs, selectedRange());
        ensureCursorVisible();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void CodeEditorTextView::inputMethodEvent(QInputMethodEvent *event)
{
    // Composed input in normal or visual mode is a command, not text.
    if (m_vim.isEnabled() && m_vim.mode() != VimEditorMode::Insert) {
        if (!event->commitString().isEmpty())
            m_vim.handleKeyDown(VimKeyEvent::typed(event->commitString()), *this);
        event->accept();
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

void CodeEditorTextView::focusInEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusInEvent(event);
    updateVimCursorAppearance();
}

void CodeEditorTextView::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    updateVimCursorAppearance();
}

void CodeEditorTextView::changeEvent(QEvent *event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        updateVimCursorAppearance();
}

void CodeEditorTextView::scrollContentsBy(int dx, int dy)
{
    QPlainTextEdit::scrollContentsBy(dx, dy);
    if (m_vimBlockCursor && m_vimBlockCursor->isVisible())
        m_vimBlockCursor->move(m_vimBlockCursor->pos() + QPoint(dx, dy));
}

void CodeEditorTextView::insertTypedText(const QString &text, TextRange range)
{
    if (m_insertHook && !m_insertHook(text, range))
        return;
    performInsert(text, range);
}

void CodeEditorTextView::performInsert(const QString &text, TextRange range)
{
    QTextCursor cursor = textCursor();
    const int length = document()->characterCount() - 1;
    cursor.setPosition(static_cast<int>(std::clamp<qsizetype>(range.location, 0, length)));
    cursor.setPosition(static_cast<int>(std::clamp<qsizetype>(range.end(), 0, length)), QTextCursor::KeepAnchor);
    cursor.insertText(text);
    setTextCursor(cursor);
}

// MARK: - Vim block cursor

bool CodeEditorTextView::isBlockCursorWanted() const
{
    return m_vim.isEnabled() && m_vim.mode() == VimEditorMode::Normal;
}

void CodeEditorTextView::updateVimCursorAppearance()
{
    const bool wanted = isBlockCursorWanted();
    // The thin caret gives way to the block.
    setCursorWidth(wanted ? 0 : 1);
    const quint64 generation = ++m_vimCursorUpdateGeneration;
    QWidget *top = window();
    if (wanted && !textCursor().hasSelection() && top && top->isActiveWindow() && hasFocus()) {
        QPointer<CodeEditorTextView> self(this);
        QTimer::singleShot(0, this, [self, generation] {
            if (self)
                self->positionVimBlockCursor(generation);
        });
        return;
    }
    vimBlockCursor()->hide();
}

void CodeEditorTextView::positionVimBlockCursor(quint64 generation)
{
    QWidget *block = vimBlockCursor();
    QWidget *top = window();
    if (generation != m_vimCursorUpdateGeneration || !isBlockCursorWanted() || textCursor().hasSelection() || !top
        || !top->isActiveWindow() || !hasFocus()) {
        block->hide();
        return;
    }
    const TextSnapshot snapshot = text();
    const qsizetype length = snapshot.length();
    const int c = static_cast<int>(std::min<qsizetype>(length, textCursor().position()));

    // The font at the caret: a highlighter's font when it sets one there, else the editor's.
    QFont font = this->font();
    if (length > 0) {
        const int at = static_cast<int>(c < length ? c : length - 1);
        const QTextBlock textBlock = document()->findBlock(at);
        const int inBlock = at - textBlock.position();
        for (const QTextLayout::FormatRange &range : textBlock.layout()->formats()) {
            if (range.start <= inBlock && inBlock < range.start + range.length
                && range.format.hasProperty(QTextFormat::FontFamilies))
                font = range.format.font();
        }
    }
    const QFontMetricsF metrics(font);
    const int w = static_cast<int>(std::ceil(metrics.horizontalAdvance(u'M')));
    const int h = static_cast<int>(std::ceil(metrics.lineSpacing()));

    QTextCursor at(document());
    at.setPosition(c);
    const QRect caret = cursorRect(at);
    int width = w;
    if (c < length && snapshot.at(c) != u'\n') {
        QTextCursor next(document());
        next.setPosition(c + 1);
        const QRect after = cursorRect(next);
        if (after.top() == caret.top()) {
            const int glyph = after.left() - caret.left();
            if (glyph >= 2)
                width = std::min(w, glyph);
        }
    }
    if (caret.isNull()) {
        block->hide();
        return;
    }
    block->setGeometry(caret.left(), caret.top(), width, h);
    block->show();
    block->raise();
    block->update();
}

// MARK: - Visible range

TextRange CodeEditorTextView::visibleCharacterRange() const
{
    const QRect area = viewport()->rect();
    if (area.width() <= 1 || area.height() <= 1 || document()->isEmpty())
        return {};
    const int first = cursorForPosition(area.topLeft()).position();
    const int last = cursorForPosition(area.bottomRight()).position();
    const int from = std::min(first, last);
    const int to = std::max(first, last);
    // The last visible line is included to its end.
    const QTextBlock lastBlock = document()->findBlock(to);
    const int end = std::max(to, lastBlock.position() + lastBlock.length() - 1);
    return {from, std::max(1, end - from)};
}

// MARK: - VimTextBuffer

TextSnapshot CodeEditorTextView::text() const
{
    return m_mirror->snapshot();
}

TextRange CodeEditorTextView::selectedRange() const
{
    const QTextCursor cursor = textCursor();
    return {cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
}

void CodeEditorTextView::setSelectedRange(TextRange range)
{
    const int length = document()->characterCount() - 1;
    QTextCursor cursor = textCursor();
    cursor.setPosition(static_cast<int>(std::clamp<qsizetype>(range.location, 0, length)));
    cursor.setPosition(static_cast<int>(std::clamp<qsizetype>(range.end(), 0, length)), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

bool CodeEditorTextView::isEditable() const
{
    return !isReadOnly();
}

void CodeEditorTextView::insertText(const QString &text, TextRange range)
{
    insertTypedText(text, range);
}

void CodeEditorTextView::scrollRangeToVisible(TextRange)
{
    ensureCursorVisible();
}

bool CodeEditorTextView::canUndo() const
{
    return document()->isUndoAvailable();
}

void CodeEditorTextView::undo()
{
    QPlainTextEdit::undo();
}

bool CodeEditorTextView::canRedo() const
{
    return document()->isRedoAvailable();
}

void CodeEditorTextView::redo()
{
    QPlainTextEdit::redo();
}

void CodeEditorTextView::moveWordBackward()
{
    moveCursor(QTextCursor::PreviousWord);
}

void CodeEditorTextView::moveLineDown()
{
    moveCursor(QTextCursor::Down);
}

void CodeEditorTextView::moveLineUp()
{
    moveCursor(QTextCursor::Up);
}

int CodeEditorTextView::visibleLineCount() const
{
    const QFontMetricsF metrics(font());
    const qreal lineHeight = std::max<qreal>(1, metrics.lineSpacing());
    return std::max(1, static_cast<int>(viewport()->height() / lineHeight));
}

QString CodeEditorTextView::clipboardText() const
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        return clipboard->text();
    return {};
}

void CodeEditorTextView::setClipboardText(const QString &text)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}
