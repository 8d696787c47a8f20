// Latency of the bundled script libraries on about 100 KB of input: the first call of a fresh
// engine (context start, library load and the call) and a steady call of a loaded engine.
#include "Platform/ScriptEngine.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>

namespace {

QString generatedJson()
{
    static const QString json = [] {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("records.json"));
        QProcess::execute(QStringLiteral("python3"),
                          {QStringLiteral(BRINDLEX_GEN_DATA), QStringLiteral("json"),
                           QStringLiteral("0.1"), path});
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }();
    return json;
}

QString generatedHtml()
{
    QString html = QStringLiteral("<!DOCTYPE html>\n<html>\n<head><title>Bench</title></head>\n<body>\n");
    for (int i = 0; html.size() < 100000; ++i) {
        html += QStringLiteral("  <!-- row %1 -->\n  <div class=\"row\" id=\"r%1\">\n"
                               "    <p>Item   %1 with <b>bold</b> and <a href=\"/a/%1\">a link</a></p>\n"
                               "    <input type=\"checkbox\" checked=\"checked\">\n"
                               "    <script type=\"text/javascript\">var item%1 = %1 * 2 ;</script>\n"
                               "  </div>\n")
                    .arg(i);
    }
    return html + QStringLiteral("</body>\n</html>\n");
}

struct Library
{
    const char *script;
    std::function<bool(ScriptEngine &)> call;
    const char *setup = "";
};

const Library &library(int index)
{
    static const QJsonObject minify = QJsonDocument::fromJson(R"({
        "collapseBooleanAttributes": true, "collapseWhitespace": true, "decodeEntities": true,
        "minifyCSS": false, "minifyJS": {"compress": false, "format": {"semicolons": true}},
        "removeComments": true, "removeEmptyAttributes": true,
        "removeRedundantAttributes": true, "removeScriptTypeAttributes": true,
        "removeStyleLinkTypeAttributes": true, "useShortDoctype": true})").object();
    static const QJsonObject beautify{{QStringLiteral("indent_size"), 4},
                                      {QStringLiteral("wrap_line_length"), 0}};
    static const QString html = generatedHtml();
    static const QString json = generatedJson();
    static const QString broken = QString(json).replace(QStringLiteral("\"id\""), QStringLiteral("id"));
    static const QJsonValue document = QJsonDocument::fromJson(json.toUtf8()).array();
    static const Library libraries[] = {
        {"html-minifier-terser",
         [](ScriptEngine &e) { return e.callForText(QStringLiteral("HTMLMinifier.minify"), {html, minify}).ok(); }},
        {"js-beautify",
         [](ScriptEngine &e) { return e.callForText(QStringLiteral("jsBeautify.html_beautify"), {html, beautify}).ok(); }},
        {"jsonc-parser",
         [](ScriptEngine &e) { return e.callForJson(QStringLiteral("firstError"), {broken}).ok(); },
         "function firstError(text) { const errors = []; jsonc.parse(text, errors);"
         " return errors.length ? errors[0] : null; }"},
        {"jsonrepair",
         [](ScriptEngine &e) { return e.callForText(QStringLiteral("JSONRepair.jsonrepair"), {broken}).ok(); }},
        {"jmespath",
         [](ScriptEngine &e) { return e.callForJson(QStringLiteral("jmespath.search"), {document, QStringLiteral("[?active].name")}).ok(); }},
        {"jsonpath-plus",
         [](ScriptEngine &e) { return e.callForJson(QStringLiteral("jsonpath.query"), {document, QStringLiteral("$..url")}).ok(); }},
    };
    return libraries[index];
}

bool loadInto(ScriptEngine &engine, const Library &lib)
{
    return engine.evaluateResource(QStringLiteral(":/scripts/%1.js").arg(QLatin1String(lib.script))).ok()
           && engine.evaluate(QString::fromUtf8(lib.setup)).ok();
}

void FirstCall(benchmark::State &state)
{
    const Library &lib = library(int(state.range(0)));
    state.SetLabel(lib.script);
    for (auto _ : state) {
        ScriptEngine engine(QStringLiteral("com.brindlex.bench.first"));
        if (!loadInto(engine, lib) || !lib.call(engine))
            state.SkipWithError("call failed");
    }
}

void SteadyCall(benchmark::State &state)
{
    const Library &lib = library(int(state.range(0)));
    state.SetLabel(lib.script);
    ScriptEngine engine(QStringLiteral("com.brindlex.bench.steady"));
    if (!loadInto(engine, lib) || !lib.call(engine))
        state.SkipWithError("call failed");
    for (auto _ : state) {
        if (!lib.call(engine))
            state.SkipWithError("call failed");
    }
}

} // namespace

BENCHMARK(FirstCall)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(SteadyCall)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
