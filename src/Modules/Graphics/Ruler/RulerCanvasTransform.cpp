#include "Modules/Graphics/Ruler/RulerCanvasTransform.h"

#include "Extensions/JSONValueWriter.h"

#include <QJsonObject>

#include <algorithm>
#include <cmath>

double RulerViewport::clampedScale(double scale)
{
    if (std::isnan(scale))
        return minimumScale;
    return std::min(std::max(scale, minimumScale), maximumScale);
}

void RulerViewport::updateLastFitScale(double scale)
{
    lastFitScale = clampedScale(scale);
}

void RulerViewport::setScale(double scale)
{
    explicitScale = clampedScale(scale);
    pan = QSizeF(0, 0);
}

void RulerViewport::zoomBy(double factor)
{
    explicitScale = clampedScale(explicitScale.value_or(lastFitScale) * factor);
}

void RulerViewport::resetToActualSize()
{
    explicitScale = 1.0;
    pan = QSizeF(0, 0);
}

bool RulerViewport::operator==(const RulerViewport &other) const
{
    return explicitScale == other.explicitScale && lastFitScale == other.lastFitScale
           && pan.width() == other.pan.width() && pan.height() == other.pan.height();
}

namespace {

bool fitConditions(const QSizeF &image, const QRectF &bounds)
{
    return image.width() > 0 && image.height() > 0 && bounds.width() > 0 && bounds.height() > 0;
}

} // namespace

double RulerCanvasTransform::fitScale() const
{
    if (!fitConditions(imageSize, viewBounds))
        return 1;
    return std::min(viewBounds.width() / imageSize.width(), viewBounds.height() / imageSize.height());
}

double RulerCanvasTransform::scale() const
{
    return viewport.explicitScale ? *viewport.explicitScale : fitScale();
}

QRectF RulerCanvasTransform::imageRect() const
{
    const double s = scale();
    const double w = imageSize.width() * s;
    const double h = imageSize.height() * s;
    return QRectF(viewport.pan.width() + (viewBounds.width() - w) * 0.5,
                  viewport.pan.height() + (viewBounds.height() - h) * 0.5, w, h);
}

QPointF RulerCanvasTransform::viewPoint(QPointF p) const
{
    const double s = scale();
    const QRectF rect = imageRect();
    return QPointF(rect.x() + s * p.x(), rect.y() + s * p.y());
}

std::optional<QPointF> RulerCanvasTransform::imagePoint(QPointF v) const
{
    const double s = scale();
    if (!(s > 0))
        return std::nullopt;
    const QRectF rect = imageRect();
    return QPointF((v.x() - rect.x()) / s, (v.y() - rect.y()) / s);
}

bool RulerCanvasTransform::containsImagePoint(QPointF p) const
{
    return p.x() >= 0 && p.y() >= 0 && p.x() <= imageSize.width() && p.y() <= imageSize.height();
}

namespace RulerJSON {

bool appendViewport(const RulerViewport &viewport, QString &out)
{
    if (viewport.explicitScale && !std::isfinite(*viewport.explicitScale))
        return false;
    if (!std::isfinite(viewport.lastFitScale))
        return false;
    out.append(u'{');
    if (viewport.explicitScale) {
        out.append(u"\"explicitScale\":");
        JSONValueWriter::appendNumber(*viewport.explicitScale, out);
        out.append(u',');
    }
    out.append(u"\"lastFitScale\":");
    JSONValueWriter::appendNumber(viewport.lastFitScale, out);
    out.append(u",\"pan\":");
    if (!appendPoint(QPointF(viewport.pan.width(), viewport.pan.height()), out))
        return false;
    out.append(u'}');
    return true;
}

std::variant<RulerViewport, RulerDecodeError> readViewport(const QJsonValue &value)
{
    if (!value.isObject())
        return RulerDecodeError{wrongFormat};
    const QJsonObject object = value.toObject();
    RulerViewport viewport;
    const QJsonValue scale = object.value(QLatin1String("explicitScale"));
    if (!scale.isUndefined() && !scale.isNull()) {
        if (!scale.isDouble())
            return RulerDecodeError{wrongFormat};
        viewport.explicitScale = scale.toDouble();
    }
    const QJsonValue fit = object.value(QLatin1String("lastFitScale"));
    if (fit.isUndefined())
        return RulerDecodeError{missingValue};
    if (!fit.isDouble())
        return RulerDecodeError{wrongFormat};
    viewport.lastFitScale = fit.toDouble();
    const QJsonValue pan = object.value(QLatin1String("pan"));
    if (pan.isUndefined())
        return RulerDecodeError{missingValue};
    const auto panPoint = readPoint(pan);
    if (!panPoint)
        return RulerDecodeError{wrongFormat};
    viewport.pan = QSizeF(panPoint->x(), panPoint->y());
    return viewport;
}

} // namespace RulerJSON
