#pragma once

#include "Modules/Graphics/Ruler/RulerCanvasTransform.h"

#include <QColor>
#include <QImage>
#include <QSizeF>

// The image with its measurements for export: the whole image at its own size, or what the
// canvas frames at its size and zoom. Measurements are drawn finished: unselected, solid, at
// full opacity; nothing else of the canvas appears. Main thread.
namespace RulerExportRenderer {

struct Appearance
{
    QColor textBackground = Qt::white;
    bool dark = false;
};

// IMAGESIZE is the image's size in image units (points).
[[nodiscard]] QImage render(const QImage &image, QSizeF imageSize, const RulerAnnotations &annotations,
                            QSizeF boundsSize, const RulerViewport &viewport, const Appearance &appearance);
[[nodiscard]] QImage renderWholeImage(const QImage &image, QSizeF imageSize, const RulerAnnotations &annotations,
                                      const Appearance &appearance);
[[nodiscard]] QImage renderVisibleArea(const QImage &image, QSizeF imageSize, const RulerAnnotations &annotations,
                                       QSizeF boundsSize, const RulerViewport &viewport, const Appearance &appearance);

} // namespace RulerExportRenderer
