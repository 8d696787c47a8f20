#include "Modules/Graphics/SVGEditor/SVGRenderer.h"

#include "Modules/Graphics/SVGEditor/SVGOperations.h"

#include <QBuffer>
#include <QImageWriter>

#include <librsvg/rsvg.h>

#include <cmath>

namespace {

// PNGs and point sizes: one point is one pixel.
constexpr double kDotsPerInch = 72.0;

struct Handle
{
    RsvgHandle *handle = nullptr;
    ~Handle()
    {
        if (handle)
            g_object_unref(handle);
    }
};

// Parsed from memory with no base file: librsvg resolves no reference to another file then.
bool open(Handle &handle, const QByteArray &bytes)
{
    GInputStream *stream = g_memory_input_stream_new_from_data(bytes.constData(), bytes.size(), nullptr);
    GError *error = nullptr;
    handle.handle = rsvg_handle_new_from_stream_sync(stream, nullptr, RSVG_HANDLE_FLAGS_NONE, nullptr, &error);
    g_object_unref(stream);
    if (error)
        g_error_free(error);
    if (!handle.handle)
        return false;
    rsvg_handle_set_dpi(handle.handle, kDotsPerInch);
    return true;
}

// The size from width and height, else from the viewBox; nothing when neither gives one.
std::optional<QSizeF> intrinsicSize(RsvgHandle *handle)
{
    double width = 0;
    double height = 0;
    if (rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height))
        return QSizeF(width, height);
    gboolean hasWidth = false, hasHeight = false, hasViewBox = false;
    RsvgLength w, h;
    RsvgRectangle box;
    rsvg_handle_get_intrinsic_dimensions(handle, &hasWidth, &w, &hasHeight, &h, &hasViewBox, &box);
    if (hasViewBox)
        return QSizeF(box.width, box.height);
    return std::nullopt;
}

QImage draw(RsvgHandle *handle, const QSizeF &size, qreal scale)
{
    const double pixelWidth = std::ceil(size.width() * scale);
    const double pixelHeight = std::ceil(size.height() * scale);
    if (!(pixelWidth >= 1 && pixelHeight >= 1) || pixelWidth * pixelHeight > double(SVGRenderer::maximumPixels))
        return {};
    QImage image(int(pixelWidth), int(pixelHeight), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(Qt::transparent);
    // Cairo's ARGB32 is Qt's premultiplied ARGB32 in native byte order.
    cairo_surface_t *surface = cairo_image_surface_create_for_data(
        image.bits(), CAIRO_FORMAT_ARGB32, image.width(), image.height(), int(image.bytesPerLine()));
    cairo_t *cr = cairo_create(surface);
    const RsvgRectangle viewport {0, 0, size.width() * scale, size.height() * scale};
    GError *error = nullptr;
    const bool drawn = rsvg_handle_render_document(handle, cr, &viewport, &error);
    if (error)
        g_error_free(error);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    if (!drawn)
        return {};
    return image;
}

} // namespace

namespace SVGRenderer {

Rendering renderPreview(const QString &text, qreal devicePixelRatio)
{
    Handle handle;
    if (!open(handle, SVGOperations::ensureSizeInSVG(text).toUtf8()))
        return {};
    // A text whose size comes only from its children's width and height has none of its own.
    const std::optional<QSizeF> size = intrinsicSize(handle.handle).value_or(QSizeF(100, 100));
    if (!(size->width() > 0) || !(size->height() > 0))
        return {};
    Rendering rendering;
    rendering.image = draw(handle.handle, *size, devicePixelRatio > 0 ? devicePixelRatio : 1.0);
    if (rendering.image.isNull())
        return {};
    rendering.image.setDevicePixelRatio(devicePixelRatio > 0 ? devicePixelRatio : 1.0);
    rendering.size = *size;
    return rendering;
}

std::optional<QByteArray> pngData(const QString &text)
{
    Handle handle;
    if (!open(handle, text.toUtf8()))
        return std::nullopt;
    const std::optional<QSizeF> size = intrinsicSize(handle.handle);
    if (!size || !(size->width() > 0) || !(size->height() > 0))
        return std::nullopt;
    QImage image = draw(handle.handle, *size, 1.0);
    if (image.isNull())
        return std::nullopt;
    const int dotsPerMeter = int(std::lround(kDotsPerInch / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image))
        return std::nullopt;
    return bytes;
}

} // namespace SVGRenderer
