#pragma once

#include "Modules/Graphics/Ruler/RulerCanvasTransform.h"

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <functional>
#include <vector>

class QPainter;

// How one measurement is drawn, shared by the canvas and the export: strokes, caps, fonts and
// label offsets grow with the visual scale (the zoom held to 0.5–4); handles keep their size.
// View coordinates: points, y downward. Main thread (text is measured with the desktop's fonts).
namespace RulerDrawing {

[[nodiscard]] double visualScale(const RulerCanvasTransform &transform);
// Dark grey on white, white on every other colour.
[[nodiscard]] QColor labelTextColor(const QColor &color);
// The unit vector from A to B; (1, 0) when they coincide.
[[nodiscard]] QPointF normalizedVector(QPointF a, QPointF b);
// TO − FROM brought into [0, 2π).
[[nodiscard]] double normalizedAngleDelta(double from, double to);

[[nodiscard]] QFont labelFont(double visualScale);
[[nodiscard]] QString distanceText(const DistanceMeasurement &measurement);
[[nodiscard]] QString angleText(const AngleMeasurement &measurement);

struct LabelPlacement
{
    QPointF centre;
    double angle = 0; // the text's rotation, radians
};
// Where a distance label sits: 14 vs below the line as the text reads, never upside down.
[[nodiscard]] LabelPlacement distanceLabelPlacement(QPointF start, QPointF end, double visualScale);
// The label's background in its own frame, centred on its origin.
[[nodiscard]] QRectF distanceLabelBackgroundRect(const DistanceMeasurement &measurement, double visualScale);

struct Arc
{
    double startAngle = 0;
    double endAngle = 0;
};
// The smaller arc between the arms, counter-clockwise in increasing angle.
[[nodiscard]] Arc smallerAngleArc(QPointF first, QPointF vertex, QPointF second);
[[nodiscard]] QPointF smallerAngleBisector(QPointF first, QPointF vertex, QPointF second);
[[nodiscard]] double angleArcRadius(QPointF first, QPointF vertex, QPointF second, double visualScale);
// The angle label's background in view coordinates.
[[nodiscard]] QRectF angleLabelBackgroundRect(const AngleMeasurement &measurement, QPointF first, QPointF vertex,
                                              QPointF second, double visualScale);

// The drawing colour of a measurement colour; DARK picks the dark appearance's system colours.
[[nodiscard]] QColor color(RulerColor color, bool dark);

void drawMeasurementLine(QPainter &painter, QPointF from, QPointF to, const QColor &color, double visualScale,
                         double alpha, bool dashed, double lineWidth = 2);
void drawMeasurementCaps(QPainter &painter, QPointF from, QPointF to, const QColor &color, double visualScale,
                         double alpha, double lineWidth = 2);
void drawMeasurementLabel(QPainter &painter, const DistanceMeasurement &measurement, const QColor &color,
                          QPointF start, QPointF end, double visualScale, double backgroundAlpha, double textAlpha);
void drawAngleArc(QPainter &painter, QPointF first, QPointF vertex, QPointF second, const QColor &color,
                  double visualScale, double alpha, double lineWidth = 2);
void drawAngleLabel(QPainter &painter, const AngleMeasurement &measurement, const QColor &color, QPointF first,
                    QPointF vertex, QPointF second, double visualScale, double backgroundAlpha, double textAlpha);
void drawSelectionHandles(QPainter &painter, const std::vector<QPointF> &points, const QColor &color);

// Runs FILL, which fills a shape within BOUNDS (in the painter's coordinates), once per band of
// a few device rows clipped to that band. Qt 6.4 hands an antialiased fill of more than about a
// hundred spans to its own thread pool and waits for it; for a thousand small shapes the
// hand-off costs more than the filling. A band is a clip of whole device pixels, so every pixel
// comes out as in one fill.
void fillInBands(QPainter &painter, const QRectF &bounds, const std::function<void()> &fill);

void drawDistanceMeasurement(QPainter &painter, const DistanceMeasurement &measurement,
                             const RulerCanvasTransform &transform, bool isSelected, bool dark);
void drawAngleMeasurement(QPainter &painter, const AngleMeasurement &measurement, const RulerCanvasTransform &transform,
                          double alpha, bool dashed, bool isSelected, bool dark);
void drawAnnotation(QPainter &painter, const RulerAnnotation &annotation, const RulerCanvasTransform &transform,
                    bool isSelected, bool dark);
// A rectangle in view coordinates that holds every pixel drawAnnotation() touches, with room for
// antialiasing; the whole plane when a point is not finite.
[[nodiscard]] QRectF annotationBounds(const RulerAnnotation &annotation, const RulerCanvasTransform &transform,
                                      bool isSelected);

} // namespace RulerDrawing
