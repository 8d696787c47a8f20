// Token counting throughput of the two encodings on the same mixed text that
// tokenizer-beside.py hands to the npm tiktoken package (BRINDLEX_BENCH_INPUT, default: 10 MB
// of gen-data's mixed text). The vocabulary load is measured apart from the count.
#include "Services/BPETokenizer.h"
#include "Services/TokenEncoding.h"
#include "support/BenchInput.h"

#include <QFile>

#include <benchmark/benchmark.h>

namespace {

const QString &inputText()
{
    static const QString text = [] {
        QFile file(bench_support::inputFile(QStringLiteral("text"), QStringLiteral("10"),
                                            QStringLiteral("txt")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }();
    return text;
}

qint64 inputBytes()
{
    static const qint64 bytes = inputText().toUtf8().size();
    return bytes;
}

TokenEncoding encodingOf(const benchmark::State &state)
{
    return state.range(0) == 0 ? TokenEncoding::cl100k : TokenEncoding::o200k;
}

QString vocabularyPath(TokenEncoding encoding)
{
    return QStringLiteral(BRINDLEX_BENCH_VOCABULARIES "/") + encoding.fileName();
}

std::shared_ptr<const BPETokenizer> tokenizer(TokenEncoding encoding)
{
    static std::shared_ptr<const BPETokenizer> loaded[2];
    auto &slot = loaded[int(TokenEncoding::Case(encoding))];
    if (!slot) {
        auto built = BPETokenizer::fromFile(vocabularyPath(encoding), encoding.pattern());
        if (built)
            slot = built.value();
    }
    return slot;
}

void BM_TokenCount(benchmark::State &state)
{
    const TokenEncoding encoding = encodingOf(state);
    state.SetLabel(encoding.id().toStdString());
    const auto counter = tokenizer(encoding);
    if (!counter || inputText().isEmpty()) {
        state.SkipWithError("no vocabulary or no input");
        return;
    }
    qint64 tokens = 0;
    for (auto _ : state) {
        tokens = counter->count(inputText());
        benchmark::DoNotOptimize(tokens);
    }
    state.counters["tokens"] = double(tokens);
    state.SetBytesProcessed(state.iterations() * inputBytes());
}

void BM_VocabularyLoad(benchmark::State &state)
{
    const TokenEncoding encoding = encodingOf(state);
    state.SetLabel(encoding.id().toStdString());
    for (auto _ : state) {
        auto built = BPETokenizer::fromFile(vocabularyPath(encoding), encoding.pattern());
        if (!built)
            state.SkipWithError("vocabulary did not load");
    }
}

} // namespace

BENCHMARK(BM_TokenCount)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VocabularyLoad)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
