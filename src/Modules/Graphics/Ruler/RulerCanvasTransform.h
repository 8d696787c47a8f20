#pragma once

#include "Modules/Graphics/Ruler/RulerAnnotation.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <variant>

// The zoom and pan of one ruler window: fitted to the canvas, or at the user's explicit zoom,
// plus an offset from the centred position in view points. Its own operations keep scales
// between 0.05 and 32; a stored viewport is used as read.
struct RulerViewport
{
    static constexpr double minimumScale = 0.05;
    static constexpr double maximumScale = 32;

    std::optional<double> explicitScale;
    double lastFitScale = 1;
    QSizeF pan{0, 0};

    // The viewport a window starts with: actual size, no pan.
    [[nodiscard]] static RulerViewport actualSize() { return RulerViewport{1.0, 1.0, QSizeF(0, 0)}; }
    [[nodiscard]] static double clampedScale(double scale);

    void updateLastFitScale(double scale);
    void setScale(double scale);
    void zoomBy(double factor);
    void resetToActualSize();

    bool operator==(const RulerViewport &other) const;
};

// The mapping between image coordinates and the canvas's view coordinates (points, y downward)
// for one image size, canvas rectangle and viewport. Made on demand.
struct RulerCanvasTransform
{
    QSizeF imageSize;
    QRectF viewBounds;
    RulerViewport viewport;

    [[nodiscard]] double fitScale() const;
    [[nodiscard]] double scale() const;
    [[nodiscard]] QRectF imageRect() const;
    [[nodiscard]] QPointF viewPoint(QPointF imagePoint) const;
    // Nothing when the scale is not positive.
    [[nodiscard]] std::optional<QPointF> imagePoint(QPointF viewPoint) const;
    [[nodiscard]] bool containsImagePoint(QPointF point) const;
};

namespace RulerJSON {

// {"explicitScale":1.5,"lastFitScale":0.42,"pan":[-20,10]}; false when a value is not finite.
[[nodiscard]] bool appendViewport(const RulerViewport &viewport, QString &out);
[[nodiscard]] std::variant<RulerViewport, RulerDecodeError> readViewport(const QJsonValue &value);

} // namespace RulerJSON
