#include "Modules/Graphics/Ruler/RulerHitTesting.h"

#include "Modules/Graphics/Ruler/RulerDrawing.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double pi = 3.141592653589793;

double length(QPointF v)
{
    return std::hypot(v.x(), v.y());
}

const RulerAnnotation *findAnnotation(const RulerCanvasInputs &in, const QUuid &id)
{
    if (!in.annotations)
        return nullptr;
    for (const RulerAnnotation &annotation : *in.annotations)
        if (annotation.id() == id)
            return &annotation;
    return nullptr;
}

} // namespace

RulerCanvasTransform RulerCanvasInputs::transform() const
{
    return RulerCanvasTransform{imageSize.value_or(QSizeF()), bounds, viewport};
}

namespace RulerHitTesting {

double distanceFromPoint(QPointF p, QPointF s, QPointF e)
{
    const QPointF d = e - s;
    const double lengthSquared = d.x() * d.x() + d.y() * d.y();
    QPointF nearest = s;
    if (lengthSquared > 0) {
        const double t = std::clamp(((p.x() - s.x()) * d.x() + (p.y() - s.y()) * d.y()) / lengthSquared, 0.0, 1.0);
        nearest = s + d * t;
    }
    return length(p - nearest);
}

std::optional<DraggedMeasurementPoint> measurementPointHit(const RulerCanvasInputs &in, QPointF p)
{
    if (!in.imageSize || !in.annotations)
        return std::nullopt;
    const RulerCanvasTransform transform = in.transform();
    auto near = [&](QPointF imagePoint) { return length(p - transform.viewPoint(imagePoint)) <= pointHitRadius; };
    for (auto it = in.annotations->rbegin(); it != in.annotations->rend(); ++it) {
        if (const AngleMeasurement *a = it->angle()) {
            if (near(a->first))
                return DraggedMeasurementPoint{a->id, AngleMeasurement::Point::first};
            if (near(a->vertex))
                return DraggedMeasurementPoint{a->id, AngleMeasurement::Point::vertex};
            if (near(a->second))
                return DraggedMeasurementPoint{a->id, AngleMeasurement::Point::second};
        } else if (const DistanceMeasurement *d = it->distance()) {
            if (near(d->start))
                return DraggedMeasurementPoint{d->id, DistanceMeasurement::Endpoint::start};
            if (near(d->end))
                return DraggedMeasurementPoint{d->id, DistanceMeasurement::Endpoint::end};
        }
    }
    return std::nullopt;
}

bool distanceLabelHit(QPointF p, const DistanceMeasurement &m, QPointF s, QPointF e, double vs)
{
    const RulerDrawing::LabelPlacement placement = RulerDrawing::distanceLabelPlacement(s, e, vs);
    const QPointF d = p - placement.centre;
    const double c = std::cos(placement.angle);
    const double sn = std::sin(placement.angle);
    const QPointF local(c * d.x() + sn * d.y(), -sn * d.x() + c * d.y());
    const QRectF rect = RulerDrawing::distanceLabelBackgroundRect(m, vs)
                            .adjusted(-labelHitMargin, -labelHitMargin, labelHitMargin, labelHitMargin);
    return rect.contains(local);
}

bool angleLabelHit(QPointF p, const AngleMeasurement &m, QPointF f, QPointF v, QPointF q, double vs)
{
    return RulerDrawing::angleLabelBackgroundRect(m, f, v, q, vs)
        .adjusted(-labelHitMargin, -labelHitMargin, labelHitMargin, labelHitMargin)
        .contains(p);
}

bool angleArcHit(QPointF p, QPointF f, QPointF v, QPointF q, double vs, double hitRadius)
{
    const double radius = RulerDrawing::angleArcRadius(f, v, q, vs);
    if (std::abs(length(p - v) - radius) > hitRadius)
        return false;
    const double a1 = std::atan2(f.y() - v.y(), f.x() - v.x());
    const double a2 = std::atan2(q.y() - v.y(), q.x() - v.x());
    const double ap = std::atan2(p.y() - v.y(), p.x() - v.x());
    const double sweep = RulerDrawing::normalizedAngleDelta(a1, a2);
    if (sweep <= pi)
        return RulerDrawing::normalizedAngleDelta(a1, ap) <= sweep;
    return RulerDrawing::normalizedAngleDelta(a2, ap) <= RulerDrawing::normalizedAngleDelta(a2, a1);
}

std::optional<QUuid> annotationHit(const RulerCanvasInputs &in, QPointF p)
{
    if (const auto point = measurementPointHit(in, p))
        return point->id;
    if (!in.imageSize || !in.annotations)
        return std::nullopt;
    const RulerCanvasTransform transform = in.transform();
    const double vs = RulerDrawing::visualScale(transform);
    const double r = std::max(6 * vs, 8.0);
    for (auto it = in.annotations->rbegin(); it != in.annotations->rend(); ++it) {
        if (const DistanceMeasurement *d = it->distance()) {
            const QPointF s = transform.viewPoint(d->start);
            const QPointF e = transform.viewPoint(d->end);
            if (!rulerSamePoint(s, e) && distanceLabelHit(p, *d, s, e, vs))
                return d->id;
            if (distanceFromPoint(p, s, e) <= r)
                return d->id;
        } else if (const AngleMeasurement *a = it->angle()) {
            const QPointF f = transform.viewPoint(a->first);
            const QPointF v = transform.viewPoint(a->vertex);
            const QPointF q = transform.viewPoint(a->second);
            if (angleLabelHit(p, *a, f, v, q, vs) || distanceFromPoint(p, v, f) <= r || distanceFromPoint(p, v, q) <= r
                || angleArcHit(p, f, v, q, vs, r))
                return a->id;
        }
    }
    return std::nullopt;
}

std::optional<QUuid> annotationBodyHit(const RulerCanvasInputs &in, QPointF p)
{
    if (measurementPointHit(in, p))
        return std::nullopt;
    return annotationHit(in, p);
}

QPointF snappedPoint(QPointF p, QPointF anchor)
{
    const QPointF d = p - anchor;
    const double rho = length(d);
    if (!(rho > 0))
        return p;
    const double step = pi / 4;
    // std::round takes halves away from zero.
    const double direction = std::round(std::atan2(d.y(), d.x()) / step) * step;
    return anchor + QPointF(std::cos(direction), std::sin(direction)) * rho;
}

QPointF snappedToImageEdge(const RulerCanvasInputs &in, QPointF p)
{
    if (!in.isEdgeSnappingEnabled || !in.imageSize || !in.edgeMap)
        return p;
    const double scale = in.transform().scale();
    return in.edgeMap->nearestEdge(p, *in.imageSize, edgeSnapRadius / scale).value_or(p);
}

std::optional<QPointF> snappedPendingImagePoint(const RulerCanvasInputs &in, std::optional<QPointF> q)
{
    if (!q)
        return std::nullopt;
    if (in.interactionMode != RulerInteractionMode::placingDistance)
        return q;
    if (in.isShiftPressed && in.pendingMeasurementStart)
        return snappedPoint(*q, *in.pendingMeasurementStart);
    return snappedToImageEdge(in, *q);
}

QPointF snappedDistanceEndpointPoint(const RulerCanvasInputs &in, QPointF q, const QUuid &id,
                                     DistanceMeasurement::Endpoint endpoint)
{
    if (!in.isShiftPressed)
        return snappedToImageEdge(in, q);
    const RulerAnnotation *annotation = findAnnotation(in, id);
    const DistanceMeasurement *d = annotation ? annotation->distance() : nullptr;
    if (!d)
        return q;
    return snappedPoint(q, endpoint == DistanceMeasurement::Endpoint::start ? d->end : d->start);
}

QPointF snappedAnglePoint(const RulerCanvasInputs &in, QPointF q, const QUuid &id, AngleMeasurement::Point point)
{
    if (!in.isShiftPressed || point == AngleMeasurement::Point::vertex)
        return q;
    const RulerAnnotation *annotation = findAnnotation(in, id);
    const AngleMeasurement *a = annotation ? annotation->angle() : nullptr;
    if (!a)
        return q;
    return snappedPoint(q, a->vertex);
}

} // namespace RulerHitTesting
