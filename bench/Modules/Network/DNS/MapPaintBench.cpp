// Painting the world map at 1600 x 800 with 100 markers (land picture cached per size, as on
// screen after the first frame).
#include "Components/WorldMap/RobinsonWorldMapView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

namespace {

void BM_WorldMapPaint100Markers(benchmark::State &state)
{
    RobinsonWorldMapView view;
    view.resize(1600, 800);
    QList<WorldMapMarker> markers;
    const char *symbols[] = { "checkmark", "minus", "xmark", "ellipsis", "stop.fill" };
    for (int i = 0; i < 100; ++i)
        markers.append(WorldMapMarker { QString::number(i), double(-60 + (i * 37) % 130), double(-180 + (i * 71) % 360),
                                        QColor::fromHsv((i * 29) % 360, 200, 200), symbols[i % 5],
                                        QString::number(i) });
    view.setMarkers(markers);
    view.setSelectedID(QStringLiteral("42"));
    QImage target(1600, 800, QImage::Format_ARGB32_Premultiplied);
    view.render(&target); // the first frame draws the land picture
    for (auto _ : state) {
        view.render(&target);
        benchmark::DoNotOptimize(target.bits());
    }
}
BENCHMARK(BM_WorldMapPaint100Markers)->Unit(benchmark::kMillisecond);

void BM_WorldMapFirstPaintAtNewSize(benchmark::State &state)
{
    RobinsonWorldMapView view;
    QImage target(1600, 800, QImage::Format_ARGB32_Premultiplied);
    int width = 1500;
    for (auto _ : state) {
        width = width == 1500 ? 1600 : 1500;
        view.resize(width, 800);
        view.render(&target);
        benchmark::DoNotOptimize(target.bits());
    }
}
BENCHMARK(BM_WorldMapFirstPaintAtNewSize)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
