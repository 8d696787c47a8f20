#include "Modules/Graphics/Ruler/RulerCanvasModel.h"

#include "Modules/Graphics/Ruler/RulerDrawing.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace RulerInspector {

namespace {

QFont headerFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

QString headerText(const RulerAnnotation &annotation)
{
    if (const DistanceMeasurement *d = annotation.distance())
        return QStringLiteral("Distance\n") + RulerDrawing::distanceText(*d);
    return QStringLiteral("Angle\n") + RulerDrawing::angleText(*annotation.angle());
}

QSizeF headerSize(const QString &text)
{
    const QFontMetricsF metrics(headerFont());
    return metrics.boundingRect(QRectF(0, 0, 10000, 10000), Qt::AlignLeft | Qt::AlignTop, text).size();
}

QRectF panelRect(QRectF bounds, QSizeF header)
{
    const double contentWidth = std::max(header.width() + 14 + 18, 148.0);
    return QRectF(bounds.right() - contentWidth - 2 * paddingX - 12, bounds.top() + 12, contentWidth + 2 * paddingX,
                  2 * paddingY + std::max(header.height(), 18.0) + 10 + 38);
}

std::vector<std::pair<RulerColor, QRectF>> swatchRects(QRectF bounds, QSizeF header)
{
    const QRectF panel = panelRect(bounds, header);
    std::vector<std::pair<RulerColor, QRectF>> rects;
    for (std::size_t i = 0; i < RulerColors::allCases.size(); ++i) {
        const int column = i < 7 ? int(i) : int(i) - 7;
        const int row = i < 7 ? 0 : 1;
        rects.emplace_back(RulerColors::allCases[i],
                           QRectF(panel.right() - paddingX - 148 + 22 * column,
                                  panel.top() + paddingY + std::max(header.height(), 18.0) + 10 + 22 * row, 16, 16));
    }
    return rects;
}

QRectF deleteButtonRect(QRectF bounds, QSizeF header)
{
    const QRectF panel = panelRect(bounds, header);
    return QRectF(panel.right() - paddingX - 22, panel.top() + paddingY + (std::max(header.height(), 22.0) - 22) / 2,
                  22, 22);
}

} // namespace RulerInspector

namespace {

double length(QPointF v)
{
    return std::hypot(v.x(), v.y());
}

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

} // namespace

RulerCanvasModel::RulerCanvasModel(QObject *parent) : QObject(parent) { }

RulerCanvasModel::~RulerCanvasModel() = default;

void RulerCanvasModel::setImage(const QImage &image, QSizeF imageSize)
{
    const bool same = image.cacheKey() == m_image.cacheKey() && image.isNull() == m_image.isNull();
    m_image = image;
    m_imageSize = image.isNull() ? QSizeF() : imageSize;
    if (!same)
        prepareEdgeMap();
    redraw();
}

void RulerCanvasModel::setAnnotations(const RulerAnnotations &annotations)
{
    m_annotations = annotations;
    redraw();
}

void RulerCanvasModel::setPending(std::optional<QPointF> distanceStart, std::optional<QPointF> angleFirst,
                                  std::optional<QPointF> angleVertex)
{
    m_pendingStart = distanceStart;
    m_pendingAngleFirst = angleFirst;
    m_pendingAngleVertex = angleVertex;
    redraw();
}

void RulerCanvasModel::setSelectedAnnotationID(std::optional<QUuid> id)
{
    m_selected = id;
    redraw();
}

void RulerCanvasModel::setPendingAnnotationColor(RulerColor color)
{
    m_pendingColor = color;
    redraw();
}

void RulerCanvasModel::setInteractionMode(RulerInteractionMode mode)
{
    m_mode = mode;
    redraw();
    Q_EMIT cursorChanged();
}

void RulerCanvasModel::setEdgeSnappingEnabled(bool enabled)
{
    m_edgeSnapping = enabled;
}

void RulerCanvasModel::setViewport(const RulerViewport &viewport)
{
    m_viewport = viewport;
    redraw();
}

void RulerCanvasModel::setBounds(QRectF bounds)
{
    m_bounds = bounds;
    redraw();
}

void RulerCanvasModel::redraw()
{
    Q_EMIT needsRedraw();
}

RulerCanvasTransform RulerCanvasModel::transform() const
{
    return RulerCanvasTransform{m_imageSize, m_bounds, m_viewport};
}

RulerCanvasInputs RulerCanvasModel::inputs() const
{
    RulerCanvasInputs in;
    if (!m_image.isNull())
        in.imageSize = m_imageSize;
    in.bounds = m_bounds;
    in.annotations = &m_annotations;
    in.pendingMeasurementStart = m_pendingStart;
    in.interactionMode = m_mode;
    in.isEdgeSnappingEnabled = m_edgeSnapping;
    in.viewport = m_viewport;
    in.edgeMap = m_edgeMap.get();
    in.isShiftPressed = m_isShiftPressed;
    return in;
}

void RulerCanvasModel::prepareEdgeMap()
{
    m_edgeMap.reset();
    const quint64 generation = ++m_generation;
    if (m_image.isNull())
        return;
    QPointer<RulerCanvasModel> self(this);
    const QImage image = m_image;
    QThreadPool::globalInstance()->start([self, generation, image] {
        std::optional<RulerEdgeMap> map = RulerEdgeMap::make(image);
        std::shared_ptr<const RulerEdgeMap> shared = map ? std::make_shared<const RulerEdgeMap>(std::move(*map)) : nullptr;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, generation, shared] {
                if (!self || self->m_generation != generation)
                    return;
                self->m_edgeMap = shared;
                self->redraw();
            },
            Qt::QueuedConnection);
    });
}

QPointF RulerCanvasModel::clampToImage(QPointF p) const
{
    return QPointF(std::min(std::max(p.x(), 0.0), m_imageSize.width()), std::min(std::max(p.y(), 0.0), m_imageSize.height()));
}

RulerCursor RulerCanvasModel::currentCursor() const
{
    if (m_isPanning || m_draggedPoint || m_draggedBody)
        return RulerCursor::closedHand;
    if (m_isSpacePressed)
        return RulerCursor::openHand;
    if (m_mouse) {
        const RulerCanvasInputs in = inputs();
        if (RulerHitTesting::measurementPointHit(in, *m_mouse))
            return RulerCursor::openHand;
        if (m_mode == RulerInteractionMode::pan && RulerHitTesting::annotationBodyHit(in, *m_mouse))
            return RulerCursor::openHand;
    }
    return m_mode == RulerInteractionMode::pan ? RulerCursor::arrow : RulerCursor::crosshair;
}

void RulerCanvasModel::mouseMoved(QPointF p, bool shift)
{
    m_mouse = p;
    m_isShiftPressed = shift;
    Q_EMIT cursorChanged();
    redraw();
}

void RulerCanvasModel::mouseExited()
{
    m_mouse.reset();
    Q_EMIT cursorChanged();
    redraw();
}

bool RulerCanvasModel::handleInspectorClick(QPointF p)
{
    if (!m_selected)
        return false;
    const auto it = std::find_if(m_annotations.begin(), m_annotations.end(),
                                 [this](const RulerAnnotation &a) { return a.id() == *m_selected; });
    if (it == m_annotations.end())
        return false;
    const QSizeF header = RulerInspector::headerSize(RulerInspector::headerText(*it));
    if (!RulerInspector::panelRect(m_bounds, header).contains(p))
        return false;
    const QUuid id = *m_selected;
    if (RulerInspector::deleteButtonRect(m_bounds, header).adjusted(-4, -4, 4, 4).contains(p)) {
        if (onAnnotationDelete)
            onAnnotationDelete(id);
        return true;
    }
    for (const auto &[color, rect] : RulerInspector::swatchRects(m_bounds, header)) {
        if (rect.adjusted(-3, -3, 3, 3).contains(p)) {
            if (onAnnotationColorChange)
                onAnnotationColorChange(id, color);
            break;
        }
    }
    return true;
}

std::optional<RulerCanvasModel::DraggedBody> RulerCanvasModel::annotationBodyDrag(QPointF p) const
{
    if (m_image.isNull())
        return std::nullopt;
    const RulerCanvasInputs in = inputs();
    if (RulerHitTesting::measurementPointHit(in, p))
        return std::nullopt;
    const auto id = RulerHitTesting::annotationHit(in, p);
    if (!id)
        return std::nullopt;
    const auto imagePoint = transform().imagePoint(p);
    if (!imagePoint)
        return std::nullopt;
    return DraggedBody{*id, *imagePoint};
}

void RulerCanvasModel::mousePressed(QPointF p, bool shift)
{
    m_isShiftPressed = shift;
    m_dragStart = p;
    m_mouse = p;
    m_dragStartPan = m_viewport.pan;
    m_didReportDragStep = false;
    if (handleInspectorClick(p)) {
        m_dragStart.reset();
        Q_EMIT cursorChanged();
        redraw();
        return;
    }
    const RulerCanvasInputs in = inputs();
    m_draggedPoint = m_isSpacePressed ? std::nullopt : RulerHitTesting::measurementPointHit(in, p);
    m_draggedBody = (!m_draggedPoint && !m_isSpacePressed && m_mode == RulerInteractionMode::pan) ? annotationBodyDrag(p)
                                                                                                  : std::nullopt;
    m_didDragEndpoint = m_draggedPoint.has_value();
    if (m_draggedPoint && onAnnotationSelect)
        onAnnotationSelect(m_draggedPoint->id);
    if (m_draggedBody && onAnnotationSelect)
        onAnnotationSelect(m_draggedBody->id);
    m_isPanning = !m_draggedPoint && !m_draggedBody && (m_isSpacePressed || m_mode == RulerInteractionMode::pan);
    Q_EMIT cursorChanged();
    redraw();
}

void RulerCanvasModel::dragMeasurementPoint(const DraggedMeasurementPoint &held, QPointF p)
{
    if (m_image.isNull())
        return;
    const auto imagePoint = transform().imagePoint(p);
    if (!imagePoint)
        return;
    const RulerCanvasInputs in = inputs();
    if (const auto *endpoint = std::get_if<DistanceMeasurement::Endpoint>(&held.point)) {
        const QPointF q = clampToImage(RulerHitTesting::snappedDistanceEndpointPoint(in, *imagePoint, held.id, *endpoint));
        m_didReportDragStep = true;
        if (onMeasurementEndpointDrag)
            onMeasurementEndpointDrag(held.id, *endpoint, q);
    } else {
        const auto point = std::get<AngleMeasurement::Point>(held.point);
        const QPointF q = clampToImage(RulerHitTesting::snappedAnglePoint(in, *imagePoint, held.id, point));
        m_didReportDragStep = true;
        if (onAngleMeasurementPointDrag)
            onAngleMeasurementPointDrag(held.id, point, q);
    }
}

void RulerCanvasModel::dragBody(QPointF p)
{
    if (m_image.isNull())
        return;
    const auto imagePoint = transform().imagePoint(p);
    if (!imagePoint)
        return;
    const QPointF offset = *imagePoint - m_draggedBody->lastImagePoint;
    if (offset.x() == 0 && offset.y() == 0)
        return;
    const QUuid id = m_draggedBody->id;
    m_draggedBody->lastImagePoint = *imagePoint;
    m_didReportDragStep = true;
    if (onAnnotationMove)
        onAnnotationMove(id, QSizeF(offset.x(), offset.y()));
}

void RulerCanvasModel::mouseDragged(QPointF p, bool shift)
{
    if (!m_dragStart)
        return;
    m_mouse = p;
    m_isShiftPressed = shift;
    if (m_draggedPoint || m_draggedBody) {
        if (m_draggedPoint)
            dragMeasurementPoint(*m_draggedPoint, p);
        else
            dragBody(p);
        Q_EMIT cursorChanged();
        redraw();
        return;
    }
    if (m_isPanning) {
        const QPointF moved = p - *m_dragStart;
        m_viewport.pan = QSizeF(m_dragStartPan.width() + moved.x(), m_dragStartPan.height() + moved.y());
        redraw();
        if (onViewportChange)
            onViewportChange(m_viewport);
        return;
    }
    redraw();
}

void RulerCanvasModel::handleClickIfNeeded(QPointF p)
{
    if (!m_dragStart || length(p - *m_dragStart) >= 3)
        return;
    if (m_mode == RulerInteractionMode::pan) {
        if (onAnnotationSelect)
            onAnnotationSelect(RulerHitTesting::annotationHit(inputs(), p));
        return;
    }
    if (m_image.isNull() || !onImageClick)
        return;
    const auto q = RulerHitTesting::snappedPendingImagePoint(inputs(), transform().imagePoint(p));
    if (q && transform().containsImagePoint(*q))
        onImageClick(*q);
}

void RulerCanvasModel::mouseReleased(QPointF p, bool shift)
{
    m_mouse = p;
    m_isShiftPressed = shift;
    const double moved = m_dragStart ? length(p - *m_dragStart) : 0;
    if (moved < 3 && !m_didDragEndpoint)
        handleClickIfNeeded(p);
    const bool endsDrag = m_didReportDragStep;
    m_dragStart.reset();
    m_draggedPoint.reset();
    m_draggedBody.reset();
    m_didDragEndpoint = false;
    m_didReportDragStep = false;
    m_isPanning = false;
    Q_EMIT cursorChanged();
    redraw();
    if (endsDrag && onDragEnd)
        onDragEnd();
}

bool RulerCanvasModel::keyPressed(Key key, bool shift)
{
    switch (key) {
    case Key::escape:
        if (onCancelInteraction)
            onCancelInteraction();
        return true;
    case Key::backspace:
    case Key::forwardDelete:
        if (!m_selected)
            return false;
        if (onAnnotationDelete)
            onAnnotationDelete(*m_selected);
        return true;
    case Key::space:
        m_isShiftPressed = shift;
        m_isSpacePressed = true;
        if (!m_dragStart)
            Q_EMIT cursorChanged();
        return true;
    case Key::other:
        m_isShiftPressed = shift;
        return false;
    }
    return false;
}

bool RulerCanvasModel::keyReleased(Key key, bool shift)
{
    m_isShiftPressed = shift;
    if (key != Key::space)
        return false;
    m_isSpacePressed = false;
    if (!m_isPanning)
        Q_EMIT cursorChanged();
    return true;
}

void RulerCanvasModel::modifiersChanged(bool shift)
{
    m_isShiftPressed = shift;
    redraw();
}

void RulerCanvasModel::magnify(QPointF anchor, double magnification, bool shift)
{
    if (m_image.isNull())
        return;
    m_isShiftPressed = shift;
    const double s = transform().scale();
    double factor = 1 + magnification;
    if (!(factor >= 0.01))
        factor = 0.01;
    const double next = RulerViewport::clampedScale(s * factor);
    QSizeF pan = m_viewport.pan;
    if (s > 0) {
        const double bw = m_bounds.width(), bh = m_bounds.height();
        const double iw = m_imageSize.width(), ih = m_imageSize.height();
        const double u = (anchor.x() - (pan.width() + (bw - iw * s) / 2)) / s;
        const double v = (anchor.y() - (pan.height() + (bh - ih * s) / 2)) / s;
        pan = QSizeF(anchor.x() - (bw - iw * next) / 2 - next * u, anchor.y() - (bh - ih * next) / 2 - next * v);
    }
    m_viewport = RulerViewport{next, m_viewport.lastFitScale, pan};
    m_mouse = anchor;
    redraw();
    if (onViewportChange)
        onViewportChange(m_viewport);
}

void RulerCanvasModel::paint(QPainter &painter, const RulerCanvasColors &colors)
{
    const QSizeF size = m_bounds.size();
    if (size != m_lastReportedSize) {
        m_lastReportedSize = size;
        QPointer<RulerCanvasModel> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self && self->onCanvasSizeChange)
                self->onCanvasSizeChange(self->m_bounds.size());
        });
    }
    painter.save();
    painter.setClipRect(m_bounds);
    const bool drawable = !m_image.isNull() && m_imageSize.width() > 0 && m_imageSize.height() > 0
                          && m_bounds.width() > 0 && m_bounds.height() > 0;
    if (!drawable) {
        m_layers.reset();
        paintBackdrop(painter, colors, nullptr);
        painter.restore();
        return;
    }
    const RulerCanvasTransform t = transform();
    if (!m_viewport.explicitScale && onFitScaleChanged) {
        const double fit = std::min(m_bounds.width() / m_imageSize.width(), m_bounds.height() / m_imageSize.height());
        QPointer<RulerCanvasModel> self(this);
        QTimer::singleShot(0, this, [self, fit] {
            if (self && self->onFitScaleChanged)
                self->onFitScaleChanged(fit);
        });
    }
    if (!paintWithDragLayers(painter, colors, t)) {
        paintBackdrop(painter, colors, &t);
        for (const RulerAnnotation &annotation : m_annotations)
            RulerDrawing::drawAnnotation(painter, annotation, t, m_selected == annotation.id(), colors.dark);
    }
    drawPending(painter, t);
    drawInspector(painter, colors);
    painter.restore();
}

void RulerCanvasModel::paintBackdrop(QPainter &painter, const RulerCanvasColors &colors, const RulerCanvasTransform *t) const
{
    painter.fillRect(m_bounds, colors.textBackground);
    const QColor square = colors.dark ? QColor::fromRgbF(1, 1, 1, 0.035f) : QColor::fromRgbF(0, 0, 0, 0.045f);
    for (int r = int(std::floor(m_bounds.top() / 16)); r < int(std::ceil(m_bounds.bottom() / 16)); ++r)
        for (int c = int(std::floor(m_bounds.left() / 16)); c < int(std::ceil(m_bounds.right() / 16)); ++c)
            if ((r + c) % 2 == 0)
                painter.fillRect(QRectF(16.0 * c, 16.0 * r, 16, 16), square);
    if (!t)
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF imageRect = t->imageRect();
    // A stored zoom far outside the range still draws only what is on screen.
    if (imageRect.width() < 1e7 && imageRect.height() < 1e7) {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(imageRect, m_image);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
}

std::optional<QUuid> RulerCanvasModel::heldAnnotation() const
{
    if (m_draggedPoint)
        return m_draggedPoint->id;
    if (m_draggedBody)
        return m_draggedBody->id;
    return std::nullopt;
}

bool RulerCanvasModel::paintWithDragLayers(QPainter &painter, const RulerCanvasColors &colors, const RulerCanvasTransform &t)
{
    const std::optional<QUuid> held = heldAnnotation();
    if (!held) {
        m_layers.reset();
        return false;
    }
    const auto it = std::find_if(m_annotations.begin(), m_annotations.end(),
                                 [&](const RulerAnnotation &a) { return a.id() == *held; });
    if (it == m_annotations.end())
        return false;
    const std::size_t index = std::size_t(it - m_annotations.begin());
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    auto othersMatch = [&] {
        const RulerAnnotations &kept = m_layers->annotations;
        if (kept.size() != m_annotations.size() || m_layers->heldIndex != index)
            return false;
        for (std::size_t i = 0; i < kept.size(); ++i)
            if (i != index && !(kept[i] == m_annotations[i]))
                return false;
        return true;
    };
    const bool fresh = m_layers && m_layers->held == *held && m_layers->viewport == m_viewport
                       && m_layers->bounds == m_bounds && m_layers->selected == m_selected
                       && m_layers->background == colors.textBackground && m_layers->dark == colors.dark
                       && m_layers->ratio == ratio && othersMatch();
    if (!fresh) {
        DragLayers layers;
        layers.held = *held;
        layers.heldIndex = index;
        layers.annotations = m_annotations;
        layers.viewport = m_viewport;
        layers.bounds = m_bounds;
        layers.selected = m_selected;
        layers.background = colors.textBackground;
        layers.dark = colors.dark;
        layers.ratio = ratio;
        const QSize pixels = (m_bounds.size() * ratio).toSize();
        layers.below = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        layers.above = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        if (layers.below.isNull() || layers.above.isNull())
            return false;
        layers.below.setDevicePixelRatio(ratio);
        layers.above.setDevicePixelRatio(ratio);
        layers.above.fill(Qt::transparent);
        {
            QPainter below(&layers.below);
            below.translate(-m_bounds.topLeft());
            paintBackdrop(below, colors, &t);
            for (std::size_t i = 0; i < index; ++i)
                RulerDrawing::drawAnnotation(below, m_annotations[i], t, m_selected == m_annotations[i].id(), colors.dark);
        }
        const bool anyAbove = index + 1 < m_annotations.size();
        if (anyAbove) {
            QPainter above(&layers.above);
            above.setRenderHint(QPainter::Antialiasing);
            above.translate(-m_bounds.topLeft());
            for (std::size_t i = index + 1; i < m_annotations.size(); ++i)
                RulerDrawing::drawAnnotation(above, m_annotations[i], t, m_selected == m_annotations[i].id(), colors.dark);
        }
        layers.frame = layers.below.copy();
        if (layers.frame.isNull())
            return false;
        if (anyAbove) {
            QPainter frame(&layers.frame);
            frame.drawImage(QPointF(0, 0), layers.above);
        }
        m_layers = std::move(layers);
    }
    // The layers are opaque together: a plain copy, then below, the held measurement and above
    // again in the device pixels it covers.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(m_bounds.topLeft(), m_layers->frame);
    const RulerAnnotation &annotation = m_annotations[index];
    const QRectF reach = RulerDrawing::annotationBounds(annotation, t, m_selected == *held) & m_bounds;
    const QRect pixels = QRectF((reach.topLeft() - m_bounds.topLeft()) * ratio, reach.size() * ratio).toAlignedRect()
                         & m_layers->below.rect();
    if (!pixels.isEmpty()) {
        const QRectF dirty(m_bounds.topLeft() + QPointF(pixels.topLeft()) / ratio, QSizeF(pixels.size()) / ratio);
        painter.save();
        painter.setClipRect(dirty, Qt::IntersectClip);
        painter.drawImage(dirty, m_layers->below, pixels);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setRenderHint(QPainter::Antialiasing);
        RulerDrawing::drawAnnotation(painter, annotation, t, m_selected == *held, colors.dark);
        if (index + 1 < m_annotations.size())
            painter.drawImage(dirty, m_layers->above, pixels);
        painter.restore();
    }
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::Antialiasing);
    return true;
}

void RulerCanvasModel::drawPending(QPainter &painter, const RulerCanvasTransform &t) const
{
    const QColor color = RulerDrawing::color(m_pendingColor, false);
    const double vs = RulerDrawing::visualScale(t);
    auto dot = [&](QPointF centre, double unit) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(color, 0.35));
        painter.drawEllipse(centre, 9 * unit, 9 * unit);
        painter.setBrush(color);
        painter.drawEllipse(centre, 5 * unit, 5 * unit);
    };
    const RulerCanvasInputs in = inputs();
    std::optional<QPointF> previewEnd;
    if (m_pendingStart && m_mode == RulerInteractionMode::placingDistance && m_mouse)
        previewEnd = RulerHitTesting::snappedPendingImagePoint(in, t.imagePoint(*m_mouse));
    if (m_pendingStart && !previewEnd)
        dot(t.viewPoint(*m_pendingStart), 1);
    if (previewEnd) {
        const DistanceMeasurement preview{QUuid(), *m_pendingStart, clampToImage(*previewEnd), m_pendingColor};
        const QPointF s = t.viewPoint(preview.start);
        const QPointF e = t.viewPoint(preview.end);
        RulerDrawing::drawMeasurementLine(painter, s, e, color, vs, 0.65, true);
        RulerDrawing::drawMeasurementCaps(painter, s, e, color, vs, 0.65);
        RulerDrawing::drawMeasurementLabel(painter, preview, color, s, e, vs, 0.675, 0.75);
    }
    if (m_mode != RulerInteractionMode::placingAngle || !m_pendingAngleFirst)
        return;
    std::optional<QPointF> pointer;
    if (m_mouse)
        if (const auto p = t.imagePoint(*m_mouse))
            pointer = clampToImage(*p);
    if (!m_pendingAngleVertex) {
        if (pointer)
            RulerDrawing::drawMeasurementLine(painter, t.viewPoint(*m_pendingAngleFirst), t.viewPoint(*pointer), color, vs,
                                              0.55, true);
        else
            dot(t.viewPoint(*m_pendingAngleFirst), vs);
        return;
    }
    if (pointer) {
        const AngleMeasurement preview{QUuid(), *m_pendingAngleFirst, *m_pendingAngleVertex, *pointer, m_pendingColor};
        RulerDrawing::drawAngleMeasurement(painter, preview, t, 0.7, true, false, false);
    } else {
        dot(t.viewPoint(*m_pendingAngleFirst), vs);
        dot(t.viewPoint(*m_pendingAngleVertex), vs);
    }
}

void RulerCanvasModel::drawInspector(QPainter &painter, const RulerCanvasColors &colors)
{
    if (!m_selected)
        return;
    const auto it = std::find_if(m_annotations.begin(), m_annotations.end(),
                                 [this](const RulerAnnotation &a) { return a.id() == *m_selected; });
    if (it == m_annotations.end())
        return;
    const QString text = RulerInspector::headerText(*it);
    const QSizeF header = RulerInspector::headerSize(text);
    const QRectF panel = RulerInspector::panelRect(m_bounds, header);
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The panel without its text only changes with its size and the colours, while a drag
    // changes the text at every step: it is drawn once and copied.
    const bool fresh = m_inspector && m_inspector->panel == panel && m_inspector->header == header
                       && m_inspector->window == colors.windowBackground && m_inspector->label == colors.label
                       && m_inspector->dark == colors.dark && m_inspector->ratio == ratio;
    if (!fresh) {
        InspectorLayer layer{QImage(), QPoint(), panel, header, colors.windowBackground, colors.label, colors.dark, ratio};
        // The shadow reaches 5 points around the panel, 2 points lower.
        const QRect pixels = QRectF(panel.adjusted(-7, -6, 7, 9).topLeft() * ratio, panel.adjusted(-7, -6, 7, 9).size() * ratio)
                                 .toAlignedRect();
        layer.image = QImage(pixels.size(), QImage::Format_ARGB32_Premultiplied);
        if (layer.image.isNull())
            return;
        layer.image.setDevicePixelRatio(ratio);
        layer.image.fill(Qt::transparent);
        layer.origin = pixels.topLeft();
        {
            QPainter panelPainter(&layer.image);
            panelPainter.setRenderHints(painter.renderHints());
            panelPainter.translate(-QPointF(pixels.topLeft()) / ratio);
            drawInspectorPanel(panelPainter, colors, panel, header);
        }
        m_inspector = std::move(layer);
    }
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(QPointF(m_inspector->origin) / ratio, m_inspector->image);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(colors.label);
    painter.drawText(QRectF(panel.left() + 10, panel.top() + 7, header.width(), header.height()),
                     Qt::AlignLeft | Qt::AlignTop, text);
    painter.restore();
}

void RulerCanvasModel::drawInspectorPanel(QPainter &painter, const RulerCanvasColors &colors, QRectF panel,
                                          QSizeF header) const
{
    painter.setPen(Qt::NoPen);
    // A soft shadow: a few widening, fading outlines under the panel.
    for (int i = 1; i <= 5; ++i) {
        painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.18f / 5));
        painter.drawRoundedRect(panel.translated(0, 2).adjusted(-i, -i, i, i), 8 + i, 8 + i);
    }
    painter.setBrush(withAlpha(colors.windowBackground, 0.88));
    painter.drawRoundedRect(panel, 8, 8);
    // The delete button: a trash can drawn with lines.
    const QRectF r = RulerInspector::deleteButtonRect(m_bounds, header);
    QPen pen(withAlpha(colors.label, 0.85), 1.2);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    QPainterPath trash;
    trash.moveTo(r.left() + 4, r.top() + 6);
    trash.lineTo(r.right() - 4, r.top() + 6);
    trash.moveTo(r.left() + 6, r.top() + 8);
    trash.lineTo(r.left() + 7, r.bottom() - 3);
    trash.lineTo(r.right() - 7, r.bottom() - 3);
    trash.lineTo(r.right() - 6, r.top() + 8);
    trash.moveTo(r.left() + 9, r.top() + 6);
    trash.lineTo(r.left() + 9, r.top() + 4);
    trash.lineTo(r.right() - 9, r.top() + 4);
    trash.lineTo(r.right() - 9, r.top() + 6);
    painter.drawPath(trash);
    for (const auto &[rulerColor, rect] : RulerInspector::swatchRects(m_bounds, header)) {
        const QColor c = RulerDrawing::color(rulerColor, colors.dark);
        painter.setBrush(c);
        painter.setPen(QPen(rulerColor == RulerColor::white ? withAlpha(QColor(142, 142, 147), 0.95) : withAlpha(c, 0.95), 1));
        painter.drawRoundedRect(rect, 5, 5);
    }
}
