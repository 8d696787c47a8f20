#pragma once

#include "Components/TextViews/TextRange.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

class DocumentTextMirror;
class QPlainTextEdit;
class QScrollBar;
class WindowedTextEditing;

// The scrolling of a plain text view whose mirror holds a window of the text: a scroll bar over
// the whole text (in characters) stands in for the view's own, the window follows the view as
// it nears an edge, and the view keeps its place when the window moves. Owned by the view's
// container, which places the bar.
class WindowedScrolling final : public QObject
{
    Q_OBJECT
public:
    // VISIBLE answers the true characters on screen (empty when none are).
    WindowedScrolling(QPlainTextEdit &view, DocumentTextMirror &mirror, WindowedTextEditing &editing,
                      std::function<TextRange()> visible, QObject *parent = nullptr);

    [[nodiscard]] QScrollBar *bar() const { return m_bar; }
    // Called when the bar is shown or hidden, so the container lays it out.
    std::function<void()> onBarVisibilityChange;
    // After the window moved and the view is back in its place (not during SUPPRESSED).
    std::function<void()> onWindowMoved;
    // While it answers true (a new text going in), window moves are left to the caller.
    std::function<bool()> isSuppressed;

    void sync();
    void scheduleCheck();
    // A new text: the view starts at its top.
    void forgetPlace() { m_topBeforeMove.reset(); }
    [[nodiscard]] double progress() const;
    void applyProgress(double progress);

private:
    void maintain();
    void windowDidMove();
    void scrollTo(qsizetype offset);
    [[nodiscard]] qsizetype scale() const;

    QPlainTextEdit &m_view;
    DocumentTextMirror &m_mirror;
    WindowedTextEditing &m_editing;
    std::function<TextRange()> m_visible;
    QScrollBar *m_bar = nullptr;
    bool m_isSyncing = false;
    QTimer m_checkTimer;
    std::optional<qsizetype> m_topBeforeMove;
};
