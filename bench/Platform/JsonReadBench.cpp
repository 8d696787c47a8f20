// Reading a JSON file whole (read and parse), the job an outside program such as jq or
// Python's json module does on the same file, inside one process.
#include "support/BenchInput.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <benchmark/benchmark.h>

namespace {

void BM_JsonDocumentReadFile(benchmark::State &state)
{
    const QString path = bench_support::inputFile(QStringLiteral("json"), QStringLiteral("20"),
                                                  QStringLiteral("json"));
    if (path.isEmpty()) {
        state.SkipWithError("no input file (is gen-data in ../shared/bench/?)");
        return;
    }
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray text = bench_support::readAll(path);
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(text, &error);
        if (error.error != QJsonParseError::NoError) {
            state.SkipWithError("the input is not JSON");
            break;
        }
        benchmark::DoNotOptimize(document);
        bytes += text.size();
    }
    state.SetBytesProcessed(bytes);
    state.SetLabel(path.toStdString());
}
BENCHMARK(BM_JsonDocumentReadFile)->Unit(benchmark::kMillisecond);

} // namespace
