#include "Modules/Graphics/SVGEditor/SVGRenderer.h"

#include "Modules/Graphics/SVGEditor/SVGOperations.h"

#include <QBuffer>
#include <QImageWriter>
#include <QLibrary>
#include <QLoggingCategory>

#include <librsvg/rsvg.h>

#include <cmath>
#include <type_traits>

namespace {

Q_LOGGING_CATEGORY(lcSvgRenderer, "brindlex.svg.renderer")

// PNGs and point sizes: one point is one pixel.
constexpr double kDotsPerInch = 72.0;

// librsvg and what it draws with (GIO, GObject, cairo), loaded on the first drawing rather than
// with the library: they bring a dozen libraries of their own that every process would
// otherwise load and relocate at start, drawing or not.
struct Rsvg
{
    decltype(&g_memory_input_stream_new_from_data) memoryInputStream = nullptr;
    decltype(&g_object_unref) unref = nullptr;
    decltype(&g_error_free) freeError = nullptr;
    decltype(&rsvg_handle_new_from_stream_sync) newFromStream = nullptr;
    decltype(&rsvg_handle_set_dpi) setDpi = nullptr;
    decltype(&rsvg_handle_get_intrinsic_size_in_pixels) intrinsicSizeInPixels = nullptr;
    decltype(&rsvg_handle_get_intrinsic_dimensions) intrinsicDimensions = nullptr;
    decltype(&rsvg_handle_render_document) renderDocument = nullptr;
    decltype(&cairo_image_surface_create_for_data) surfaceForData = nullptr;
    decltype(&cairo_create) createContext = nullptr;
    decltype(&cairo_destroy) destroyContext = nullptr;
    decltype(&cairo_surface_destroy) destroySurface = nullptr;

    [[nodiscard]] bool loaded() const { return destroySurface != nullptr; }
};

// The functions, or nothing when librsvg cannot be loaded (every drawing is then refused).
const Rsvg *rsvg()
{
    static const Rsvg *const functions = []() -> const Rsvg * {
        // Kept for the life of the process, as a linked library would be.
        static QLibrary library(QStringLiteral("rsvg-2"), 2);
        static Rsvg loaded;
        if (!library.load()) {
            qCWarning(lcSvgRenderer) << "librsvg could not be loaded:" << library.errorString();
            return nullptr;
        }
        bool complete = true;
        const auto resolve = [&](auto &function, const char *name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(library.resolve(name));
            if (!function) {
                qCWarning(lcSvgRenderer) << "librsvg lacks" << name;
                complete = false;
            }
        };
        resolve(loaded.memoryInputStream, "g_memory_input_stream_new_from_data");
        resolve(loaded.unref, "g_object_unref");
        resolve(loaded.freeError, "g_error_free");
        resolve(loaded.newFromStream, "rsvg_handle_new_from_stream_sync");
        resolve(loaded.setDpi, "rsvg_handle_set_dpi");
        resolve(loaded.intrinsicSizeInPixels, "rsvg_handle_get_intrinsic_size_in_pixels");
        resolve(loaded.intrinsicDimensions, "rsvg_handle_get_intrinsic_dimensions");
        resolve(loaded.renderDocument, "rsvg_handle_render_document");
        resolve(loaded.surfaceForData, "cairo_image_surface_create_for_data");
        resolve(loaded.createContext, "cairo_create");
        resolve(loaded.destroyContext, "cairo_destroy");
        resolve(loaded.destroySurface, "cairo_surface_destroy");
        return complete ? &loaded : nullptr;
    }();
    return functions;
}

struct Handle
{
    RsvgHandle *handle = nullptr;
    ~Handle()
    {
        if (handle)
            rsvg()->unref(handle);
    }
};

// Parsed from memory with no base file: librsvg resolves no reference to another file then.
bool open(Handle &handle, const QByteArray &bytes)
{
    const Rsvg *const functions = rsvg();
    if (!functions)
        return false;
    GInputStream *stream = functions->memoryInputStream(bytes.constData(), bytes.size(), nullptr);
    GError *error = nullptr;
    handle.handle = functions->newFromStream(stream, nullptr, RSVG_HANDLE_FLAGS_NONE, nullptr, &error);
    functions->unref(stream);
    if (error)
        functions->freeError(error);
    if (!handle.handle)
        return false;
    functions->setDpi(handle.handle, kDotsPerInch);
    return true;
}

// The size from width and height, else from the viewBox; nothing when neither gives one.
std::optional<QSizeF> intrinsicSize(RsvgHandle *handle)
{
    double width = 0;
    double height = 0;
    if (rsvg()->intrinsicSizeInPixels(handle, &width, &height))
        return QSizeF(width, height);
    gboolean hasWidth = false, hasHeight = false, hasViewBox = false;
    RsvgLength w, h;
    RsvgRectangle box;
    rsvg()->intrinsicDimensions(handle, &hasWidth, &w, &hasHeight, &h, &hasViewBox, &box);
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
    const Rsvg *const functions = rsvg();
    cairo_surface_t *surface = functions->surfaceForData(
        image.bits(), CAIRO_FORMAT_ARGB32, image.width(), image.height(), int(image.bytesPerLine()));
    cairo_t *cr = functions->createContext(surface);
    const RsvgRectangle viewport {0, 0, size.width() * scale, size.height() * scale};
    GError *error = nullptr;
    const bool drawn = functions->renderDocument(handle, cr, &viewport, &error);
    if (error)
        functions->freeError(error);
    functions->destroyContext(cr);
    functions->destroySurface(surface);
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
