#pragma once

#include "Components/CodeEditor/TextSnapshot.h"
#include "Components/TextViews/TextRange.h"

#include <QString>

// What the Vim controller needs of a text view. The code editor's text view implements it;
// tests implement it over a plain string, so every Vim rule runs without a window.
class VimTextBuffer
{
public:
    virtual ~VimTextBuffer() = default;

    [[nodiscard]] virtual TextSnapshot text() const = 0;
    [[nodiscard]] virtual TextRange selectedRange() const = 0;
    virtual void setSelectedRange(TextRange range) = 0;
    [[nodiscard]] virtual bool isEditable() const = 0;
    // Replaces RANGE with TEXT as one undoable step, like typing (through the view's insert hook).
    virtual void insertText(const QString &text, TextRange range) = 0;
    virtual void scrollRangeToVisible(TextRange range) = 0;

    [[nodiscard]] virtual bool canUndo() const = 0;
    virtual void undo() = 0;
    [[nodiscard]] virtual bool canRedo() const = 0;
    virtual void redo() = 0;

    // The view's own caret movements (they may select the text they restore or move over).
    virtual void moveWordBackward() = 0;
    virtual void moveLineDown() = 0;
    virtual void moveLineUp() = 0;
    // Whole lines that fit in the visible height (at least 1).
    [[nodiscard]] virtual int visibleLineCount() const = 0;

    [[nodiscard]] virtual QString clipboardText() const = 0;
    virtual void setClipboardText(const QString &text) = 0;
};
