// The ruler's edge map of an image file as one whole process, for ruler-edge-beside.sh: reads
// the image, builds the map and writes the strengths as a greyscale PNG to standard output, as
// ImageMagick's convolution beside it reads and writes its image.
#include "Modules/Graphics/Ruler/RulerEdgeMap.h"
#include "Platform/ImageFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QImageWriter>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: ruler_edge_run IMAGE\n");
        return 2;
    }
    const QImage image = ImageFiles::read(QString::fromLocal8Bit(argv[1]));
    const auto map = RulerEdgeMap::make(image);
    if (!map)
        return 1;
    QImage out(map->width(), map->height(), QImage::Format_Grayscale8);
    for (int y = 0; y < map->height(); ++y)
        std::memcpy(out.scanLine(y), map->strengths().data() + std::size_t(y) * map->width(), std::size_t(map->width()));
    QFile stdoutFile;
    if (!stdoutFile.open(stdout, QIODevice::WriteOnly))
        return 1;
    QImageWriter writer(&stdoutFile, "png");
    // A map is a working file: fast deflate rather than the smallest file.
    writer.setCompression(1);
    return writer.write(out) ? 0 : 1;
}
