#include "Modules/Graphics/Ruler/RulerExportRenderer.h"

#include "Modules/Graphics/Ruler/RulerDrawing.h"

#include <QPainter>

#include <cmath>

namespace RulerExportRenderer {

namespace {

// An export larger than this on a side is refused rather than allocated.
constexpr double maximumSide = 32768;

} // namespace

QImage render(const QImage &image, QSizeF imageSize, const RulerAnnotations &annotations, QSizeF boundsSize,
              const RulerViewport &viewport, const Appearance &appearance)
{
    if (!(imageSize.width() > 0) || !(imageSize.height() > 0) || !(boundsSize.width() > 0)
        || !(boundsSize.height() > 0) || image.isNull())
        return {};
    if (boundsSize.width() > maximumSide || boundsSize.height() > maximumSide)
        return {};
    const RulerCanvasTransform transform{imageSize, QRectF(QPointF(0, 0), boundsSize), viewport};
    QImage out(QSize(int(std::ceil(boundsSize.width())), int(std::ceil(boundsSize.height()))),
               QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return {};
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF whole(QPointF(0, 0), boundsSize);
    painter.fillRect(whole, appearance.textBackground);
    painter.setClipRect(whole);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(transform.imageRect(), image);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    for (const RulerAnnotation &annotation : annotations)
        RulerDrawing::drawAnnotation(painter, annotation, transform, false, appearance.dark);
    painter.end();
    return out;
}

QImage renderWholeImage(const QImage &image, QSizeF imageSize, const RulerAnnotations &annotations,
                        const Appearance &appearance)
{
    return render(image, imageSize, annotations, imageSize, RulerViewport::actualSize(), appearance);
}

QImage renderVisibleArea(const QImage &image, QSizeF imageSize, const RulerAnnotations &annotations, QSizeF boundsSize,
                         const RulerViewport &viewport, const Appearance &appearance)
{
    if (!(boundsSize.width() > 0) || !(boundsSize.height() > 0))
        return {};
    return render(image, imageSize, annotations, boundsSize, viewport, appearance);
}

} // namespace RulerExportRenderer
