// Latency of the four script services on about 100 KB of input: the first call of a fresh
// service (engine start, library load and the call) and steady calls of a loaded one.
#include "Services/HTMLMinifierService.h"
#include "Services/JSBeautifyService.h"
#include "Services/JSONCParserService.h"
#include "Services/JSONRepairService.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace {

QString generatedJson()
{
    static const QString json = [] {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("records.json"));
        QProcess::execute(QStringLiteral(BRINDLEX_GEN_DATA),
                          {QStringLiteral("json"), QStringLiteral("0.1"), path});
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }();
    return json;
}

QString generatedHtml()
{
    QString html
        = QStringLiteral("<!DOCTYPE html>\n<html>\n<head><title>Bench</title></head>\n<body>\n");
    for (int i = 0; html.size() < 100000; ++i) {
        html += QStringLiteral(
                    "  <!-- row %1 -->\n  <div class=\"row\" id=\"r%1\">\n"
                    "    <p>Item   %1 with <b>bold</b> and <a href=\"/a/%1\">a link</a></p>\n"
                    "    <input type=\"checkbox\" checked=\"checked\">\n"
                    "    <script type=\"text/javascript\">var item%1 = %1 * 2 ;</script>\n"
                    "  </div>\n")
                    .arg(i);
    }
    return html + QStringLiteral("</body>\n</html>\n");
}

// One service behind a common face: make a fresh one, call it once.
struct Subject
{
    const char *name;
    std::function<std::function<bool()>()> make;
};

const Subject &subject(int index)
{
    static const QString html = generatedHtml();
    static const QString json = generatedJson();
    // Comments and a trailing comma near the end: the whole text is scanned.
    static const QString jsonc
        = QStringLiteral("// records\n") + json.left(json.size() - 1) + QStringLiteral(",]");
    static const QString broken
        = QString(json).replace(QStringLiteral("\"id\""), QStringLiteral("id"));
    static const Subject subjects[] = {
        {"JSONCParserService",
         [] {
             auto service = std::make_shared<JSONCParserService>();
             return std::function<bool()>(
                 [service] { return service->firstError(jsonc).has_value(); });
         }},
        {"JSONRepairService",
         [] {
             auto service = std::make_shared<JSONRepairService>();
             return std::function<bool()>([service] { return service->repair(broken).ok(); });
         }},
        {"HTMLMinifierService",
         [] {
             auto service = std::make_shared<HTMLMinifierService>();
             return std::function<bool()>([service] { return service->minifyHTML(html).ok(); });
         }},
        {"JSBeautifyService",
         [] {
             auto service = std::make_shared<JSBeautifyService>();
             return std::function<bool()>([service] { return service->formatHTML(html).ok(); });
         }},
    };
    return subjects[index];
}

void BM_FirstCall(benchmark::State &state)
{
    const Subject &s = subject(int(state.range(0)));
    state.SetLabel(s.name);
    for (auto _ : state) {
        const auto call = s.make();
        if (!call())
            state.SkipWithError("call failed");
    }
}

void BM_SteadyCall(benchmark::State &state)
{
    const Subject &s = subject(int(state.range(0)));
    state.SetLabel(s.name);
    const auto call = s.make();
    if (!call())
        state.SkipWithError("call failed");
    for (auto _ : state) {
        if (!call())
            state.SkipWithError("call failed");
    }
}

} // namespace

BENCHMARK(BM_FirstCall)
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_SteadyCall)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
