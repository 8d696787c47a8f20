#pragma once

#include "Components/TextViews/TextRange.h"

#include <functional>

class DocumentTextMirror;
class QKeyEvent;
class QMimeData;
class QPlainTextEdit;

// What a plain text view over a segmenting mirror does differently where a long line is held
// in several blocks: the boundaries between them are not text, so they are never copied,
// deleted or stepped onto as a place of their own. Shared by the code editor and the text
// panes.
namespace SegmentedTextEditing {

// Backspace and Delete beside a boundary take the character beyond it (through REMOVE, in true
// offsets); Left and Right step over it in one press (through BASE_KEY_PRESS, the view's own
// handling). Answers whether the key was handled here.
bool handleKey(QPlainTextEdit &view, const DocumentTextMirror &mirror, QKeyEvent *event,
               const std::function<void(QKeyEvent *)> &baseKeyPress,
               const std::function<void(TextRange)> &remove);

// The selection's true text when it spans a boundary; nothing when the view's own copy will do.
[[nodiscard]] QMimeData *mimeDataForSelection(const QPlainTextEdit &view, const DocumentTextMirror &mirror);

// Inserts TEXT over the selection as one undo step, cutting long lines.
void insert(QPlainTextEdit &view, const DocumentTextMirror &mirror, const QString &text);

} // namespace SegmentedTextEditing
