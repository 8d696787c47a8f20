#pragma once

#include "Modules/Graphics/Ruler/RulerCanvasTransform.h"
#include "Modules/Graphics/Ruler/RulerEdgeMap.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QUuid>

#include <optional>
#include <variant>

enum class RulerInteractionMode { pan, placingDistance, placingAngle };

// The measurement point a press holds: a distance's end or one of an angle's three points.
struct DraggedMeasurementPoint
{
    QUuid id;
    std::variant<DistanceMeasurement::Endpoint, AngleMeasurement::Point> point;

    bool operator==(const DraggedMeasurementPoint &other) const = default;
};

// What the canvas's geometric questions read: all of it borrowed from the canvas for one call.
struct RulerCanvasInputs
{
    std::optional<QSizeF> imageSize; // absent without an image
    QRectF bounds;
    const RulerAnnotations *annotations = nullptr;
    std::optional<QPointF> pendingMeasurementStart;
    RulerInteractionMode interactionMode = RulerInteractionMode::pan;
    bool isEdgeSnappingEnabled = true;
    RulerViewport viewport = RulerViewport::actualSize();
    const RulerEdgeMap *edgeMap = nullptr;
    bool isShiftPressed = false;

    [[nodiscard]] RulerCanvasTransform transform() const;
};

// Which point or measurement lies under a view point, and where placed or dragged points snap
// (to 45° steps around an anchor with Shift, otherwise to an image edge). Pure; main thread.
namespace RulerHitTesting {

constexpr double pointHitRadius = 8;
constexpr double labelHitMargin = 3;
constexpr double edgeSnapRadius = 10;

[[nodiscard]] double distanceFromPoint(QPointF p, QPointF start, QPointF end);

[[nodiscard]] std::optional<DraggedMeasurementPoint> measurementPointHit(const RulerCanvasInputs &in, QPointF p);
[[nodiscard]] std::optional<QUuid> annotationHit(const RulerCanvasInputs &in, QPointF p);
// annotationHit(), but nothing while a measurement point is within reach.
[[nodiscard]] std::optional<QUuid> annotationBodyHit(const RulerCanvasInputs &in, QPointF p);

[[nodiscard]] bool distanceLabelHit(QPointF p, const DistanceMeasurement &m, QPointF start, QPointF end, double vs);
[[nodiscard]] bool angleLabelHit(QPointF p, const AngleMeasurement &m, QPointF first, QPointF vertex, QPointF second,
                                 double vs);
[[nodiscard]] bool angleArcHit(QPointF p, QPointF first, QPointF vertex, QPointF second, double vs, double hitRadius);

[[nodiscard]] QPointF snappedPoint(QPointF p, QPointF anchor);
[[nodiscard]] QPointF snappedToImageEdge(const RulerCanvasInputs &in, QPointF p);
[[nodiscard]] std::optional<QPointF> snappedPendingImagePoint(const RulerCanvasInputs &in, std::optional<QPointF> q);
[[nodiscard]] QPointF snappedDistanceEndpointPoint(const RulerCanvasInputs &in, QPointF q, const QUuid &id,
                                                   DistanceMeasurement::Endpoint endpoint);
[[nodiscard]] QPointF snappedAnglePoint(const RulerCanvasInputs &in, QPointF q, const QUuid &id,
                                        AngleMeasurement::Point point);

} // namespace RulerHitTesting
