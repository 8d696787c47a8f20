// markdown_render_run FILE
//
// The Markdown preview's rendering as a whole process, to time beside `cmark-gfm -e table
// -e strikethrough -e autolink -e tasklist FILE`: read the file as the editor does (UTF-8 into
// UTF-16 text), leave out the front matter, render the body with our heading anchors and write
// the HTML as UTF-8.
#include "Components/MarkdownRendering/MarkdownRenderer.h"
#include "Modules/Text/MarkdownEditor/MarkdownFrontmatter.h"

#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: markdown_render_run FILE\n");
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 2;
    }
    const QString text = QString::fromUtf8(file.readAll());
    QElapsedTimer work;
    work.start();
    const QString html = MarkdownRenderer::renderBody(MarkdownFrontmatter::body(text));
    const QByteArray bytes = html.toUtf8();
    std::fprintf(stderr, "work %lld ms\n", static_cast<long long>(work.elapsed()));
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
    return 0;
}
