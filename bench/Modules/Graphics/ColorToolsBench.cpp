// What a colour change costs the inspector (its name and the web-safe, Tailwind and Material
// matches), and what the palettes screen costs to redraw 1,000 swatches in the Name notation:
// the model's texts alone, and the whole screen rebuilt and painted. The reference run reads
// and decodes the named-colour list for every swatch, as a list that is not kept would.
#include "Modules/Graphics/ColorPalettes/ColorPalettesView.h"
#include "Modules/Graphics/ColorTools/ColorDisplayMode.h"
#include "Modules/Graphics/ColorTools/ColorMatches.h"
#include "Modules/Graphics/ColorTools/NamedColorList.h"
#include "Platform/UserDefaults.h"
#include "support/OffscreenBenchMain.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QPixmap>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QStringList randomHexes(int count)
{
    QRandomGenerator random(42);
    QStringList hexes;
    for (int i = 0; i < count; ++i)
        hexes.append(QString::asprintf("#%06X", random.bounded(0x1000000)));
    return hexes;
}

void BM_InspectorLookupsPerColourChange(benchmark::State &state)
{
    const QStringList hexes = randomHexes(256);
    const NamedColorList &names = NamedColorList::shared();
    qsizetype i = 0;
    for (auto _ : state) {
        const ColorExtensions::RGB color = *ColorExtensions::rgbFromHex(hexes[i++ % hexes.size()]);
        benchmark::DoNotOptimize(names.nearestName(color));
        benchmark::DoNotOptimize(ColorMatches::closestWebSafeColor(color));
        benchmark::DoNotOptimize(ColorMatches::closestTailwindColor(color));
        benchmark::DoNotOptimize(ColorMatches::closestMaterialColor(color));
    }
    state.counters["names"] = double(names.entries().size());
}
BENCHMARK(BM_InspectorLookupsPerColourChange)->Unit(benchmark::kMicrosecond);

void BM_NameTextsOf1000Swatches(benchmark::State &state)
{
    const QStringList hexes = randomHexes(1000);
    for (auto _ : state)
        for (const QString &hex : hexes)
            benchmark::DoNotOptimize(ColorDisplayModes::format(ColorDisplayMode::name, hex));
}
BENCHMARK(BM_NameTextsOf1000Swatches)->Unit(benchmark::kMillisecond);

// The same texts with the list read and decoded for every swatch.
void BM_NameTextsOf1000SwatchesReadingTheListEachTime(benchmark::State &state)
{
    const QStringList hexes = randomHexes(1000);
    for (auto _ : state)
        for (const QString &hex : hexes) {
            QFile file(QStringLiteral(":/ColorTools/named_colors.json"));
            file.open(QIODevice::ReadOnly);
            const auto list = NamedColorList::fromJson(file.readAll());
            benchmark::DoNotOptimize(ColorDisplayModes::format(ColorDisplayMode::name, hex, *list));
        }
}
BENCHMARK(BM_NameTextsOf1000SwatchesReadingTheListEachTime)->Unit(benchmark::kMillisecond)->Iterations(2);

// The whole screen: a palette of 1,000 colours switched from HEX to another notation and
// painted; state.range(0) picks Name (1) or RGB (0) as the notation measured.
void BM_PalettesScreenRedraw1000Swatches(benchmark::State &state)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("defaults.json")));
    defaults.setBool(PaletteStorage::didSeedDefaultsKey, true);
    PaletteStorage storage(defaults);
    ColorPalette palette;
    palette.name = QStringLiteral("Thousand");
    for (const QString &hex : randomHexes(1000))
        palette.colors.append({hex, std::nullopt});
    storage.addPalette(palette);
    ColorPalettesView view(storage);
    view.resize(1400, 900);
    view.show();
    QApplication::processEvents();
    const ColorDisplayMode measured = state.range(0) ? ColorDisplayMode::name : ColorDisplayMode::rgb;
    for (auto _ : state) {
        state.PauseTiming();
        view.viewModel()->setDisplayMode(ColorDisplayMode::hex);
        QApplication::processEvents();
        state.ResumeTiming();
        view.viewModel()->setDisplayMode(measured);
        QApplication::processEvents();
        // What reaches the screen: the window painted through its backing store.
        view.repaint();
    }
    UserDefaults::standard().remove(ColorPalettesViewModel::displayModeKey);
}
BENCHMARK(BM_PalettesScreenRedraw1000Swatches)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench_support::runOffscreenBenchmarksInPrivateFolders(argc, argv);
}
