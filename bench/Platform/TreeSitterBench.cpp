// Parsing and highlighting costs of the text views' grammar layer, on the shared generated
// inputs (1 MB of JSON records and of YAML).
#include "Platform/TreeSitterGrammars.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>

using Syntax = TreeSitterGrammars::Syntax;

namespace {

const QByteArray &input(const char *kind)
{
    static std::map<std::string, QByteArray> cache;
    auto it = cache.find(kind);
    if (it != cache.end())
        return it->second;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("input"));
    // Appended piece by piece: GCC 12 warns falsely about a chain of string additions here.
    std::string command = BRINDLEX_GEN_DATA;
    command += ' ';
    command += kind;
    command += " 1 '";
    command += path.toStdString();
    command += '\'';
    QByteArray bytes;
    if (std::system(command.c_str()) == 0) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
    }
    return cache.emplace(kind, bytes).first->second;
}

Syntax syntaxOf(const char *kind)
{
    return std::string_view(kind) == "yaml" ? Syntax::YAML : Syntax::JSON;
}

void BM_Parse(benchmark::State &state, const char *kind)
{
    const QByteArray &text = input(kind);
    if (text.isEmpty())
        return state.SkipWithError("gen-data gave no input");
    for (auto _ : state)
        benchmark::DoNotOptimize(TreeSitterGrammars::parse(syntaxOf(kind), text));
    state.SetBytesProcessed(state.iterations() * text.size());
}

// The whole document, as a first colouring does.
void BM_HighlightAll(benchmark::State &state, const char *kind)
{
    const QByteArray &text = input(kind);
    const auto tree = TreeSitterGrammars::parse(syntaxOf(kind), text);
    const auto query = TreeSitterQuery::shared(syntaxOf(kind), TreeSitterGrammars::QueryKind::Highlights);
    if (!tree || !query)
        return state.SkipWithError("no tree or query");
    for (auto _ : state)
        benchmark::DoNotOptimize(query->captures(tree.get(), text));
    state.SetBytesProcessed(state.iterations() * text.size());
}

// About one screen in the middle of the document, as scrolling does.
void BM_HighlightScreen(benchmark::State &state, const char *kind)
{
    const QByteArray &text = input(kind);
    const auto tree = TreeSitterGrammars::parse(syntaxOf(kind), text);
    const auto query = TreeSitterQuery::shared(syntaxOf(kind), TreeSitterGrammars::QueryKind::Highlights);
    if (!tree || !query)
        return state.SkipWithError("no tree or query");
    const auto start = std::uint32_t(text.size() / 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(query->captures(tree.get(), text, start, start + 4096));
}

void BM_OffsetMap(benchmark::State &state, const char *kind)
{
    const QByteArray &text = input(kind);
    for (auto _ : state) {
        Utf8OffsetMap map(text);
        benchmark::DoNotOptimize(map.utf16Offset(text.size() / 2));
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}

} // namespace

BENCHMARK_CAPTURE(BM_Parse, json, "json")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Parse, yaml, "yaml")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HighlightAll, json, "json")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HighlightAll, yaml, "yaml")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HighlightScreen, json, "json")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_HighlightScreen, yaml, "yaml")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_OffsetMap, json, "json")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
