// The SVG editor's preview and Format in-process, beside the same work done the way rsvg-convert
// and xmllint --format do it with the same libraries, on one generated 1 MB drawing:
//   preview: our drawing for the preview (size made explicit, drawn by librsvg) and rsvg-convert's
//            steps (read, size, draw, write PNG) next to our PNG export doing those same steps;
//   format:  our Format (QString in and out) and xmllint --format's (read without blanks, write
//            indented).
#include "Modules/Graphics/SVGEditor/SVGOperations.h"
#include "Modules/Graphics/SVGEditor/SVGRenderer.h"
#include "SVGDrawing.h"

#include <benchmark/benchmark.h>

#include <cairo.h>
#include <librsvg/rsvg.h>
#include <libxml/parser.h>
#include <libxml/xmlsave.h>

namespace {

const QString &drawing()
{
    static const QString text = SVGDrawing::generate(1 << 20);
    return text;
}

cairo_status_t discard(void *, const unsigned char *, unsigned int)
{
    return CAIRO_STATUS_SUCCESS;
}

void BM_PreviewOurs(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(SVGRenderer::renderPreview(drawing()));
}
BENCHMARK(BM_PreviewOurs)->Unit(benchmark::kMillisecond);

void BM_ExportOurs(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(SVGRenderer::pngData(drawing()));
}
BENCHMARK(BM_ExportOurs)->Unit(benchmark::kMillisecond);

// rsvg-convert's work: read the bytes, take the size, draw on an image surface, write PNG.
void BM_PreviewRsvgConvertSteps(benchmark::State &state)
{
    const QByteArray bytes = drawing().toUtf8();
    for (auto _ : state) {
        GError *error = nullptr;
        RsvgHandle *handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8 *>(bytes.constData()),
                                                       gsize(bytes.size()), &error);
        double width = 0, height = 0;
        rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height);
        cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(width), int(height));
        cairo_t *cr = cairo_create(surface);
        const RsvgRectangle viewport {0, 0, width, height};
        rsvg_handle_render_document(handle, cr, &viewport, &error);
        cairo_surface_write_to_png_stream(surface, discard, nullptr);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        g_object_unref(handle);
    }
}
BENCHMARK(BM_PreviewRsvgConvertSteps)->Unit(benchmark::kMillisecond);

void BM_FormatOurs(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(SVGOperations::format(drawing()));
}
BENCHMARK(BM_FormatOurs)->Unit(benchmark::kMillisecond);

int appendTo(void *context, const char *data, int length)
{
    static_cast<QByteArray *>(context)->append(data, length);
    return length;
}

// xmllint --format: blanks dropped on reading, the tree written indented.
void BM_FormatXmllintSteps(benchmark::State &state)
{
    const QByteArray bytes = drawing().toUtf8();
    for (auto _ : state) {
        xmlDoc *doc = xmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, nullptr, XML_PARSE_NOBLANKS);
        QByteArray out;
        xmlSaveCtxt *save = xmlSaveToIO(appendTo, nullptr, &out, "UTF-8", XML_SAVE_FORMAT);
        xmlSaveDoc(save, doc);
        xmlSaveClose(save);
        xmlFreeDoc(doc);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_FormatXmllintSteps)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
