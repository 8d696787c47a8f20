// svg_editor_run generate SIZE_MB FILE
// svg_editor_run preview|export|format|minify FILE
//
// The SVG editor's work as a whole process, for svg-editor-beside.sh to time beside the outside
// programs doing the same job on the same file: the preview's drawing (rsvg-convert draws and
// writes a PNG: "export" does that too), Format (xmllint --format) and Minify (svgo). The
// result goes to standard output.
#include "Modules/Graphics/SVGEditor/SVGOperations.h"
#include "Modules/Graphics/SVGEditor/SVGRenderer.h"
#include "SVGDrawing.h"

#include <QFile>

#include <cstdio>
#include <cstring>

namespace {

int fail(const char *message)
{
    std::fprintf(stderr, "svg_editor_run: %s\n", message);
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return fail("usage: svg_editor_run generate SIZE_MB FILE | preview|export|format|minify FILE");
    const char *mode = argv[1];
    if (std::strcmp(mode, "generate") == 0) {
        if (argc < 4)
            return fail("generate SIZE_MB FILE");
        QFile out(QString::fromLocal8Bit(argv[3]));
        if (!out.open(QIODevice::WriteOnly))
            return fail("cannot write the file");
        out.write(SVGDrawing::generate(qint64(std::atof(argv[2]) * 1024 * 1024)).toUtf8());
        return 0;
    }
    QFile in(QString::fromLocal8Bit(argv[2]));
    if (!in.open(QIODevice::ReadOnly))
        return fail("cannot read the file");
    const QString text = QString::fromUtf8(in.readAll());
    QByteArray result;
    if (std::strcmp(mode, "preview") == 0) {
        const SVGRenderer::Rendering rendering = SVGRenderer::renderPreview(text);
        if (!rendering.isValid())
            return fail("the drawing is invalid");
        result = QByteArray::number(rendering.image.width()) + ' ' + QByteArray::number(rendering.image.height());
    } else if (std::strcmp(mode, "export") == 0) {
        const std::optional<QByteArray> png = SVGRenderer::pngData(text);
        if (!png)
            return fail("the drawing is invalid");
        result = *png;
    } else if (std::strcmp(mode, "format") == 0) {
        const std::optional<QString> formatted = SVGOperations::format(text);
        if (!formatted)
            return fail("not well-formed");
        result = formatted->toUtf8();
    } else if (std::strcmp(mode, "minify") == 0) {
        result = SVGOperations::minify(text).toUtf8();
    } else {
        return fail("unknown mode");
    }
    std::fwrite(result.constData(), 1, size_t(result.size()), stdout);
    return 0;
}
