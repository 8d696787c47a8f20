#include "Components/CodeEditor/CodeEditorContainerView.h"

#include "Components/CodeEditor/CodeEditorGutterView.h"
#include "Components/CodeEditor/VimModeIndicatorView.h"

#include <QAbstractScrollArea>
#include <QResizeEvent>
#include <QScrollBar>

CodeEditorContainerView::CodeEditorContainerView(QWidget *parent) : QWidget(parent)
{
    m_gutter = new CodeEditorGutterView(this);
    m_badge = new VimModeIndicatorView(this);
    m_badge->hide();
}

void CodeEditorContainerView::setScrollView(QAbstractScrollArea *scrollView)
{
    m_scrollView = scrollView;
    if (scrollView) {
        scrollView->setParent(this);
        scrollView->show();
    }
    m_badge->raise();
    layoutChildren();
}

void CodeEditorContainerView::setOverviewScrollBar(QScrollBar *bar)
{
    m_overview = bar;
    if (bar)
        bar->setParent(this);
    layoutChildren();
}

void CodeEditorContainerView::setGutterVisible(bool visible)
{
    m_gutter->setVisible(visible);
    updateGutterWidth();
}

void CodeEditorContainerView::updateGutterWidth()
{
    const int wanted = m_gutter->isHidden() ? 0 : m_gutter->preferredWidth();
    if (wanted == m_gutterWidth)
        return;
    m_gutterWidth = wanted;
    layoutChildren();
}

void CodeEditorContainerView::setVimMode(VimEditorMode mode, bool isEnabled)
{
    m_badge->setMode(mode);
    m_badge->setVisible(isEnabled);
    layoutChildren();
}

void CodeEditorContainerView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

void CodeEditorContainerView::layoutChildren()
{
    const int h = height();
    m_gutter->setGeometry(0, 0, m_gutterWidth, h);
    const int bar = m_overview && !m_overview->isHidden() ? m_overview->sizeHint().width() : 0;
    if (m_overview)
        m_overview->setGeometry(width() - bar, 0, bar, h);
    if (m_scrollView)
        m_scrollView->setGeometry(m_gutterWidth, 0, std::max(0, width() - m_gutterWidth - bar), h);
    const QSize badge = m_badge->sizeHint();
    m_badge->setGeometry(width() - 8 - badge.width(), h - 8 - 20, badge.width(), 20);
    m_badge->raise();
}
