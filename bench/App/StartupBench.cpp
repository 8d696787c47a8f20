// Time from process start to the first main window on screen: brindlex beside a bare Qt Widgets
// window, alternately, in the same run. Each process starts from the same warm state (a second
// launch: its folders exist, its window comes back).
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

qint64 monotonicNow()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<qint64>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

QProcessEnvironment probeEnvironment(const QString &root)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME",
                             "XDG_RUNTIME_DIR"}) {
        const QString path = root + QLatin1Char('/') + QString::fromLatin1(name);
        QDir().mkpath(path);
        QFile::setPermissions(
            path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        environment.insert(QString::fromLatin1(name), path);
    }
    if (!environment.contains(QStringLiteral("DISPLAY"))
        && !environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

// Milliseconds from starting PROGRAM to its first painted window; negative on failure.
double startupMs(const QString &program, const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    const qint64 started = monotonicNow();
    process.start(program, {});
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    bool ok = false;
    const qint64 shown = process.readAllStandardOutput().trimmed().toLongLong(&ok);
    return ok ? static_cast<double>(shown - started) / 1e6 : -1;
}

const QString kBare = QStringLiteral(BRINDLEX_BENCH_DIR "/bare_window_probe");
const QString kBrindlex = QStringLiteral(BRINDLEX_BENCH_DIR "/brindlex_startup_probe");

void BM_StartupBesideBareWindow(benchmark::State &state)
{
    QTemporaryDir root;
    const QProcessEnvironment environment = probeEnvironment(root.path());
    // Warm both up: the first brindlex launch creates its store and folders.
    startupMs(kBare, environment);
    startupMs(kBrindlex, environment);
    double bareTotal = 0;
    double brindlexTotal = 0;
    int runs = 0;
    for (auto _ : state) {
        const double bare = startupMs(kBare, environment);
        const double brindlex = startupMs(kBrindlex, environment);
        if (bare < 0 || brindlex < 0) {
            state.SkipWithError("a probe did not report its first window");
            return;
        }
        bareTotal += bare;
        brindlexTotal += brindlex;
        ++runs;
        state.SetIterationTime((bare + brindlex) / 1000.0);
    }
    if (runs == 0)
        return;
    state.counters["bare_ms"] = bareTotal / runs;
    state.counters["brindlex_ms"] = brindlexTotal / runs;
    state.counters["ratio"] = brindlexTotal / bareTotal;
}
BENCHMARK(BM_StartupBesideBareWindow)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
