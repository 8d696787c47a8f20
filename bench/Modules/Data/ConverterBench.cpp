// Whole conversions (read the file, parse, write the other format) on gen-data documents of
// 1, 10 and 50 MB, inside one process (for profiling). converter-beside.sh times the same
// conversions as whole processes (data_converter_run) beside yq and Python.
#include "Modules/Data/Converter/ConverterFactory.h"
#include "Modules/Data/Converter/JSONEncoderBridge.h"
#include "support/BenchInput.h"

#include <QFile>

#include <benchmark/benchmark.h>

namespace {

// gen-data's JSON is an array of records; TOML needs a table at the top, so its input keys
// each record by its position ({"r0": {...}, "r1": {...}}), made once from the same bytes.
QString keyedJsonFile(const QString &size)
{
    const QString source
        = bench_support::inputFile(QStringLiteral("json"), size, QStringLiteral("json"));
    if (source.isEmpty())
        return {};
    if (QFileInfo(source).fileName().startsWith(QStringLiteral("json-keyed-")))
        return source; // handed over by beside.py
    const QString target = QFileInfo(source).path() + QStringLiteral("/json-keyed-") + size
        + QStringLiteral(".json");
    if (QFileInfo::exists(target))
        return target;
    const QByteArray text = bench_support::readAll(source);
    auto tree = ConverterFactory::makeDecoder(DataFormat::json)
                    ->decode(std::string_view(text.constData(), std::size_t(text.size())));
    if (!tree || !tree.value().isArray())
        return {};
    DataObject keyed;
    std::size_t index = 0;
    for (auto &record : tree.value().array())
        keyed.set("r" + std::to_string(index++), std::move(record));
    const std::string json = JSONEncoderBridge().encode(DataValue(std::move(keyed))).value();
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(json.data(), qint64(json.size()));
    return target;
}

void convertFile(benchmark::State &state, DataFormat from, DataFormat to, const QString &path)
{
    if (path.isEmpty()) {
        state.SkipWithError("no input file (is gen-data in ../shared/bench/?)");
        return;
    }
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray text = bench_support::readAll(path);
        auto result = ConverterFactory {from, to}.convertUtf8(
            std::string_view(text.constData(), std::size_t(text.size())));
        if (!result) {
            state.SkipWithError(result.error().description.toStdString().c_str());
            break;
        }
        benchmark::DoNotOptimize(result.value().data());
        bytes += text.size();
    }
    state.SetBytesProcessed(bytes);
}

QString sizeArg(const benchmark::State &state)
{
    return QString::number(state.range(0));
}

void BM_JsonToYaml(benchmark::State &state)
{
    convertFile(
        state, DataFormat::json, DataFormat::yaml,
        bench_support::inputFile(QStringLiteral("json"), sizeArg(state), QStringLiteral("json")));
}
void BM_YamlToJson(benchmark::State &state)
{
    convertFile(
        state, DataFormat::yaml, DataFormat::json,
        bench_support::inputFile(QStringLiteral("yaml"), sizeArg(state), QStringLiteral("yaml")));
}
void BM_JsonToToml(benchmark::State &state)
{
    convertFile(state, DataFormat::json, DataFormat::toml, keyedJsonFile(sizeArg(state)));
}
void BM_JsonToXml(benchmark::State &state)
{
    convertFile(
        state, DataFormat::json, DataFormat::xml,
        bench_support::inputFile(QStringLiteral("json"), sizeArg(state), QStringLiteral("json")));
}
void BM_CsvToJson(benchmark::State &state)
{
    convertFile(
        state, DataFormat::csv, DataFormat::json,
        bench_support::inputFile(QStringLiteral("csv"), sizeArg(state), QStringLiteral("csv")));
}

#define CONVERSION_SIZES ->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(3)
BENCHMARK(BM_JsonToYaml) CONVERSION_SIZES;
BENCHMARK(BM_YamlToJson) CONVERSION_SIZES;
BENCHMARK(BM_JsonToToml) CONVERSION_SIZES;
BENCHMARK(BM_JsonToXml) CONVERSION_SIZES;
BENCHMARK(BM_CsvToJson) CONVERSION_SIZES;

} // namespace
