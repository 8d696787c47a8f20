// Parsing a pasted domain list of 1 MB on the calling thread, as the bulk check does when it
// starts: names, web addresses, repeats and invalid entries mixed, separated every way.
#include "Modules/Network/Whois/WhoisBulkDomainParser.h"

#include <benchmark/benchmark.h>

#include <QString>

namespace {

QString pastedList(qsizetype bytes)
{
    QString text;
    text.reserve(bytes + 128);
    const char *separators[] = {"\n", ", ", "; ", "\t", " \r\n"};
    for (int i = 0; text.size() < bytes; ++i) {
        switch (i % 6) {
        case 0: text += QStringLiteral("example%1.com").arg(i); break;
        case 1: text += QStringLiteral("https://WWW.Site%1.org/path/page?q=%1").arg(i); break;
        case 2: text += QStringLiteral("Shop-%1.co.uk.").arg(i % 5000); break; // repeats
        case 3: text += QStringLiteral("bad_name%1").arg(i); break;
        case 4: text += QStringLiteral("bücher%1.de/x").arg(i); break;
        case 5: text += QStringLiteral("//cdn%1.example.net/a/b").arg(i); break;
        }
        text += QLatin1String(separators[i % 5]);
    }
    return text;
}

void BM_ParseOneMegabyteList(benchmark::State &state)
{
    const QString text = pastedList(1 << 20);
    qsizetype entries = 0;
    for (auto _ : state) {
        const auto parsed = WhoisBulkDomainParser::parse(text);
        entries = parsed.size();
        benchmark::DoNotOptimize(parsed.data());
    }
    state.counters["entries"] = double(entries);
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_ParseOneMegabyteList)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
