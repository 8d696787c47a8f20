#include "Components/ViewKit/WindowAccessor.h"

#include <QEvent>
#include <QTimer>

WindowAccessor::WindowAccessor(std::function<void(QWidget *)> onResolve, QWidget *parent)
    : QWidget(parent), m_onResolve(std::move(onResolve))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(0, 0);
    queueResolve();
}

void WindowAccessor::updateView()
{
    queueResolve();
}

void WindowAccessor::queueResolve()
{
    QPointer<WindowAccessor> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->m_onResolve)
            return;
        // A widget that is not in a window yet is its own top level.
        QWidget *window = self->window();
        self->m_onResolve(window == self.data() ? nullptr : window);
    });
}

FrameListeningView::FrameListeningView(QWidget *parent) : QWidget(parent) {}

void FrameListeningView::reportFrame()
{
    if (!isVisible() || window() == this || !onFrameChange)
        return;
    onFrameChange(QRect(mapToGlobal(QPoint(0, 0)), size()));
}

void FrameListeningView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    reportFrame();
}

void FrameListeningView::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    reportFrame();
}

void FrameListeningView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    reportFrame();
}

bool FrameListeningView::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::ParentChange)
        reportFrame();
    return handled;
}
