// The JSON editor's heavy operations on generated documents of 1, 10 and 100 MB: the tree
// parser (beside simdjson's DOM parse), pretty, smart and minified formatting, and the
// highlighter's cache build and the colouring of one visible range. compare.py runs these beside
// jq on the same files and prints the ratios.
#include "Components/CodeEditor/TextSnapshot.h"
#include "Extensions/StringExtensions.h"
#include "Modules/Data/JSON/JSONFormatting.h"
#include "Components/CodeEditor/JSONSyntaxHighlighter.h"
#include "Modules/Data/JSON/JSONTreeSourceParser.h"
#include "support/BenchInput.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <map>

namespace {

struct Input
{
    QByteArray bytes;
    QString text;
};

// The generated document of SIZE_MB, read and decoded once per process.
const Input *input(benchmark::State &state)
{
    static std::map<int64_t, Input> inputs;
    const int64_t size = state.range(0);
    if (auto found = inputs.find(size); found != inputs.end())
        return &found->second;
    const QString path = bench_support::inputFile(QStringLiteral("json"), QString::number(size),
                                                  QStringLiteral("json"));
    if (path.isEmpty()) {
        state.SkipWithError("no input file (is gen-data in ../shared/bench/?)");
        return nullptr;
    }
    Input loaded;
    loaded.bytes = bench_support::readAll(path);
    loaded.text = QString::fromUtf8(loaded.bytes);
    return &inputs.emplace(size, std::move(loaded)).first->second;
}

void finish(benchmark::State &state, const Input &data)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * data.bytes.size());
}

void BM_TreeParse(benchmark::State &state)
{
    const Input *data = input(state);
    if (!data)
        return;
    std::size_t outline = 0;
    qint64 nodes = 0;
    for (auto _ : state) {
        auto result = JSONTreeSourceParser::parse(data->text);
        if (!result) {
            state.SkipWithError("the input did not parse");
            return;
        }
        outline = result.value().outlineMemoryUsage();
        nodes = result.value().nodeCount();
        benchmark::DoNotOptimize(result);
    }
    finish(state, *data);
    state.counters["nodes"] = double(nodes);
    // The outline's own memory (nodes and keys) over the document's size in bytes.
    state.counters["outline_per_byte"] = double(outline) / double(data->bytes.size());
}

void BM_SimdjsonDOMParse(benchmark::State &state)
{
    const Input *data = input(state);
    if (!data)
        return;
    const simdjson::padded_string padded(data->bytes.constData(), std::size_t(data->bytes.size()));
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element element;
        if (parser.parse(padded).get(element) != simdjson::SUCCESS) {
            state.SkipWithError("simdjson refused the input");
            return;
        }
        benchmark::DoNotOptimize(element);
    }
    finish(state, *data);
}

template<typename Format>
void formatBenchmark(benchmark::State &state, Format &&format)
{
    const Input *data = input(state);
    if (!data)
        return;
    for (auto _ : state) {
        QString out = format(data->text);
        benchmark::DoNotOptimize(out);
    }
    finish(state, *data);
}

void BM_FormatPretty(benchmark::State &state)
{
    formatBenchmark(state, [](const QString &text) { return StringExtensions::formattedJSON(text); });
}

void BM_FormatSmart(benchmark::State &state)
{
    formatBenchmark(state, [](const QString &text) { return JSONFormatting::smartFormatJSON(text); });
}

void BM_FormatMinify(benchmark::State &state)
{
    formatBenchmark(state, [](const QString &text) { return JSONFormatting::minifyJSON(text); });
}

JSONTheme benchTheme()
{
    return {Qt::blue, Qt::red, Qt::gray, Qt::green, Qt::magenta, Qt::magenta, Qt::gray, std::nullopt};
}

void BM_HighlighterCacheBuild(benchmark::State &state)
{
    const Input *data = input(state);
    if (!data)
        return;
    const TextSnapshot snapshot(data->text);
    const JSONSyntaxHighlighter highlighter(benchTheme());
    for (auto _ : state) {
        auto cache = highlighter.makeDocumentCache(snapshot);
        benchmark::DoNotOptimize(cache);
    }
    finish(state, *data);
}

// What the editor asks for on a scroll: the visible text (about 6,000 units here) widened by
// 12,000 units on each side, in the middle of the document.
void BM_HighlighterVisibleRange(benchmark::State &state)
{
    const Input *data = input(state);
    if (!data)
        return;
    const TextSnapshot snapshot(data->text);
    const JSONSyntaxHighlighter highlighter(benchTheme());
    const auto cache = highlighter.makeDocumentCache(snapshot);
    const TextRange range{snapshot.length() / 2 - 15'000, 30'000};
    qsizetype spans = 0;
    for (auto _ : state) {
        const auto result = highlighter.highlight(snapshot, range, cache);
        spans = result.size();
        benchmark::DoNotOptimize(result);
    }
    state.counters["spans"] = double(spans);
}

constexpr int64_t sizes[] = {1, 10, 100};

void sizesArgs(benchmark::internal::Benchmark *benchmark)
{
    for (const int64_t size : sizes)
        benchmark->Arg(size);
    benchmark->ArgName("MB")->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_TreeParse)->Apply(sizesArgs);
BENCHMARK(BM_SimdjsonDOMParse)->Apply(sizesArgs);
BENCHMARK(BM_FormatPretty)->Apply(sizesArgs);
BENCHMARK(BM_FormatSmart)->Apply(sizesArgs);
BENCHMARK(BM_FormatMinify)->Apply(sizesArgs);
BENCHMARK(BM_HighlighterCacheBuild)->Apply(sizesArgs);
BENCHMARK(BM_HighlighterVisibleRange)->Apply(sizesArgs)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
