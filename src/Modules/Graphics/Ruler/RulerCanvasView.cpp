#include "Modules/Graphics/Ruler/RulerCanvasView.h"

#include "Extensions/SystemColors.h"
#include "Platform/IconProvider.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>

namespace {

bool shiftOf(Qt::KeyboardModifiers modifiers)
{
    return modifiers.testFlag(Qt::ShiftModifier);
}

RulerCanvasModel::Key keyOf(const QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape: return RulerCanvasModel::Key::escape;
    case Qt::Key_Backspace: return RulerCanvasModel::Key::backspace;
    case Qt::Key_Delete: return RulerCanvasModel::Key::forwardDelete;
    case Qt::Key_Space: return RulerCanvasModel::Key::space;
    default: return RulerCanvasModel::Key::other;
    }
}

} // namespace

RulerCanvasView::RulerCanvasView(QWidget *parent) : QWidget(parent), m_model(new RulerCanvasModel(this))
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(QStringLiteral("Ruler canvas"));
    connect(m_model, &RulerCanvasModel::needsRedraw, this, qOverload<>(&QWidget::update));
    connect(m_model, &RulerCanvasModel::cursorChanged, this, &RulerCanvasView::applyCursor);
    grabGesture(Qt::PinchGesture);
    applyCursor();
}

void RulerCanvasView::applyCursor()
{
    switch (m_model->currentCursor()) {
    case RulerCursor::arrow: setCursor(Qt::ArrowCursor); break;
    case RulerCursor::crosshair: setCursor(Qt::CrossCursor); break;
    case RulerCursor::openHand: setCursor(Qt::OpenHandCursor); break;
    case RulerCursor::closedHand: setCursor(Qt::ClosedHandCursor); break;
    }
}

bool RulerCanvasView::event(QEvent *event)
{
    if (event->type() == QEvent::NativeGesture) {
        auto *gesture = static_cast<QNativeGestureEvent *>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            m_model->magnify(gesture->position(), gesture->value(), shiftOf(gesture->modifiers()));
            return true;
        }
    }
    return QWidget::event(event);
}

void RulerCanvasView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    RulerCanvasColors colors;
    colors.textBackground = palette().color(QPalette::Base);
    colors.windowBackground = palette().color(QPalette::Window);
    colors.label = palette().color(QPalette::WindowText);
    colors.dark = IconProvider::appearanceOf(palette()) == IconProvider::Appearance::Dark;
    m_model->paint(painter, colors);
}

void RulerCanvasView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_model->setBounds(QRectF(rect()));
}

void RulerCanvasView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressed)
        m_model->mouseDragged(event->position(), shiftOf(event->modifiers()));
    else
        m_model->mouseMoved(event->position(), shiftOf(event->modifiers()));
}

void RulerCanvasView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    m_pressed = true;
    m_model->mousePressed(event->position(), shiftOf(event->modifiers()));
}

void RulerCanvasView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    m_model->mouseReleased(event->position(), shiftOf(event->modifiers()));
}

void RulerCanvasView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_model->mouseExited();
}

void RulerCanvasView::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    m_model->mouseMoved(event->position(), shiftOf(event->modifiers()));
}

void RulerCanvasView::keyPressEvent(QKeyEvent *event)
{
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && event->key() == Qt::Key_R && onStartDistance) {
        onStartDistance();
        return;
    }
    if (plain && event->key() == Qt::Key_A && onStartAngle) {
        onStartAngle();
        return;
    }
    if (event->key() == Qt::Key_Shift) {
        m_model->modifiersChanged(true);
        QWidget::keyPressEvent(event);
        return;
    }
    if (event->isAutoRepeat() && event->key() == Qt::Key_Space)
        return;
    if (!m_model->keyPressed(keyOf(event), shiftOf(event->modifiers())))
        QWidget::keyPressEvent(event);
}

void RulerCanvasView::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Shift) {
        m_model->modifiersChanged(false);
        QWidget::keyReleaseEvent(event);
        return;
    }
    if (event->isAutoRepeat())
        return;
    if (!m_model->keyReleased(keyOf(event), shiftOf(event->modifiers())))
        QWidget::keyReleaseEvent(event);
    applyCursor();
}
