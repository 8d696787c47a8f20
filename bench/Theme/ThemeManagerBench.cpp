// What the theme manager costs before the first window (only files that can hold the saved
// theme names are read) against reading every theme file, as the Settings window's lists do.
#include "Platform/UserDefaults.h"
#include "Theme/AppAppearance.h"
#include "Theme/ThemeManager.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

struct Fixture
{
    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    AppAppearance appearance;

    explicit Fixture(int userThemes)
    {
        appearance.connectToDesktop(QDBusConnection(QStringLiteral("no-bus")));
        defaults = std::make_unique<UserDefaults>(dir.path() + QStringLiteral("/defaults.json"));
        QFile source(QStringLiteral(":/Themes/BrindlexDusk.json"));
        source.open(QIODevice::ReadOnly);
        const QByteArray theme = source.readAll();
        for (int i = 0; i < userThemes; ++i) {
            QFile file(dir.path() + QStringLiteral("/theme%1.json").arg(i));
            file.open(QIODevice::WriteOnly);
            file.write(QByteArray(theme).replace(QByteArray("Brindlex Dusk"), QByteArray("User Theme " + QByteArray::number(i))));
        }
    }

    ThemeManager::Options options()
    {
        ThemeManager::Options o;
        o.resourceFolder = QStringLiteral(":/Themes");
        o.userFolder = dir.path();
        o.print = [](const QString &) {};
        o.appearance = &appearance;
        return o;
    }
};

void BM_ThemeManagerCreation(benchmark::State &state)
{
    Fixture fixture(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ThemeManager manager(*fixture.defaults, fixture.options());
        manager.initializeTheme();
        benchmark::DoNotOptimize(manager.theme().name);
    }
}
BENCHMARK(BM_ThemeManagerCreation)->Arg(0)->Arg(20)->Unit(benchmark::kMicrosecond);

void BM_ThemeManagerCreationWithSavedUserTheme(benchmark::State &state)
{
    Fixture fixture(static_cast<int>(state.range(0)));
    fixture.defaults->setString(QStringLiteral("darkThemeName"), QStringLiteral("User Theme 3"));
    for (auto _ : state) {
        ThemeManager manager(*fixture.defaults, fixture.options());
        manager.initializeTheme();
        benchmark::DoNotOptimize(manager.darkTheme().name);
    }
}
BENCHMARK(BM_ThemeManagerCreationWithSavedUserTheme)->Arg(20)->Unit(benchmark::kMicrosecond);

void BM_ThemeManagerFullDiscovery(benchmark::State &state)
{
    Fixture fixture(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ThemeManager manager(*fixture.defaults, fixture.options());
        benchmark::DoNotOptimize(manager.lightThemes());
    }
}
BENCHMARK(BM_ThemeManagerFullDiscovery)->Arg(0)->Arg(20)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
