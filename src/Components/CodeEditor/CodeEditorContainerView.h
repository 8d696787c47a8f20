#pragma once

#include "Components/CodeEditor/VimInputController.h"

#include <QPointer>
#include <QScrollBar>
#include <QWidget>

class CodeEditorGutterView;
class QAbstractScrollArea;
class VimModeIndicatorView;

// A text editor's root view: the line-number gutter on the left, the scrolling text view
// beside it and the Vim mode badge over its lower right corner. Its user puts the text view in
// with setScrollView() and configures the gutter for it.
class CodeEditorContainerView final : public QWidget
{
    Q_OBJECT
public:
    explicit CodeEditorContainerView(QWidget *parent = nullptr);

    void setScrollView(QAbstractScrollArea *scrollView);
    [[nodiscard]] QAbstractScrollArea *scrollView() const { return m_scrollView; }
    [[nodiscard]] CodeEditorGutterView *gutterView() const { return m_gutter; }
    [[nodiscard]] VimModeIndicatorView *vimModeIndicator() const { return m_badge; }

    void setGutterVisible(bool visible);
    // A scroll bar of the editor's own along the right edge, shown while it is visible.
    void setOverviewScrollBar(QScrollBar *bar);
    [[nodiscard]] QScrollBar *overviewScrollBar() const { return m_overview; }
    void layoutChildren();
    // Follows the gutter's preferred width (0 while hidden), ignoring changes under a point.
    void updateGutterWidth();
    [[nodiscard]] int gutterWidth() const { return m_gutterWidth; }
    // Shows MODE on the badge; the badge is visible only while Vim is enabled.
    void setVimMode(VimEditorMode mode, bool isEnabled);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:

    CodeEditorGutterView *m_gutter = nullptr;
    QPointer<QAbstractScrollArea> m_scrollView;
    QPointer<QScrollBar> m_overview;
    VimModeIndicatorView *m_badge = nullptr;
    int m_gutterWidth = 0;
};
