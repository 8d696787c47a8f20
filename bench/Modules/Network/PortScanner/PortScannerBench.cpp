// The nmap output reader and parser on recorded -v output (a real loopback scan repeated to
// 50 MB), fed in the 4 KB pieces a terminal read gives.
#include "Modules/Network/PortScanner/NmapOutputParser.h"

#include <benchmark/benchmark.h>

#include <QFile>

namespace {

QByteArray recordedOutput(qsizetype size)
{
    QFile file(QStringLiteral(BRINDLEX_BENCH_DIR "/nmap-verbose-sample.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray sample = file.readAll();
    QByteArray out;
    out.reserve(size + sample.size());
    while (out.size() < size)
        out += sample;
    return out;
}

void BM_ReadAndParseVerboseOutput(benchmark::State &state)
{
    const QByteArray output = recordedOutput(qsizetype(state.range(0)) << 20);
    if (output.isEmpty()) {
        state.SkipWithError("no recorded sample");
        return;
    }
    for (auto _ : state) {
        NmapOutputReader reader;
        NmapOutputParser parser;
        qsizetype reports = 0;
        for (qsizetype at = 0; at < output.size(); at += 4096) {
            const QString lines = reader.feed(QByteArrayView(output).sliced(at, std::min<qsizetype>(4096, output.size() - at)));
            if (!lines.isEmpty() && parser.parse(lines))
                ++reports;
        }
        benchmark::DoNotOptimize(reports);
    }
    state.SetBytesProcessed(state.iterations() * output.size());
}
BENCHMARK(BM_ReadAndParseVerboseOutput)->Arg(50)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
