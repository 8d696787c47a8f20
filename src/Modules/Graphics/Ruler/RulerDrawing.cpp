#include "Modules/Graphics/Ruler/RulerDrawing.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <limits>
#include <map>
#include <cmath>

namespace RulerDrawing {

namespace {

constexpr double pi = 3.141592653589793;

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(std::clamp(color.alphaF() * alpha, 0.0, 1.0)));
    return color;
}

double length(QPointF v)
{
    return std::hypot(v.x(), v.y());
}

// Fonts and their metrics by pixel size: a draw pass measures every label, and building a font
// from the desktop's settings each time costs more than the drawing. Main thread.
struct LabelFont
{
    QFont font;
    QFontMetricsF metrics;
};

const LabelFont &cachedLabelFont(double visualScale)
{
    static std::map<int, LabelFont> fonts;
    const int pixels = std::max(1, int(std::lround(12 * visualScale)));
    auto it = fonts.find(pixels);
    if (it == fonts.end()) {
        QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPixelSize(pixels);
        font.setWeight(QFont::DemiBold);
        it = fonts.emplace(pixels, LabelFont{font, QFontMetricsF(font)}).first;
    }
    return it->second;
}

QSizeF textSize(const QString &text, double visualScale)
{
    const QFontMetricsF &metrics = cachedLabelFont(visualScale).metrics;
    return QSizeF(metrics.horizontalAdvance(text), metrics.height());
}

QRectF backgroundAround(QPointF centre, QSizeF text, double vs)
{
    return QRectF(centre.x() - text.width() / 2 - 5 * vs, centre.y() - text.height() / 2 - 2 * vs,
                  text.width() + 10 * vs, text.height() + 4 * vs);
}

void drawLabel(QPainter &painter, const QString &text, const QColor &color, QPointF centre, double angle,
               double vs, double backgroundAlpha, double textAlpha)
{
    const LabelFont &cached = cachedLabelFont(vs);
    const QFont &font = cached.font;
    const QFontMetricsF &metrics = cached.metrics;
    const QSizeF size(metrics.horizontalAdvance(text), metrics.height());
    painter.save();
    painter.translate(centre);
    if (angle != 0)
        painter.rotate(angle * 180.0 / pi);
    const QRectF background = backgroundAround(QPointF(0, 0), size, vs);
    // A label beside the device draws nothing there; its glyphs are the dearest part of a draw.
    if (const QPaintDevice *device = painter.device()) {
        // In the painter's own coordinates: a widget's painter reaches the window's pixels
        // through an offset of its own.
        const QRectF reach = painter.worldTransform().mapRect(background).adjusted(-2, -2, 2, 2);
        if (!reach.intersects(QRectF(0, 0, device->width(), device->height()))) {
            painter.restore();
            return;
        }
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(color, backgroundAlpha));
    fillInBands(painter, background, [&] { painter.drawRoundedRect(background, 4 * vs, 4 * vs); });
    painter.setFont(font);
    painter.setPen(withAlpha(labelTextColor(color), textAlpha));
    painter.drawText(QPointF(-size.width() / 2, -size.height() / 2 + metrics.ascent()), text);
    painter.restore();
}

} // namespace

double visualScale(const RulerCanvasTransform &transform)
{
    const double s = transform.scale();
    if (std::isnan(s))
        return 0.5;
    return std::min(std::max(s, 0.5), 4.0);
}

QColor labelTextColor(const QColor &color)
{
    if (color.rgb() == QColor(Qt::white).rgb())
        return QColor(64, 64, 64);
    return Qt::white;
}

QPointF normalizedVector(QPointF a, QPointF b)
{
    const QPointF d = b - a;
    const double l = length(d);
    if (!(l > 0))
        return QPointF(1, 0);
    return d / l;
}

double normalizedAngleDelta(double from, double to)
{
    double delta = to - from;
    if (!std::isfinite(delta))
        return 0;
    while (delta < 0)
        delta += 2 * pi;
    while (delta >= 2 * pi)
        delta -= 2 * pi;
    return delta;
}

QFont labelFont(double visualScale)
{
    return cachedLabelFont(visualScale).font;
}

QString distanceText(const DistanceMeasurement &measurement)
{
    return QString::asprintf("%.1f px", measurement.distance());
}

QString angleText(const AngleMeasurement &measurement)
{
    return QString::asprintf("%.1f", measurement.degrees()) + QChar(0x00B0);
}

LabelPlacement distanceLabelPlacement(QPointF start, QPointF end, double vs)
{
    const double theta = std::atan2(end.y() - start.y(), end.x() - start.x());
    LabelPlacement placement;
    QPointF offset;
    if (theta > pi / 2 || theta < -pi / 2) {
        placement.angle = theta + pi;
        offset = QPointF(std::sin(theta), -std::cos(theta));
    } else {
        placement.angle = theta;
        offset = QPointF(-std::sin(theta), std::cos(theta));
    }
    placement.centre = (start + end) / 2 + offset * (14 * vs);
    return placement;
}

QRectF distanceLabelBackgroundRect(const DistanceMeasurement &measurement, double vs)
{
    return backgroundAround(QPointF(0, 0), textSize(distanceText(measurement), vs), vs);
}

Arc smallerAngleArc(QPointF first, QPointF vertex, QPointF second)
{
    const double a1 = std::atan2(first.y() - vertex.y(), first.x() - vertex.x());
    const double a2 = std::atan2(second.y() - vertex.y(), second.x() - vertex.x());
    if (normalizedAngleDelta(a1, a2) <= pi)
        return {a1, a2};
    return {a2, a1};
}

QPointF smallerAngleBisector(QPointF first, QPointF vertex, QPointF second)
{
    const QPointF u1 = normalizedVector(vertex, first);
    const QPointF u2 = normalizedVector(vertex, second);
    const QPointF s = u1 + u2;
    const double l = length(s);
    if (l > 0.0001)
        return s / l;
    return QPointF(-u1.y(), u1.x());
}

double angleArcRadius(QPointF first, QPointF vertex, QPointF second, double vs)
{
    const double shorter = std::min(length(first - vertex), length(second - vertex));
    return std::min(56 * vs, std::max(24 * vs, 0.25 * shorter));
}

QRectF angleLabelBackgroundRect(const AngleMeasurement &measurement, QPointF first, QPointF vertex, QPointF second,
                                double vs)
{
    const double radius = angleArcRadius(first, vertex, second, vs);
    const QPointF centre = vertex + smallerAngleBisector(first, vertex, second) * (radius + 16 * vs);
    return backgroundAround(centre, textSize(angleText(measurement), vs), vs);
}

QColor color(RulerColor rulerColor, bool dark)
{
    return RulerColors::color(rulerColor, dark);
}

void drawMeasurementLine(QPainter &painter, QPointF from, QPointF to, const QColor &color, double vs, double alpha,
                         bool dashed, double lineWidth)
{
    QPen pen(withAlpha(color, alpha), lineWidth * vs);
    pen.setCapStyle(Qt::FlatCap);
    if (dashed) {
        // Qt's dash lengths are in pen widths.
        const double width = lineWidth * vs;
        pen.setDashPattern({6 * vs / width, 4 * vs / width});
    }
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(from, to);
}

void drawMeasurementCaps(QPainter &painter, QPointF from, QPointF to, const QColor &color, double vs, double alpha,
                         double lineWidth)
{
    const QPointF d = to - from;
    const double len = length(d);
    if (!(len > 0))
        return;
    const QPointF n(-d.y() / len, d.x() / len);
    QPen pen(withAlpha(color, alpha), lineWidth * vs);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    for (const QPointF p : {from, to})
        painter.drawLine(p - n * (6 * vs), p + n * (6 * vs));
}

void drawMeasurementLabel(QPainter &painter, const DistanceMeasurement &measurement, const QColor &color,
                          QPointF start, QPointF end, double vs, double backgroundAlpha, double textAlpha)
{
    if (rulerSamePoint(start, end))
        return;
    const LabelPlacement placement = distanceLabelPlacement(start, end, vs);
    drawLabel(painter, distanceText(measurement), color, placement.centre, placement.angle, vs, backgroundAlpha,
              textAlpha);
}

void drawAngleArc(QPainter &painter, QPointF first, QPointF vertex, QPointF second, const QColor &color, double vs,
                  double alpha, double lineWidth)
{
    const Arc arc = smallerAngleArc(first, vertex, second);
    const double radius = angleArcRadius(first, vertex, second, vs);
    QPen pen(withAlpha(color, alpha), lineWidth * vs);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QRectF box(vertex.x() - radius, vertex.y() - radius, 2 * radius, 2 * radius);
    // Qt counts angles counter-clockwise with y up; ours grow clockwise on screen (y down).
    const double startDegrees = -arc.startAngle * 180.0 / pi;
    const double sweep = -normalizedAngleDelta(arc.startAngle, arc.endAngle) * 180.0 / pi;
    QPainterPath path;
    path.arcMoveTo(box, startDegrees);
    path.arcTo(box, startDegrees, sweep);
    const double reach = lineWidth * vs;
    fillInBands(painter, path.boundingRect().adjusted(-reach, -reach, reach, reach), [&] { painter.drawPath(path); });
}

void drawAngleLabel(QPainter &painter, const AngleMeasurement &measurement, const QColor &color, QPointF first,
                    QPointF vertex, QPointF second, double vs, double backgroundAlpha, double textAlpha)
{
    const double radius = angleArcRadius(first, vertex, second, vs);
    const QPointF centre = vertex + smallerAngleBisector(first, vertex, second) * (radius + 16 * vs);
    drawLabel(painter, angleText(measurement), color, centre, 0, vs, backgroundAlpha, textAlpha);
}

void drawSelectionHandles(QPainter &painter, const std::vector<QPointF> &points, const QColor &color)
{
    painter.setBrush(Qt::NoBrush);
    for (const QPointF p : points) {
        const QRectF circle(p.x() - 5, p.y() - 5, 10, 10);
        painter.setPen(QPen(withAlpha(labelTextColor(color), 0.95), 3.5));
        painter.drawEllipse(circle);
        painter.setPen(QPen(color, 1.5));
        painter.drawEllipse(circle);
    }
}

void drawDistanceMeasurement(QPainter &painter, const DistanceMeasurement &m, const RulerCanvasTransform &transform,
                             bool isSelected, bool dark)
{
    const QPointF s = transform.viewPoint(m.start);
    const QPointF e = transform.viewPoint(m.end);
    const double vs = visualScale(transform);
    const QColor c = color(m.color, dark);
    drawMeasurementLine(painter, s, e, c, vs, 1.0, false);
    drawMeasurementCaps(painter, s, e, c, vs, 1.0);
    drawMeasurementLabel(painter, m, c, s, e, vs, 0.9, 1.0);
    if (isSelected)
        drawSelectionHandles(painter, {s, e}, c);
}

void drawAngleMeasurement(QPainter &painter, const AngleMeasurement &m, const RulerCanvasTransform &transform,
                          double alpha, bool dashed, bool isSelected, bool dark)
{
    const QPointF f = transform.viewPoint(m.first);
    const QPointF v = transform.viewPoint(m.vertex);
    const QPointF g = transform.viewPoint(m.second);
    const double vs = visualScale(transform);
    const QColor c = color(m.color, dark);
    drawMeasurementLine(painter, v, f, c, vs, alpha, dashed);
    drawMeasurementLine(painter, v, g, c, vs, alpha, dashed);
    drawAngleArc(painter, f, v, g, c, vs, alpha * 0.9);
    drawAngleLabel(painter, m, c, f, v, g, vs, alpha * 0.9, alpha);
    if (isSelected)
        drawSelectionHandles(painter, {f, v, g}, c);
}

void drawAnnotation(QPainter &painter, const RulerAnnotation &annotation, const RulerCanvasTransform &transform,
                    bool isSelected, bool dark)
{
    if (const DistanceMeasurement *d = annotation.distance())
        drawDistanceMeasurement(painter, *d, transform, isSelected, dark);
    else
        drawAngleMeasurement(painter, *annotation.angle(), transform, 1.0, false, isSelected, dark);
}

void fillInBands(QPainter &painter, const QRectF &bounds, const std::function<void()> &fill)
{
    constexpr int bandRows = 8;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
    // Device pixels as the painter's untransformed coordinates count them: a widget's painter
    // reaches the window's pixels through a whole-pixel offset of its own, which the clips
    // below go through too.
    const QRect box = (painter.worldTransform() * QTransform::fromScale(ratio, ratio)).mapRect(bounds).toAlignedRect();
    // Bands of whole pixels in view coordinates too: ratios of 1 and 2 only.
    if (box.height() <= 2 * bandRows || !(ratio == 1 || ratio == 2)) {
        fill();
        return;
    }
    const QTransform world = painter.worldTransform();
    const int top = box.top() - (box.top() & 1);
    for (int y = top; y <= box.bottom(); y += bandRows) {
        painter.save();
        painter.resetTransform();
        painter.setClipRect(QRectF((box.left() - 2) / ratio, y / ratio, (box.width() + 4) / ratio, bandRows / ratio),
                            Qt::IntersectClip);
        painter.setWorldTransform(world);
        fill();
        painter.restore();
    }
}

QRectF annotationBounds(const RulerAnnotation &annotation, const RulerCanvasTransform &transform, bool isSelected)
{
    const double vs = visualScale(transform);
    // Caps reach 6 vs beside an end and strokes are 2 vs wide; handles are 10 points across
    // with a 3.5 point outline.
    const double reach = std::max(7 * vs, isSelected ? 6.75 : 0.0);
    auto around = [&](std::initializer_list<QPointF> points, double margin) {
        double left = std::numeric_limits<double>::infinity(), top = left, right = -left, bottom = -left;
        for (const QPointF p : points) {
            left = std::min(left, p.x());
            right = std::max(right, p.x());
            top = std::min(top, p.y());
            bottom = std::max(bottom, p.y());
        }
        return QRectF(left - margin, top - margin, right - left + 2 * margin, bottom - top + 2 * margin);
    };
    QRectF rect;
    if (const DistanceMeasurement *d = annotation.distance()) {
        const QPointF s = transform.viewPoint(d->start);
        const QPointF e = transform.viewPoint(d->end);
        rect = around({s, e}, reach);
        if (!rulerSamePoint(s, e)) {
            // The label turns with the line: its corners stay within half its diagonal.
            const LabelPlacement placement = distanceLabelPlacement(s, e, vs);
            const QRectF label = distanceLabelBackgroundRect(*d, vs);
            rect |= around({placement.centre}, std::hypot(label.width(), label.height()) / 2);
        }
    } else {
        const AngleMeasurement &a = *annotation.angle();
        const QPointF f = transform.viewPoint(a.first);
        const QPointF v = transform.viewPoint(a.vertex);
        const QPointF g = transform.viewPoint(a.second);
        rect = around({f, v, g}, reach);
        rect |= around({v}, angleArcRadius(f, v, g, vs) + vs);
        rect |= angleLabelBackgroundRect(a, f, v, g, vs);
    }
    if (!std::isfinite(rect.left()) || !std::isfinite(rect.top()) || !std::isfinite(rect.width())
        || !std::isfinite(rect.height()))
        return QRectF(-1e9, -1e9, 2e9, 2e9);
    // Antialiased edges, and glyphs that overhang their advance.
    const double margin = 2 + 2 * vs;
    return rect.adjusted(-margin, -margin, margin, margin);
}

} // namespace RulerDrawing
