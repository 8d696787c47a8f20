#pragma once

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <QString>

#include <optional>

// SVG text drawn with librsvg. Always from bytes alone, with no base file: references to other
// files (an <image href="file:…">, an xi:include) can never be resolved, so a text from a link
// cannot read the user's files. Sizes are in points at 72 dots per inch. Any thread.
namespace SVGRenderer {

struct Rendering
{
    // The drawing's size in points; empty when the text cannot be drawn.
    QSizeF size;
    QImage image;
    [[nodiscard]] bool isValid() const { return !image.isNull(); }
};

// The preview: the text with its size made explicit (SVGOperations::ensureSizeInSVG), drawn at
// its own size times DEVICE_PIXEL_RATIO. Invalid when the renderer refuses the text or its size
// is not positive.
[[nodiscard]] Rendering renderPreview(const QString &text, qreal devicePixelRatio = 1.0);

// The export: the text as it is, at its intrinsic size (its width and height, else its viewBox),
// on a transparent background, as PNG bytes marked 72 dpi; nothing when it cannot be drawn.
[[nodiscard]] std::optional<QByteArray> pngData(const QString &text);

// Above this many pixels a drawing is refused rather than allocated.
inline constexpr qint64 maximumPixels = qint64(8192) * 8192;

} // namespace SVGRenderer
