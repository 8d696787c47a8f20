#include "Components/CodeEditor/CodeEditorTextView.h"

#include "Components/CodeEditor/DocumentTextMirror.h"
#include "Components/CodeEditor/SegmentedTextEditing.h"
#include "Components/CodeEditor/WindowedTextEditing.h"

#include <QApplication>
#include <QPlainTextDocumentLayout>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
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

namespace {

// The plain-text layout takes a change's removed and added counts together as its extent, and
// for a change inside one line it lays that line out twice (once to learn its old height), even
// when the line has no layout left. Colours set on a line discard its layout and report the
// whole line as removed and added again, so a colour change would repaint the whole view and
// an edit with colours would lay a line out three times. A change whose added part stays
// inside one line, with no line added or removed, is therefore handled here when that line has
// no layout: a short line on screen is laid out once and repainted alone, a line off screen is
// left for whoever shows it next, and a long line (a whole minified document, say) is left to
// the paint, which lays it out once. Everything else goes to the plain-text layout as usual.
class CodeEditorDocumentLayout final : public QPlainTextDocumentLayout
{
public:
    static constexpr int shortLineLength = 4096;

    explicit CodeEditorDocumentLayout(QTextDocument *document)
        : QPlainTextDocumentLayout(document), m_blockCount(document->blockCount())
    {
    }

    std::function<bool(const QTextBlock &)> isOnScreen;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override
    {
        QTextDocument *doc = document();
        const int blockCount = doc->blockCount();
        const bool sameLines = blockCount == m_blockCount;
        m_blockCount = blockCount;
        if (sameLines && charsAdded > 0) {
            const QTextBlock block = doc->findBlock(from);
            if (block.isValid() && block == doc->findBlock(from + charsAdded - 1)) {
                if (block.length() > shortLineLength && block.isVisible()) {
                    QTextBlock(block).clearLayout();
                    if (!isOnScreen || isOnScreen(block))
                        Q_EMIT update(QRectF(0., -doc->documentMargin(), 1000000000., 1000000000.));
                    return;
                }
                if (block.layout()->lineCount() == 0 && block.isVisible()) {
                    if (isOnScreen && !isOnScreen(block))
                        return;
                    const int wrappedLines = block.lineCount();
                    ensureBlockLayout(block);
                    if (block.lineCount() == wrappedLines)
                        Q_EMIT updateBlock(block);
                    else
                        Q_EMIT update(QRectF(0., -doc->documentMargin(), 1000000000., 1000000000.));
                    return;
                }
                charsRemoved = 0;
            }
        }
        QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
    }

private:
    int m_blockCount;
};

} // namespace

CodeEditorTextView::CodeEditorTextView(QWidget *parent) : QPlainTextEdit(parent)
{
    auto *doc = new QTextDocument(this);
    auto *layout = new CodeEditorDocumentLayout(doc);
    layout->isOnScreen = [this](const QTextBlock &block) { return isBlockOnScreen(block); };
    doc->setDocumentLayout(layout);
    setDocument(doc);
    m_mirror = new DocumentTextMirror(doc, this);
    m_mirror->setSegmentsLongLines(true);
    m_mirror->setAllowsWindow(true);
    m_windowed = new WindowedTextEditing(*this, *m_mirror,
                                         [this](const QString &text, TextRange range) { insertTypedText(text, range); });
}

CodeEditorTextView::~CodeEditorTextView()
{
    // The mirror stops following the document before the document goes.
    delete m_mirror;
    m_mirror = nullptr;
}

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
    // Vim's normal and visual modes have keys of their own.
    if (m_windowed->handleKey(event, m_vim.isEnabled() && m_vim.mode() != VimEditorMode::Insert))
        return;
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
    if (SegmentedTextEditing::handleKey(
            *this, *m_mirror, event, [this](QKeyEvent *key) { QPlainTextEdit::keyPressEvent(key); },
            [this](TextRange range) { insertTypedText(QString(), range); }))
        return;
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

void CodeEditorTextView::paintEvent(QPaintEvent *event)
{
    m_glyphCache.update(*this);
    QPlainTextEdit::paintEvent(event);
}


void CodeEditorTextView::insertTypedText(const QString &text, TextRange range)
{
    if (m_insertHook && !m_insertHook(text, range))
        return;
    performInsert(text, range);
}

void CodeEditorTextView::performInsert(const QString &text, TextRange range)
{
    if (m_mirror->isWindowed()) {
        const qsizetype length = m_mirror->snapshot().length();
        const qsizetype from = std::clamp<qsizetype>(range.location, 0, length);
        const qsizetype to = std::clamp<qsizetype>(range.end(), from, length);
        const qsizetype inserted = DocumentTextMirror::normalizedForDocument(text).size();
        m_mirror->replaceText({from, to - from}, text);
        m_windowed->setTrueSelection({from + inserted, from + inserted});
        return;
    }
    QTextCursor cursor = textCursor();
    const qsizetype length = m_mirror->snapshot().length();
    const qsizetype from = std::clamp<qsizetype>(range.location, 0, length);
    const qsizetype to = std::clamp<qsizetype>(range.end(), from, length);
    cursor.setPosition(static_cast<int>(m_mirror->toDisplay(from)));
    cursor.setPosition(static_cast<int>(m_mirror->toDisplay(to)), QTextCursor::KeepAnchor);
    cursor.beginEditBlock();
    m_mirror->insertText(cursor, text);
    cursor.endEditBlock();
    setTextCursor(cursor);
}

QMimeData *CodeEditorTextView::createMimeDataFromSelection() const
{
    if (m_mirror->isWindowed())
        return m_windowed->mimeData();
    if (QMimeData *data = SegmentedTextEditing::mimeDataForSelection(*this, *m_mirror))
        return data;
    return QPlainTextEdit::createMimeDataFromSelection();
}

void CodeEditorTextView::insertFromMimeData(const QMimeData *source)
{
    if (isReadOnly() || !source || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    const QString pasted = source->text();
    const TextRange range = selectedRange();
    if (!m_mirror->isWindowed() && m_mirror->allowsWindow()
        && m_mirror->snapshot().length() - range.length + pasted.size() >= m_mirror->windowFromLength()) {
        // Tens of megabytes pasted: the text goes into a window, as an opened file of that size
        // would. Qt's history cannot follow there; the paste itself can be taken back.
        QString text = m_mirror->snapshot().toString();
        const QString normalized = DocumentTextMirror::normalizedForDocument(pasted);
        text.replace(range.location, range.length, normalized);
        m_mirror->replaceDocumentTextAsEdit(text);
        setSelectedRange({range.location + normalized.size(), 0});
        ensureCursorVisible();
        return;
    }
    if (m_mirror->isWindowed()) {
        performInsert(pasted, range);
        ensureCursorVisible();
        return;
    }
    // Pasted text is cut like any other long line, and its line breaks stay real ones.
    SegmentedTextEditing::insert(*this, *m_mirror, source->text());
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
    if (cursorWidth() != (wanted ? 0 : 1))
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
    const qsizetype trueCaret = std::min<qsizetype>(length, m_mirror->toTrue(textCursor().position()));
    const int c = static_cast<int>(m_mirror->toDisplay(trueCaret));
    const int displayLength = document()->characterCount() - 1;

    // The font at the caret: a highlighter's font when it sets one there, else the editor's.
    QFont font = this->font();
    if (length > 0) {
        const int at = c < displayLength ? c : displayLength - 1;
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
    if (trueCaret < length && snapshot.at(trueCaret) != u'\n' && c < displayLength) {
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
    constexpr qsizetype kLongLineLength = 10000;
    const QRect area = viewport()->rect();
    if (area.width() <= 1 || area.height() <= 1 || document()->isEmpty())
        return {};
    const QPointF offset = contentOffset();
    const qreal left = -offset.x();
    qsizetype from = -1;
    qsizetype to = 0;
    QTextBlock block = firstVisibleBlock();
    qreal top = blockBoundingGeometry(block).translated(offset).top();
    while (block.isValid() && top <= area.height()) {
        const qreal height = blockBoundingRect(block).height();
        if (block.isVisible()) {
            const QTextLayout *layout = block.layout();
            const qsizetype position = block.position();
            for (int i = 0; i < layout->lineCount(); ++i) {
                const QTextLine line = layout->lineAt(i);
                const qreal y = top + line.y();
                if (y + line.height() < 0)
                    continue;
                if (y > area.height())
                    break;
                qsizetype lineFrom = line.textStart();
                qsizetype lineTo = line.textStart() + line.textLength();
                // A line wider than the view shows only the part scrolled into it. A very long
                // line is measured by the average character width: its width overflows the
                // layout's fixed-point coordinates, and asking it costs the whole line.
                if (line.textLength() > kLongLineLength) {
                    const qreal charWidth = std::max<qreal>(1, QFontMetricsF(font()).averageCharWidth());
                    lineFrom = std::min(lineTo, lineFrom + static_cast<qsizetype>(left / charWidth));
                    lineTo = std::min(lineTo, lineFrom + static_cast<qsizetype>(area.width() / charWidth) + 1);
                } else if (line.naturalTextWidth() > area.width()) {
                    lineFrom = line.xToCursor(left);
                    lineTo = std::min<qsizetype>(lineTo, line.xToCursor(left + area.width()) + 1);
                }
                if (from < 0)
                    from = position + lineFrom;
                to = std::max(to, position + lineTo);
            }
        }
        top += height;
        block = block.next();
    }
    if (from < 0)
        return {};
    const qsizetype trueFrom = m_mirror->toTrue(from);
    return {trueFrom, std::max<qsizetype>(1, m_mirror->toTrue(to) - trueFrom)};
}

bool CodeEditorTextView::isBlockOnScreen(const QTextBlock &block) const
{
    const QTextBlock first = firstVisibleBlock();
    if (!first.isValid() || !isVisible())
        return false;
    const int number = block.blockNumber();
    const int top = first.blockNumber();
    // Every line is at least one line high, so no line further down can be on screen.
    return number >= top && number <= top + visibleLineCount() + 1;
}

QList<CodeEditorTextView::VisibleLine> CodeEditorTextView::visibleLines() const
{
    QList<VisibleLine> lines;
    const int height = viewport()->height();
    QTextBlock block = firstVisibleBlock();
    if (!block.isValid())
        return lines;
    const QPointF offset = contentOffset();
    qreal top = blockBoundingGeometry(block).translated(offset).top();
    int number = m_mirror->lineNumber(block);
    while (block.isValid() && top <= height) {
        const QRectF bounds = blockBoundingRect(block);
        // A line's continuation blocks carry no number of their own.
        if (m_mirror->isContinuation(block)) {
            top += bounds.height();
            block = block.next();
            if (block.isValid())
                number = m_mirror->lineNumber(block);
            continue;
        }
        if (block.isVisible()) {
            const QTextLayout *layout = block.layout();
            const qreal lineHeight = layout->lineCount() > 0 ? layout->lineAt(0).height() : bounds.height();
            const qreal lineTop = layout->lineCount() > 0 ? top + layout->lineAt(0).y() : top;
            lines.append({number, static_cast<int>(std::floor(lineTop)), static_cast<int>(std::ceil(lineHeight))});
        }
        top += bounds.height();
        block = block.next();
        ++number;
    }
    return lines;
}

// MARK: - VimTextBuffer

TextSnapshot CodeEditorTextView::text() const
{
    return m_mirror->snapshot();
}

TextRange CodeEditorTextView::selectedRange() const
{
    if (const std::optional<TextRange> held = m_windowed->heldRange())
        return *held;
    const QTextCursor cursor = textCursor();
    return m_mirror->toTrue(TextRange{cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()});
}

void CodeEditorTextView::setSelectedRange(TextRange range)
{
    if (m_mirror->isWindowed()) {
        m_windowed->select(range);
        return;
    }
    const qsizetype length = m_mirror->snapshot().length();
    QTextCursor cursor = textCursor();
    cursor.setPosition(static_cast<int>(m_mirror->toDisplay(std::clamp<qsizetype>(range.location, 0, length))));
    cursor.setPosition(static_cast<int>(m_mirror->toDisplay(std::clamp<qsizetype>(range.end(), 0, length))),
                       QTextCursor::KeepAnchor);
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
    return m_mirror->isWindowed() ? m_mirror->canUndo() : document()->isUndoAvailable();
}

void CodeEditorTextView::undo()
{
    if (!m_windowed->undo())
        QPlainTextEdit::undo();
}

bool CodeEditorTextView::canRedo() const
{
    return m_mirror->isWindowed() ? m_mirror->canRedo() : document()->isRedoAvailable();
}

void CodeEditorTextView::redo()
{
    if (!m_windowed->redo())
        QPlainTextEdit::redo();
}

void CodeEditorTextView::selectAll()
{
    if (!m_windowed->selectAll())
        QPlainTextEdit::selectAll();
}

void CodeEditorTextView::cut()
{
    if (!m_windowed->cut())
        QPlainTextEdit::cut();
}

// MARK: - The window

CodeEditorTextView::TrueSelection CodeEditorTextView::trueSelection() const
{
    return m_windowed->trueSelection();
}

void CodeEditorTextView::setTrueSelection(TrueSelection selection)
{
    m_windowed->setTrueSelection(selection);
}

void CodeEditorTextView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu(event->pos());
    if (m_mirror->isWindowed())
        m_windowed->adjustContextMenu(menu);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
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
