#include "Components/CodeEditor/SegmentedTextEditing.h"

#include "Components/CodeEditor/DocumentTextMirror.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextBlock>

namespace SegmentedTextEditing {

bool handleKey(QPlainTextEdit &view, const DocumentTextMirror &mirror, QKeyEvent *event,
               const std::function<void(QKeyEvent *)> &baseKeyPress, const std::function<void(TextRange)> &remove)
{
    if (!mirror.hasCuts())
        return false;
    const QTextCursor cursor = view.textCursor();
    const qsizetype before = mirror.toTrue(cursor.position());
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    const bool isBackspace = event->key() == Qt::Key_Backspace;
    const bool isDelete = event->key() == Qt::Key_Delete;
    if ((isBackspace || isDelete) && plain && !cursor.hasSelection() && !view.isReadOnly()) {
        const QTextBlock block = cursor.block();
        const bool atContinuationStart = isBackspace && cursor.atBlockStart() && mirror.isContinuation(block);
        const bool beforeContinuation = isDelete && cursor.atBlockEnd() && mirror.isContinuation(block.next());
        if (!atContinuationStart && !beforeContinuation)
            return false;
        const TextSnapshot &text = mirror.snapshot();
        qsizetype from = before;
        qsizetype to = before;
        if (isBackspace && before > 0) {
            from = before - 1;
            if (from > 0 && text.at(from).isLowSurrogate() && text.at(from - 1).isHighSurrogate())
                --from;
        } else if (isDelete && before < text.length()) {
            to = before + 1;
            if (to < text.length() && text.at(before).isHighSurrogate() && text.at(to).isLowSurrogate())
                ++to;
        }
        if (from != to)
            remove({from, to - from});
        event->accept();
        return true;
    }
    if (event->key() != Qt::Key_Left && event->key() != Qt::Key_Right)
        return false;
    // Both sides of a boundary are one place in the text: a step onto it takes one more.
    baseKeyPress(event);
    const QTextCursor moved = view.textCursor();
    if (mirror.toTrue(moved.position()) == before && moved.position() != cursor.position())
        baseKeyPress(event);
    return true;
}

QMimeData *mimeDataForSelection(const QPlainTextEdit &view, const DocumentTextMirror &mirror)
{
    if (!mirror.hasCuts())
        return nullptr;
    const QTextCursor cursor = view.textCursor();
    const TextRange shown{cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
    const TextRange range = mirror.toTrue(shown);
    if (range.length == shown.length)
        return nullptr;
    auto *data = new QMimeData;
    data->setText(mirror.snapshot().mid(range.location, range.length));
    return data;
}

void insert(QPlainTextEdit &view, const DocumentTextMirror &mirror, const QString &text)
{
    QTextCursor cursor = view.textCursor();
    cursor.beginEditBlock();
    mirror.insertText(cursor, text);
    cursor.endEditBlock();
    view.setTextCursor(cursor);
    view.ensureCursorVisible();
}

} // namespace SegmentedTextEditing
