// The hasher on a large file and the data generator on a thousand records. The file is
// $BRINDLEX_BENCH_INPUT (beside.py sets it), else gen-data text of $BRINDLEX_BENCH_SIZE_MB
// (default 256).
#include "Modules/Generators/DataGenerator/DataGeneration.h"
#include "Modules/Generators/DataGenerator/FakeDataGenerator.h"
#include "Modules/Generators/Hasher/HasherTypes.h"
#include "RecordFields.h"

#include "support/BenchInput.h"

#include <QCoreApplication>
#include <QFile>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>
#include <span>
#include <string>

using HasherService::Algorithm;

namespace {

QString hashInput()
{
    const QString size = qEnvironmentVariable("BRINDLEX_BENCH_SIZE_MB", QStringLiteral("256"));
    return bench_support::inputFile(QStringLiteral("text"), size, QStringLiteral("txt"));
}

// Resident memory now and at its peak since the last reset, in bytes.
qint64 statusValue(const char *name)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(name) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::stoll(line.substr(prefix.size())) * 1024;
    return 0;
}

void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

void runFile(benchmark::State &state, std::span<const Algorithm> algorithms)
{
    const QString path = hashInput();
    if (path.isEmpty()) {
        state.SkipWithError("no input file");
        return;
    }
    qint64 bytes = 0;
    qint64 growth = 0;
    for (auto _ : state) {
        resetPeak();
        const qint64 before = statusValue("VmRSS");
        auto outcome = HasherService::hashFile(path, algorithms);
        growth = std::max(growth, statusValue("VmHWM") - before);
        if (!outcome.succeeded()) {
            state.SkipWithError(outcome.error.toStdString().c_str());
            return;
        }
        bytes += outcome.size;
        benchmark::DoNotOptimize(outcome.results);
    }
    state.SetBytesProcessed(bytes);
    state.counters["peak_rss_growth_MB"] = double(growth) / (1024.0 * 1024.0);
}

void BM_HashFileMD5(benchmark::State &state)
{
    const Algorithm a[] = {Algorithm::md5};
    runFile(state, a);
}
void BM_HashFileSHA1(benchmark::State &state)
{
    const Algorithm a[] = {Algorithm::sha1};
    runFile(state, a);
}
void BM_HashFileSHA256(benchmark::State &state)
{
    const Algorithm a[] = {Algorithm::sha256};
    runFile(state, a);
}
void BM_HashFileSHA512(benchmark::State &state)
{
    const Algorithm a[] = {Algorithm::sha512};
    runFile(state, a);
}
void BM_HashFileCRC32(benchmark::State &state)
{
    const Algorithm a[] = {Algorithm::crc32};
    runFile(state, a);
}
void BM_HashFileAllFive(benchmark::State &state)
{
    runFile(state, HasherService::allAlgorithms);
}

// How long a cancelled run of all five digests takes to return once the flag is set, 200 ms
// into the file.
void BM_HashFileCancel(benchmark::State &state)
{
    const QString path = hashInput();
    if (path.isEmpty()) {
        state.SkipWithError("no input file");
        return;
    }
    double worst = 0;
    for (auto _ : state) {
        std::atomic<bool> cancel{false};
        HasherService::FileHashOptions options;
        options.cancel = &cancel;
        std::chrono::steady_clock::time_point returned;
        std::thread run([&] {
            benchmark::DoNotOptimize(HasherService::hashFile(path, HasherService::allAlgorithms, options));
            returned = std::chrono::steady_clock::now();
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const auto asked = std::chrono::steady_clock::now();
        cancel = true;
        run.join();
        const double latency = std::chrono::duration<double, std::milli>(returned - asked).count();
        worst = std::max(worst, latency);
        state.SetIterationTime(latency / 1000.0);
    }
    state.counters["worst_cancel_ms"] = worst;
}

// The same eight kinds of value the Python side makes: UUID, full name, e-mail, Boolean, URL,
// number, date, full address.
void BM_Generate1000Records8Types(benchmark::State &state)
{
    const QList<Field> fields = bench_support::eightKindsOfField();
    const bool csv = state.range(0) == 1;
    for (auto _ : state) {
        // A generator per run, as the screen makes one per press of Generate.
        FakeDataGenerator generator;
        const auto rows = DataGeneration::generateRows(fields, 1000, generator);
        QString text = csv ? DataGeneration::renderCSV(fields, rows) : DataGeneration::renderJSON(rows);
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}

} // namespace

BENCHMARK(BM_HashFileMD5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HashFileSHA1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HashFileSHA256)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HashFileSHA512)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HashFileCRC32)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HashFileAllFive)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HashFileCancel)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_Generate1000Records8Types)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
