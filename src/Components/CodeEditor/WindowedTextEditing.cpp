#include "Components/CodeEditor/WindowedTextEditing.h"

#include "Components/CodeEditor/DocumentTextMirror.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include <utility>

WindowedTextEditing::WindowedTextEditing(QPlainTextEdit &view, DocumentTextMirror &mirror,
                                         std::function<void(const QString &, TextRange)> insert)
    : QObject(&view), m_view(view), m_mirror(mirror), m_insert(std::move(insert))
{
    // The selection outlives the window's refill, with ends that may fall outside it.
    connect(&mirror, &DocumentTextMirror::aboutToMoveWindow, this,
            [this] { m_selectionBeforeMove = trueSelection(); });
    connect(&mirror, &DocumentTextMirror::windowMoved, this, [this] {
        const std::optional<TrueSelection> kept = std::exchange(m_selectionBeforeMove, std::nullopt);
        setTrueSelection(kept.value_or(TrueSelection{}));
    });
    connect(&view, &QPlainTextEdit::cursorPositionChanged, this, &WindowedTextEditing::followCursor);
}

WindowedTextEditing::TrueSelection WindowedTextEditing::trueSelection() const
{
    if (m_held)
        return m_held->selection;
    const QTextCursor cursor = m_view.textCursor();
    return {m_mirror.toTrue(qsizetype(cursor.anchor())), m_mirror.toTrue(qsizetype(cursor.position()))};
}

void WindowedTextEditing::setTrueSelection(TrueSelection selection)
{
    const qsizetype length = m_mirror.snapshot().length();
    selection.anchor = std::clamp<qsizetype>(selection.anchor, 0, length);
    selection.position = std::clamp<qsizetype>(selection.position, 0, length);
    const TextRange window = m_mirror.window();
    const auto inside = [&window](qsizetype at) { return at >= window.location && at <= window.end(); };
    const int anchor = static_cast<int>(m_mirror.toDisplay(selection.anchor));
    const int position = static_cast<int>(m_mirror.toDisplay(selection.position));
    m_isSettingCursor = true;
    QTextCursor cursor = m_view.textCursor();
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    m_view.setTextCursor(cursor);
    m_isSettingCursor = false;
    if (inside(selection.anchor) && inside(selection.position))
        m_held.reset();
    else
        m_held = HeldSelection{selection, anchor};
}

std::optional<TextRange> WindowedTextEditing::heldRange() const
{
    if (!m_held)
        return std::nullopt;
    const TrueSelection &held = m_held->selection;
    return TextRange{std::min(held.anchor, held.position), std::abs(held.position - held.anchor)};
}

void WindowedTextEditing::select(TextRange range)
{
    const qsizetype length = m_mirror.snapshot().length();
    const TrueSelection selection{std::clamp<qsizetype>(range.location, 0, length),
                                  std::clamp<qsizetype>(range.end(), 0, length)};
    const TextRange window = m_mirror.window();
    if (selection.position < window.location || selection.position > window.end()
        || m_mirror.wantsWindowMove({selection.position, 0}))
        moveWindow(selection.position);
    setTrueSelection(selection);
}

void WindowedTextEditing::moveWindow(qsizetype focus)
{
    if (m_mirror.isWindowed())
        m_mirror.moveWindow(focus);
}

void WindowedTextEditing::scrollToOffset(qsizetype offset)
{
    const int at = static_cast<int>(m_mirror.toDisplay(offset));
    QTextDocument *document = m_view.document();
    const QTextBlock block = document->findBlock(at);
    if (!block.isValid())
        return;
    int row = 0;
    if (m_view.lineWrapMode() != QPlainTextEdit::NoWrap) {
        // Laid out first, so its rows are known.
        document->documentLayout()->blockBoundingRect(block);
        const QTextLine line = block.layout()->lineForTextPosition(at - block.position());
        if (line.isValid())
            row = line.lineNumber();
    }
    m_view.verticalScrollBar()->setValue(block.firstLineNumber() + row);
}

void WindowedTextEditing::followCursor()
{
    if (!m_held || m_isSettingCursor || m_mirror.isMovingWindow())
        return;
    // Extending a held selection keeps its far end; anything else replaces it.
    const QTextCursor cursor = m_view.textCursor();
    if (cursor.hasSelection() && cursor.anchor() == m_held->documentAnchor)
        m_held->selection.position = m_mirror.toTrue(qsizetype(cursor.position()));
    else
        m_held.reset();
}

bool WindowedTextEditing::handleKey(QKeyEvent *event, bool vimCommands)
{
    if (!m_mirror.isWindowed())
        return false;
    // Keys act at the caret: a caret scrolled out of the window brings the window back.
    {
        const qsizetype caret = trueSelection().position;
        const TextRange window = m_mirror.window();
        if (caret < window.location || caret > window.end())
            moveWindow(caret);
    }
    const qsizetype length = m_mirror.snapshot().length();
    const TrueSelection selection = trueSelection();
    auto selectAndShow = [&](TrueSelection wanted) {
        const TextRange window = m_mirror.window();
        if (wanted.position < window.location || wanted.position > window.end())
            moveWindow(wanted.position);
        setTrueSelection(wanted);
        m_view.ensureCursorVisible();
        event->accept();
        return true;
    };
    if (event == QKeySequence::Undo && !vimCommands) {
        undo();
        event->accept();
        return true;
    }
    if (event == QKeySequence::Redo && !vimCommands) {
        redo();
        event->accept();
        return true;
    }
    if (vimCommands)
        return false;
    if (event == QKeySequence::SelectAll)
        return selectAndShow({0, length});
    if (event == QKeySequence::MoveToStartOfDocument)
        return selectAndShow({0, 0});
    if (event == QKeySequence::MoveToEndOfDocument)
        return selectAndShow({length, length});
    if (event == QKeySequence::SelectStartOfDocument)
        return selectAndShow({selection.anchor, 0});
    if (event == QKeySequence::SelectEndOfDocument)
        return selectAndShow({selection.anchor, length});
    if (!m_held || selection.anchor == selection.position)
        return false;
    // A selection reaching beyond the window: edits take it whole.
    if (event == QKeySequence::Cut) {
        cut();
        event->accept();
        return true;
    }
    if (event == QKeySequence::Copy || m_view.isReadOnly())
        return false;
    const bool chord = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool erases = event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete;
    const QString typed = event->text();
    const bool types = !chord && !typed.isEmpty() && typed.front().isPrint();
    if (!erases && !types)
        return false;
    m_insert(erases ? QString() : typed, *heldRange());
    m_view.ensureCursorVisible();
    event->accept();
    return true;
}

bool WindowedTextEditing::undo()
{
    if (!m_mirror.isWindowed())
        return false;
    stepHistory(true);
    return true;
}

bool WindowedTextEditing::redo()
{
    if (!m_mirror.isWindowed())
        return false;
    stepHistory(false);
    return true;
}

void WindowedTextEditing::stepHistory(bool undo)
{
    if (m_view.isReadOnly())
        return;
    if (const std::optional<qsizetype> caret = undo ? m_mirror.undo() : m_mirror.redo()) {
        select({*caret, 0});
        m_view.ensureCursorVisible();
    }
}

bool WindowedTextEditing::selectAll()
{
    if (!m_mirror.isWindowed())
        return false;
    setTrueSelection({0, m_mirror.snapshot().length()});
    return true;
}

bool WindowedTextEditing::cut()
{
    const std::optional<TextRange> range = heldRange();
    if (!range)
        return false;
    if (m_view.isReadOnly() || range->isEmpty())
        return true;
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(m_mirror.snapshot().mid(range->location, range->length));
    m_insert(QString(), *range);
    m_view.ensureCursorVisible();
    return true;
}

QMimeData *WindowedTextEditing::mimeData() const
{
    const QTextCursor cursor = m_view.textCursor();
    const TextRange range = heldRange().value_or(
        m_mirror.toTrue(TextRange{cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()}));
    auto *data = new QMimeData;
    data->setText(m_mirror.snapshot().mid(range.location, range.length));
    return data;
}

void WindowedTextEditing::adjustContextMenu(QMenu *menu)
{
    // The standard items act on the document; the window's text answers to its own.
    for (QAction *action : menu->actions()) {
        const QString name = action->objectName();
        std::function<void()> perform;
        if (name == u"edit-undo") {
            action->setEnabled(m_mirror.canUndo() && !m_view.isReadOnly());
            perform = [this] { undo(); };
        } else if (name == u"edit-redo") {
            action->setEnabled(m_mirror.canRedo() && !m_view.isReadOnly());
            perform = [this] { redo(); };
        } else if (name == u"select-all") {
            perform = [this] { selectAll(); };
        } else if (name == u"edit-cut" && m_held) {
            perform = [this] { cut(); };
        } else if (name == u"edit-delete" && m_held) {
            perform = [this] {
                if (const std::optional<TextRange> range = heldRange())
                    m_insert(QString(), *range);
            };
        }
        if (perform) {
            disconnect(action, &QAction::triggered, nullptr, nullptr);
            connect(action, &QAction::triggered, this, perform);
        }
    }
}
