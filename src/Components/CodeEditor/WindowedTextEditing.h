#pragma once

#include "Components/TextViews/TextRange.h"

#include <QObject>

#include <functional>
#include <optional>

class DocumentTextMirror;
class QKeyEvent;
class QMenu;
class QMimeData;
class QPlainTextEdit;

// What a plain text view needs while its mirror holds a window of the text: a selection whose
// ends may lie outside the window, the keys and commands that must act on the whole text
// (Select All, the document's start and end, cut and typing over such a selection, undo and
// redo from the mirror's own history), and scrolling to a true offset. Owned by the view.
class WindowedTextEditing final : public QObject
{
    Q_OBJECT
public:
    // INSERT replaces a true range with text the way the view's typing does (one undo step).
    WindowedTextEditing(QPlainTextEdit &view, DocumentTextMirror &mirror,
                        std::function<void(const QString &, TextRange)> insert);

    struct TrueSelection
    {
        qsizetype anchor = 0;
        qsizetype position = 0;
    };
    [[nodiscard]] TrueSelection trueSelection() const;
    void setTrueSelection(TrueSelection selection);
    // The held selection's range, when an end of it lies outside the window.
    [[nodiscard]] std::optional<TextRange> heldRange() const;
    [[nodiscard]] bool holdsSelection() const { return m_held.has_value(); }
    // Selects the true RANGE (caret at its end), moving the window to the caret first.
    void select(TextRange range);
    void moveWindow(qsizetype focus);
    // Scrolls the row holding the true offset OFFSET to the top.
    void scrollToOffset(qsizetype offset);

    // Before the view's own key handling: brings a caret scrolled away back into the window and
    // handles the keys that act on the whole text. VIMCOMMANDS: Vim's normal or visual mode has
    // the keys. Answers whether the key was handled.
    bool handleKey(QKeyEvent *event, bool vimCommands);
    // The Edit menu's commands over a windowed text; each answers false when the text is not
    // windowed or, for cut, holds no selection beyond the document (the view acts as usual).
    bool undo();
    bool redo();
    bool selectAll();
    // Cuts a held selection whole.
    bool cut();
    // The selected true text, for copy and drag.
    [[nodiscard]] QMimeData *mimeData() const;
    // Points the view's standard context menu at the whole text.
    void adjustContextMenu(QMenu *menu);

private:
    void stepHistory(bool undo);
    void followCursor();

    QPlainTextEdit &m_view;
    DocumentTextMirror &m_mirror;
    std::function<void(const QString &, TextRange)> m_insert;
    struct HeldSelection
    {
        TrueSelection selection;
        int documentAnchor = 0;
    };
    std::optional<HeldSelection> m_held;
    std::optional<TrueSelection> m_selectionBeforeMove;
    bool m_isSettingCursor = false;
};
