#include "Modules/Graphics/SVGEditor/SVGView.h"

#include "Modules/Graphics/SVGEditor/SVGEditorViewModel.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPointer>
#include <QThreadPool>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kDragThreshold = 5.0;
// The drawing is rasterised at most this many times its size (and never past the renderer's
// pixel bound); beyond that a zoomed view scales the pixels.
constexpr double kMaximumSharpScale = 4.0;

} // namespace

SVGView::SVGView(SVGPreviewZoom *zoom, QWidget *parent) : QWidget(parent), m_zoom(zoom)
{
    setObjectName(QStringLiteral("svgPreview"));
    setMouseTracking(true);
    setMinimumWidth(240);
    m_renderTimer.setSingleShot(true);
    m_renderTimer.setInterval(0);
    connect(&m_renderTimer, &QTimer::timeout, this, &SVGView::render);
    m_sharpenTimer.setSingleShot(true);
    m_sharpenTimer.setInterval(150);
    connect(&m_sharpenTimer, &QTimer::timeout, this, &SVGView::render);
    m_zoomAnimation = new QVariantAnimation(this);
    m_zoomAnimation->setDuration(200);
    m_zoomAnimation->setEasingCurve(QEasingCurve::InOutQuad);
    m_zoomAnimation->setStartValue(0.0);
    m_zoomAnimation->setEndValue(1.0);
    connect(m_zoomAnimation, &QVariantAnimation::valueChanged, this, qOverload<>(&SVGView::update));
}

void SVGView::setSvgString(const QString &text)
{
    m_text = text;
    m_renderTimer.start();
}

void SVGView::flush()
{
    if (m_renderTimer.isActive() || m_sharpenTimer.isActive() || m_rendersRunning > 0) {
        m_renderTimer.stop();
        m_sharpenTimer.stop();
        m_renderPending = false;
        qreal resolution = wantedResolution();
        SVGRenderer::Rendering rendering = draw(m_text, resolution, devicePixelRatioF());
        apply(++m_generation, resolution, std::move(rendering));
    }
}

qreal SVGView::wantedResolution() const
{
    qreal resolution = devicePixelRatioF() * std::clamp(m_zoom->scale, 1.0, kMaximumSharpScale);
    if (m_rendering.isValid()) {
        const double area = m_rendering.size.width() * m_rendering.size.height();
        if (area > 0)
            resolution = std::min(resolution, std::sqrt(double(SVGRenderer::maximumPixels) / area));
    }
    return std::max(resolution, devicePixelRatioF());
}

SVGRenderer::Rendering SVGView::draw(const QString &text, qreal &resolution, qreal plainResolution)
{
    SVGRenderer::Rendering rendering = SVGRenderer::renderPreview(text, resolution);
    if (!rendering.isValid() && resolution > plainResolution) {
        // Too large to draw sharper: the plain resolution decides whether it is valid.
        resolution = plainResolution;
        rendering = SVGRenderer::renderPreview(text, resolution);
    }
    return rendering;
}

void SVGView::render()
{
    m_sharpenTimer.stop();
    // One drawing at a time: typing during a long one draws only the newest text next.
    if (m_rendersRunning > 0) {
        m_renderPending = true;
        return;
    }
    m_renderPending = false;
    // Drawn on a worker, so typing in a large drawing never waits for it; only the drawing of
    // the latest text and zoom is shown.
    const int generation = ++m_generation;
    const QString text = m_text;
    const qreal plain = devicePixelRatioF();
    const qreal wanted = wantedResolution();
    ++m_rendersRunning;
    QPointer<SVGView> self(this);
    QThreadPool::globalInstance()->start([self, generation, text, wanted, plain] {
        qreal resolution = wanted;
        SVGRenderer::Rendering rendering = draw(text, resolution, plain);
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, generation, resolution,
                                                                 rendering = std::move(rendering)]() mutable {
            if (!self)
                return;
            --self->m_rendersRunning;
            self->apply(generation, resolution, std::move(rendering));
            if (self->m_renderPending)
                self->render();
        }, Qt::QueuedConnection);
    });
}

void SVGView::apply(int generation, qreal resolution, SVGRenderer::Rendering rendering)
{
    if (generation != m_generation)
        return;
    m_renderedResolution = resolution;
    m_rendering = std::move(rendering);
    update();
}

void SVGView::animateZoomFrom(double fromScale, QSizeF fromOffset)
{
    m_fromScale = fromScale;
    m_fromOffset = fromOffset;
    m_zoomAnimation->stop();
    m_zoomAnimation->start();
    zoomDidChange();
}

void SVGView::zoomDidChange()
{
    update();
    if (m_rendering.isValid() && std::abs(wantedResolution() - m_renderedResolution) > 0.25 * m_renderedResolution)
        m_sharpenTimer.start();
}

void SVGView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    // The edge beside the source editor, which has the same background in light themes.
    painter.fillRect(QRect(0, 0, 1, height()), palette().color(QPalette::Mid));
    const QPointF centre(width() / 2.0, height() / 2.0);
    if (!m_rendering.isValid()) {
        QFont title = font();
        title.setPointSizeF(title.pointSizeF() * 1.6);
        painter.setFont(title);
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("Invalid SVG"));
        return;
    }
    // A point p of the unzoomed drawing (from the pane's centre) is drawn at scale * p + offset.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    double scale = m_zoom->scale;
    QSizeF offset = m_zoom->offset;
    if (m_zoomAnimation->state() == QAbstractAnimation::Running) {
        const double t = m_zoomAnimation->currentValue().toDouble();
        scale = m_fromScale + (scale - m_fromScale) * t;
        offset = m_fromOffset + (offset - m_fromOffset) * t;
    }
    painter.translate(centre.x() + offset.width(), centre.y() + offset.height());
    painter.scale(scale, scale);
    const QSizeF size = m_rendering.size;
    painter.drawImage(QRectF(-size.width() / 2, -size.height() / 2, size.width(), size.height()),
                      m_rendering.image);
}

void SVGView::track(const QPointF &position)
{
    m_zoom->mouseLocation = position - QPointF(width() / 2.0, height() / 2.0);
}

void SVGView::mouseMoveEvent(QMouseEvent *event)
{
    track(event->position());
    if (!m_pressed)
        return;
    const QPointF moved = event->position() - m_pressPosition;
    if (!m_dragging && std::hypot(moved.x(), moved.y()) < kDragThreshold)
        return;
    m_dragging = true;
    setCursor(Qt::ClosedHandCursor);
    m_zoom->drag(QSizeF(moved.x(), moved.y()));
    zoomDidChange();
}

void SVGView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    track(event->position());
    m_pressed = true;
    m_dragging = false;
    m_pressPosition = event->position();
}

void SVGView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (m_dragging) {
        m_zoom->endDrag();
        zoomDidChange();
    }
    m_pressed = false;
    m_dragging = false;
    unsetCursor();
}

void SVGView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    track(event->position());
    const double scale = m_zoom->scale;
    const QSizeF offset = m_zoom->offset;
    m_zoom->doubleClick();
    animateZoomFrom(scale, offset);
}

void SVGView::wheelEvent(QWheelEvent *event)
{
    // Ctrl+wheel is the pinch of a mouse: one step magnifies about the pointer.
    if (!(event->modifiers() & Qt::ControlModifier) || event->angleDelta().y() == 0) {
        event->ignore();
        return;
    }
    track(event->position());
    m_zoom->magnify(std::pow(1.0015, event->angleDelta().y()));
    m_zoom->endMagnify();
    zoomDidChange();
}

bool SVGView::event(QEvent *event)
{
    if (event->type() == QEvent::NativeGesture) {
        auto *gesture = static_cast<QNativeGestureEvent *>(event);
        switch (gesture->gestureType()) {
        case Qt::BeginNativeGesture:
            m_pinchFactor = 1.0;
            return true;
        case Qt::ZoomNativeGesture:
            track(gesture->position());
            m_pinchFactor *= 1.0 + gesture->value();
            if (std::abs(m_pinchFactor - 1.0) >= 0.01) {
                m_zoom->magnify(m_pinchFactor);
                zoomDidChange();
            }
            return true;
        case Qt::EndNativeGesture:
            m_zoom->endMagnify();
            zoomDidChange();
            return true;
        default:
            break;
        }
    }
    return QWidget::event(event);
}
