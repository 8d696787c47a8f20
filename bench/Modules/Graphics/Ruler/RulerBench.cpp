// In-process timings of the ruler: the edge map of a 24-megapixel photo on one thread, and one
// drag step of a measurement's end among 1,000 measurements as the user's drag runs it (the
// canvas's hit test and snap, the tool's edit with its JSON file write, and the repaint).
#include "Modules/Graphics/Ruler/RulerCanvasModel.h"
#include "Modules/Graphics/Ruler/RulerEdgeMap.h"
#include "Modules/Graphics/Ruler/RulerViewModel.h"
#include "Platform/UserDefaults.h"

#include <QGuiApplication>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>

namespace {

QImage photo(int width, int height)
{
    // Smooth shading with hard-edged shapes, like a screenshot or a photo of objects.
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor(30, 60, 120));
    gradient.setColorAt(1, QColor(230, 200, 150));
    painter.fillRect(image.rect(), gradient);
    QRandomGenerator random(42);
    for (int i = 0; i < 400; ++i) {
        painter.setBrush(QColor::fromRgb(random.generate() | 0xFF000000));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QRectF(random.bounded(width), random.bounded(height), 40 + random.bounded(400),
                                   40 + random.bounded(400)));
    }
    return image;
}

void BM_EdgeMap24Megapixels(benchmark::State &state)
{
    const QImage image = photo(6000, 4000);
    for (auto _ : state) {
        auto map = RulerEdgeMap::make(image);
        benchmark::DoNotOptimize(map);
    }
    state.SetItemsProcessed(state.iterations() * 24'000'000LL);
}
BENCHMARK(BM_EdgeMap24Megapixels)->Unit(benchmark::kMillisecond)->UseRealTime();

class Host final : public RulerHost
{
public:
    QList<QUrl> clipboardFileURLs() override { return {}; }
    QImage clipboardImage() override { return {}; }
    void copyImageToClipboard(const QImage &) override { }
    std::optional<QString> chooseExportFile(const QString &) override { return std::nullopt; }
    RulerExportRenderer::Appearance appearance() override { return {}; }
};

void BM_DragStepWith1000Annotations(benchmark::State &state)
{
    Host host;
    RulerViewModel model(QUuid::createUuid().toString(QUuid::WithoutBraces), UserDefaults::standard(), &host);
    model.persistImage(photo(1600, 1000), QStringLiteral("bench.png"), std::nullopt);
    QRandomGenerator random(7);
    model.startDistancePlacement();
    for (int i = 0; i < 1000; ++i) {
        if (i % 2 == 0) {
            model.startDistancePlacement();
            model.handleImageClick(QPointF(random.bounded(1600.0), random.bounded(1000.0)));
            model.handleImageClick(QPointF(random.bounded(1600.0), random.bounded(1000.0)));
        } else {
            model.startAnglePlacement();
            for (int k = 0; k < 3; ++k)
                model.handleImageClick(QPointF(random.bounded(1600.0), random.bounded(1000.0)));
        }
    }
    RulerCanvasModel canvas;
    canvas.setBounds(QRectF(0, 0, 1200, 800));
    canvas.setImage(model.image(), model.imageSize());
    canvas.setViewport(model.viewport());
    auto push = [&] {
        canvas.setAnnotations(model.annotations());
        canvas.setSelectedAnnotationID(model.selectedAnnotationID());
    };
    canvas.onAnnotationSelect = [&](std::optional<QUuid> id) { model.handleAnnotationSelect(id); push(); };
    canvas.onMeasurementEndpointDrag = [&](QUuid id, DistanceMeasurement::Endpoint e, QPointF p) {
        model.handleMeasurementEndpointDrag(id, e, p);
        push();
    };
    push();
    // Grab the end of the last distance, which is drawn on top.
    const DistanceMeasurement *held = nullptr;
    for (auto it = model.annotations().rbegin(); it != model.annotations().rend() && !held; ++it)
        held = it->distance();
    const QPointF grab = canvas.transform().viewPoint(held->end);
    canvas.mousePressed(grab, false);
    QImage target(1200, 800, QImage::Format_ARGB32_Premultiplied);
    double offset = 0;
    for (auto _ : state) {
        offset = offset > 20 ? 0 : offset + 1;
        canvas.mouseDragged(grab + QPointF(offset, offset / 2), false);
        QPainter painter(&target);
        canvas.paint(painter, RulerCanvasColors{});
    }
    canvas.mouseReleased(grab, false);
}
BENCHMARK(BM_DragStepWith1000Annotations)->Unit(benchmark::kMillisecond)->UseRealTime();

// The parts of that step: the file write, and the repaint.
RulerAnnotations manyAnnotations()
{
    QRandomGenerator random(7);
    RulerAnnotations list;
    for (int i = 0; i < 1000; ++i) {
        auto p = [&] { return QPointF(random.bounded(1600.0), random.bounded(1000.0)); };
        if (i % 2 == 0)
            list.push_back({DistanceMeasurement{QUuid::createUuid(), p(), p(), RulerColor::blue}});
        else
            list.push_back({AngleMeasurement{QUuid::createUuid(), p(), p(), p(), RulerColor::green}});
    }
    return list;
}

void BM_StoreAnnotations1000(benchmark::State &state)
{
    const RulerAnnotations list = manyAnnotations();
    const RulerStateStore store(QUuid::createUuid().toString(QUuid::WithoutBraces));
    for (auto _ : state)
        benchmark::DoNotOptimize(store.persistAnnotations(list));
}
BENCHMARK(BM_StoreAnnotations1000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EncodeAnnotations1000(benchmark::State &state)
{
    const RulerAnnotations list = manyAnnotations();
    for (auto _ : state)
        benchmark::DoNotOptimize(RulerStateStore::encodeAnnotations(list));
}
BENCHMARK(BM_EncodeAnnotations1000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Paint(benchmark::State &state)
{
    RulerCanvasModel canvas;
    canvas.setBounds(QRectF(0, 0, 1200, 800));
    canvas.setImage(photo(1600, 1000), QSizeF(1600, 1000));
    canvas.setViewport(RulerViewport::actualSize());
    RulerAnnotations list = manyAnnotations();
    list.resize(std::size_t(state.range(0)));
    canvas.setAnnotations(list);
    QImage target(1200, 800, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&target);
        canvas.paint(painter, RulerCanvasColors{});
    }
}
BENCHMARK(BM_Paint)->Arg(0)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", data.path().toUtf8());
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
