#pragma once

#include "Components/CodeEditor/TextSnapshot.h"
#include "Components/TextViews/TextRange.h"

#include <QString>

// The scroll part of an editor's handle: scrolls its view to a fraction (0 top, 1 bottom) of its
// scrollable height. A request within 0.001 of the current position is ignored.
class ScrollPositionBridge
{
public:
    virtual ~ScrollPositionBridge() = default;
    virtual void applyScrollProgress(double progress) = 0;
};

// The handle an open code editor gives its tool. It outlives the editor safely: once the
// editor is gone, currentText() is empty and the other operations do nothing.
class CodeEditorBridge : public ScrollPositionBridge
{
public:
    // The editor's live text.
    [[nodiscard]] virtual QString currentText() const = 0;
    // The same as a snapshot: free to take, and a copy of the last one while nothing changed.
    [[nodiscard]] virtual TextSnapshot currentSnapshot() const { return TextSnapshot(currentText()); }
    // Replaces RANGE with REPLACEMENT, places the caret after it, scrolls it into view and
    // re-colours. The edit is one step of the editor's undo history. A range
    // outside the text is ignored. May be called from any thread: off the main thread it waits
    // until the main thread has applied it, so the caller must hold nothing the main thread
    // waits for.
    virtual void applyTextEdit(TextRange range, const QString &replacement) = 0;
};
