#include "Platform/ScriptEngine.h"
#include "support/TestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

// Readable failure messages for the Qt values compared below.
void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
void PrintTo(const QJsonValue &value, std::ostream *out)
{
    *out << QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).toStdString();
}

using namespace std::chrono_literals;
using Kind = ScriptError::Kind;

namespace {

// Loads bundled scripts into ENGINE, failing the test on any error.
void load(ScriptEngine &engine, std::initializer_list<const char *> names)
{
    for (const char *name : names) {
        const ScriptStatus status =
            engine.evaluateResource(QStringLiteral(":/scripts/%1.js").arg(QLatin1String(name)));
        ASSERT_TRUE(status.ok()) << name << ": " << status.error().description().toStdString();
    }
}

QString text(const ScriptResult<std::optional<QString>> &result)
{
    EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().description().toStdString());
    return result.ok() ? result.value().value_or(QStringLiteral("<undefined>")) : QString();
}

QJsonValue json(const ScriptResult<QJsonValue> &result)
{
    EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().description().toStdString());
    return result.ok() ? result.value() : QJsonValue();
}

ScriptError error(const ScriptStatus &status)
{
    EXPECT_FALSE(status.ok());
    return status.ok() ? ScriptError() : status.error();
}

ScriptError error(const ScriptResult<std::optional<QString>> &result)
{
    EXPECT_FALSE(result.ok()) << result.value().value_or(QString()).toStdString();
    return result.ok() ? ScriptError() : result.error();
}

QJsonObject jsonObject(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

// The options the HTML editor's minifier passes on every call.
QJsonObject minifierOptions()
{
    return jsonObject(R"({
        "collapseBooleanAttributes": true, "collapseWhitespace": true, "decodeEntities": true,
        "minifyCSS": false, "minifyJS": {"compress": false, "format": {"semicolons": true}},
        "removeComments": true, "removeEmptyAttributes": true,
        "removeRedundantAttributes": true, "removeScriptTypeAttributes": true,
        "removeStyleLinkTypeAttributes": true, "useShortDoctype": true})");
}

} // namespace

TEST(ScriptEngine, MinifiesHtmlThroughThePromiseJobQueue)
{
    ScriptEngine engine(QStringLiteral("com.brindlex.test.htmlminifier"));
    load(engine, {"html-minifier-terser"});
    const QString html = QStringLiteral(
        "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\n<html>\n  <!-- note -->\n"
        "  <body>\n    <p class=\"\" id=\"x\">Hello   &amp;   bye</p>\n"
        "    <script type=\"text/javascript\">var answer = 6 * 7 ;  console.log(answer)</script>\n"
        "    <input type=\"checkbox\" checked=\"checked\">\n  </body>\n</html>\n");
    EXPECT_EQ(text(engine.callForText(QStringLiteral("HTMLMinifier.minify"),
                                      {html, minifierOptions()})),
              QStringLiteral("<!doctype html><html><body><p id=\"x\">Hello & bye</p>"
                             "<script>var answer=6*7;console.log(answer)</script>"
                             "<input type=\"checkbox\" checked></body></html>"));

    // A rejection comes back as the thrown error's text.
    const ScriptError rejected = error(engine.callForText(
        QStringLiteral("HTMLMinifier.minify"),
        {QStringLiteral("<div <p>"), minifierOptions()}));
    EXPECT_EQ(rejected.kind, Kind::Exception);
    EXPECT_EQ(rejected.description(), QStringLiteral("Error: Parse Error: <div <p>"));
}

TEST(ScriptEngine, BeautifiesHtmlCssAndJavaScript)
{
    ScriptEngine engine(QStringLiteral("com.brindlex.test.jsbeautify"));
    load(engine, {"js-beautify"});
    const QJsonObject options = jsonObject(R"({"indent_size": 4, "indent_char": " ",
        "preserve_newlines": true, "end_with_newline": false, "wrap_line_length": 0})");
    EXPECT_EQ(text(engine.callForText(QStringLiteral("jsBeautify.html_beautify"),
                                      {QStringLiteral("<div><p>One</p><ul><li>a</li></ul></div>"),
                                       options})),
              QStringLiteral("<div>\n    <p>One</p>\n    <ul>\n        <li>a</li>\n    </ul>\n"
                             "</div>"));
    EXPECT_EQ(text(engine.callForText(QStringLiteral("jsBeautify.css_beautify"),
                                      {QStringLiteral("a{color:red}"), options})),
              QStringLiteral("a {\n    color: red\n}"));
    EXPECT_EQ(text(engine.callForText(QStringLiteral("jsBeautify.js_beautify"),
                                      {QStringLiteral("if(a){b()}"), options})),
              QStringLiteral("if (a) {\n    b()\n}"));
}

TEST(ScriptEngine, ReportsTheFirstJsonWithCommentsError)
{
    ScriptEngine engine(QStringLiteral("com.brindlex.test.jsoncparser"));
    load(engine, {"jsonc-parser"});
    ASSERT_TRUE(engine
                    .evaluate(QStringLiteral(
                        "function firstError(text) {"
                        "  const errors = [];"
                        "  jsonc.parse(text, errors);"
                        "  if (!errors.length) return null;"
                        "  return { message: jsonc.printParseErrorCode(errors[0].error),"
                        "           offset: errors[0].offset, code: errors[0].error };"
                        "}"))
                    .ok());
    struct Case
    {
        QString input;
        QJsonValue expected;
    };
    const Case cases[] = {
        {QStringLiteral("// settings\n{ \"a\": [1, 2] /* two */ }"), QJsonValue::Null},
        {QStringLiteral("{\"a\" 1}"),
         jsonObject(R"({"message": "ColonExpected", "offset": 5, "code": 5})")},
        {QStringLiteral("{\"a\": 1,, }"),
         jsonObject(R"({"message": "PropertyNameExpected", "offset": 8, "code": 3})")},
        {QStringLiteral("[1, 2"),
         jsonObject(R"({"message": "CloseBracketExpected", "offset": 5, "code": 8})")},
        // Offsets count UTF-16 code units: the emoji is two.
        {QStringLiteral("[\"\U0001F600\" x]"),
         jsonObject(R"({"message": "InvalidSymbol", "offset": 6, "code": 1})")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(json(engine.callForJson(QStringLiteral("firstError"), {c.input})), c.expected)
            << c.input.toStdString();
    }

    // Hostile nesting meets the engine's stack limit as an ordinary exception.
    const auto deep = engine.callForJson(QStringLiteral("firstError"),
                                         {QString(200000, QLatin1Char('['))});
    ASSERT_FALSE(deep.ok());
    EXPECT_EQ(deep.error().kind, Kind::Exception);
    EXPECT_EQ(deep.error().description(), QStringLiteral("InternalError: too much recursion"));
    EXPECT_EQ(json(engine.callForJson(QStringLiteral("firstError"), {QStringLiteral("[]")})),
              QJsonValue::Null);
}

TEST(ScriptEngine, RepairsJson)
{
    ScriptEngine engine(QStringLiteral("com.brindlex.test.jsonrepair"));
    load(engine, {"jsonrepair"});
    const QString repair = QStringLiteral("JSONRepair.jsonrepair");
    EXPECT_EQ(text(engine.callForText(repair, {QStringLiteral("{a:1,}")})),
              QStringLiteral("{\"a\":1}"));
    EXPECT_EQ(text(engine.callForText(repair, {QStringLiteral("{'b': [1, 2, // more\n]")})),
              QStringLiteral("{\"b\": [1, 2 \n]}"));
    const ScriptError failed = error(engine.callForText(repair, {QStringLiteral("{\"a\":1}}x")}));
    EXPECT_EQ(failed.kind, Kind::Exception);
    EXPECT_TRUE(failed.message.contains(QStringLiteral("Unexpected character")))
        << failed.message.toStdString();
}

TEST(ScriptEngine, RunsJmesPathAndJsonPathQueries)
{
    ScriptEngine engine(QStringLiteral("com.brindlex.test.query"));
    load(engine, {"jmespath", "jsonpath-plus"});
    const QJsonObject document = jsonObject(R"({"store": {"book": [
        {"title": "A", "price": 8.95, "tags": ["x"]},
        {"title": "B", "price": 12.99},
        {"title": "C", "price": 8.99, "isbn": null}]}})");

    EXPECT_EQ(json(engine.callForJson(QStringLiteral("jmespath.search"),
                                      {document, QStringLiteral("store.book[?price < `10`].title")})),
              QJsonArray({QStringLiteral("A"), QStringLiteral("C")}));
    EXPECT_EQ(json(engine.callForJson(QStringLiteral("jmespath.search"),
                                      {document, QStringLiteral("store.nothing")})),
              QJsonValue::Null);
    const auto badExpression = engine.callForJson(QStringLiteral("jmespath.search"),
                                                  {document, QStringLiteral("store.[")});
    ASSERT_FALSE(badExpression.ok());
    EXPECT_EQ(badExpression.error().kind, Kind::Exception);

    EXPECT_EQ(json(engine.callForJson(QStringLiteral("jsonpath.query"),
                                      {document, QStringLiteral("$.store.book[?(@.price > 10)].title")})),
              QJsonArray({QStringLiteral("B")}));
    EXPECT_EQ(json(engine.callForJson(QStringLiteral("jsonpath.query"),
                                      {document, QStringLiteral("$..isbn")})),
              QJsonArray({QJsonValue::Null}));
    // Filters run in the library's safe evaluator: no way out to the host's functions.
    const auto escape = engine.callForJson(
        QStringLiteral("jsonpath.query"),
        {document, QStringLiteral("$.store.book[?(@.constructor.constructor('return 1')())]")});
    EXPECT_TRUE(!escape.ok() || escape.value() == QJsonArray()) << "filter reached Function";
}

TEST(ScriptEngine, FiresTimersInDueOrderAfterPromiseJobs)
{
    ScriptEngine engine(QStringLiteral("com.brindlex.test.timers"));
    ASSERT_TRUE(engine
                    .evaluate(QStringLiteral(
                        "function schedule() {"
                        "  const seen = [];"
                        "  return new Promise(resolve => {"
                        "    setTimeout(() => { seen.push('late'); resolve(seen.join(',')); }, 30);"
                        "    setTimeout((a, b) => seen.push(a + b), 10, 'ar', 'gs');"
                        "    const dropped = setTimeout(() => seen.push('cleared'), 5);"
                        "    setTimeout(() => seen.push('second'), 10);"
                        "    clearTimeout(dropped);"
                        "    Promise.resolve().then(() => seen.push('job'));"
                        "    setTimeout(() => { throw new Error('ignored'); }, 1);"
                        "  });"
                        "}"
                        "function hostGlobals() {"
                        "  const request = new XMLHttpRequest();"
                        "  request.open('GET', 'https://example.invalid/');"
                        "  request.send();"
                        "  console.log('to the debug log');"
                        "  return [window === globalThis, self === globalThis, location.protocol,"
                        "          request.status, typeof clearTimeout].join(' ');"
                        "}"))
                    .ok());
    EXPECT_EQ(text(engine.callForText(QStringLiteral("schedule"))),
              QStringLiteral("job,args,second,late"));
    EXPECT_EQ(text(engine.callForText(QStringLiteral("hostGlobals"))),
              QStringLiteral("true true file: 404 function"));
}

TEST(ScriptEngine, ReportsErrorsAsTypedResults)
{
    ScriptEngine engine(QStringLiteral("com.brindlex.test.errors"));
    ASSERT_TRUE(engine
                    .evaluate(QStringLiteral("function boom() {\n"
                                             "  throw new TypeError('bad input');\n"
                                             "}\n"
                                             "async function later() { throw new Error('late'); }\n"
                                             "function plain() { throw 'just text'; }\n"
                                             "function never() { return new Promise(() => {}); }\n"
                                             "function nothing() {}\n"
                                             "var notAFunction = 3;\n"),
                              QStringLiteral("errors.js"))
                    .ok());

    const ScriptError thrown = error(engine.callForText(QStringLiteral("boom")));
    EXPECT_EQ(thrown.kind, Kind::Exception);
    EXPECT_EQ(thrown.description(), QStringLiteral("TypeError: bad input"));
    EXPECT_EQ(thrown.fileName, QStringLiteral("errors.js"));
    EXPECT_EQ(thrown.line, 2);

    struct Case
    {
        const char *function;
        Kind kind;
        QString description;
    };
    const Case cases[] = {
        {"later", Kind::Exception, QStringLiteral("Error: late")},
        {"plain", Kind::Exception, QStringLiteral("just text")},
        {"never", Kind::Unsettled, QStringLiteral("The script's promise never settled.")},
        {"missing.path", Kind::NotLoaded, QStringLiteral("The function missing.path is not loaded.")},
        {"notAFunction", Kind::NotLoaded,
         QStringLiteral("The function notAFunction is not loaded.")},
    };
    for (const Case &c : cases) {
        const ScriptError e = error(engine.callForText(QLatin1String(c.function)));
        EXPECT_EQ(e.kind, c.kind) << c.function;
        EXPECT_EQ(e.description(), c.description) << c.function;
    }
    EXPECT_FALSE(engine.hasFunction(QStringLiteral("notAFunction")));
    EXPECT_TRUE(engine.hasFunction(QStringLiteral("boom")));
    // An undefined result is no text; null is the text "null".
    EXPECT_EQ(engine.callForText(QStringLiteral("nothing")).value(), std::nullopt);
    EXPECT_TRUE(json(engine.callForJson(QStringLiteral("nothing"))).isUndefined());
}

TEST(ScriptEngine, ReportsScriptsThatDoNotLoad)
{
    ScriptEngine engine(QStringLiteral("com.brindlex.test.load"));
    const ScriptError syntax =
        error(engine.evaluate(QStringLiteral("var ok = 1;\nfunction (\n"), QStringLiteral("broken.js")));
    EXPECT_EQ(syntax.kind, Kind::SyntaxError);
    EXPECT_TRUE(syntax.message.startsWith(QStringLiteral("SyntaxError: "))) << syntax.message.toStdString();
    EXPECT_EQ(syntax.fileName, QStringLiteral("broken.js"));
    EXPECT_EQ(syntax.line, 2);
    EXPECT_TRUE(syntax.description().contains(QStringLiteral("broken.js, line 2")));

    const ScriptError missing = error(engine.evaluateResource(QStringLiteral(":/scripts/none.js")));
    EXPECT_EQ(missing.kind, Kind::ScriptMissing);
    EXPECT_EQ(missing.description(), QStringLiteral("The script :/scripts/none.js was not found."));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("latin1.js"));
    ASSERT_TRUE(testing_support::writeFile(path, QByteArray("var s = '\xe9';")));
    EXPECT_EQ(error(engine.evaluateResource(path)).kind, Kind::ScriptUnreadable);

    // Nothing of a failed load is left half done: the engine goes on.
    ASSERT_TRUE(engine.evaluate(QStringLiteral("function two() { return 1 + 1; }")).ok());
    EXPECT_EQ(text(engine.callForText(QStringLiteral("two"))), QStringLiteral("2"));
}

TEST(ScriptEngine, StopsRunsPastTheTimeLimitAndStaysUsable)
{
    ScriptEngine::Options options;
    options.timeLimit = 200ms;
    ScriptEngine engine(QStringLiteral("com.brindlex.test.timelimit"), options);
    ASSERT_TRUE(engine
                    .evaluate(QStringLiteral(
                        "function inJob() { return Promise.resolve().then(() => { for (;;) {} }); }"
                        "function inTimers() { return new Promise(() => {"
                        "  (function tick() { setTimeout(tick, 1); })(); }); }"
                        "function caught() { try { while (true) {} } catch (e) { return 'caught'; } }"
                        "function fine(x) { return 'still ' + x; }"))
                    .ok());
    const std::vector<std::function<ScriptError()>> runs = {
        [&] { return error(engine.evaluate(QStringLiteral("while (true) {}"))); },
        [&] { return error(engine.callForText(QStringLiteral("inJob"))); },
        [&] { return error(engine.callForText(QStringLiteral("inTimers"))); },
        [&] { return error(engine.callForText(QStringLiteral("caught"))); },
    };
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const auto started = std::chrono::steady_clock::now();
        const ScriptError e = runs[i]();
        EXPECT_EQ(e.kind, Kind::TimeLimit) << i << ": " << e.description().toStdString();
        EXPECT_EQ(e.description(), QStringLiteral("The script ran longer than 200 ms and was stopped."));
        EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
        EXPECT_EQ(text(engine.callForText(QStringLiteral("fine"), {QStringLiteral("here")})),
                  QStringLiteral("still here"));
    }
}

TEST(ScriptEngine, ReportsRunningOutOfMemory)
{
    ScriptEngine::Options options;
    options.heapLimitBytes = std::size_t(32) << 20;
    ScriptEngine engine(QStringLiteral("com.brindlex.test.memory"), options);
    const ScriptError e = error(engine.evaluate(QStringLiteral(
        "(function () { const all = []; for (;;) all.push('x'.repeat(1000) + all.length); })()")));
    EXPECT_EQ(e.kind, Kind::OutOfMemory) << e.description().toStdString();
    engine.collectGarbage();
    ASSERT_TRUE(engine.evaluate(QStringLiteral("function fine() { return [1, 2].join('+'); }")).ok());
    EXPECT_EQ(text(engine.callForText(QStringLiteral("fine"))), QStringLiteral("1+2"));
}

TEST(ScriptEngine, RunsTwoEnginesOnTwoThreadsAtOnce)
{
    ScriptEngine first(QStringLiteral("com.brindlex.test.first"));
    ScriptEngine second(QStringLiteral("com.brindlex.test.second"));
    load(first, {"jsonrepair"});
    load(second, {"jmespath"});
    std::atomic<int> failures = 0;
    auto repairs = [&](ScriptEngine &engine) {
        for (int i = 0; i < 200; ++i) {
            const auto result = engine.callForText(QStringLiteral("JSONRepair.jsonrepair"),
                                                   {QStringLiteral("{n:%1,}").arg(i)});
            if (!result.ok() || result.value() != QStringLiteral("{\"n\":%1}").arg(i))
                ++failures;
        }
    };
    auto searches = [&] {
        for (int i = 0; i < 200; ++i) {
            const auto result = second.callForJson(QStringLiteral("jmespath.search"),
                                                   {QJsonObject{{QStringLiteral("n"), i}},
                                                    QStringLiteral("n")});
            if (!result.ok() || result.value() != QJsonValue(i))
                ++failures;
        }
    };
    // Two engines at once, and two callers sharing the first engine.
    std::thread a([&] { repairs(first); });
    std::thread b(searches);
    std::thread c([&] { repairs(first); });
    a.join();
    b.join();
    c.join();
    EXPECT_EQ(failures.load(), 0);
}

TEST(ScriptEngine, KeepsValuesAliveThroughCollectionsAtEveryStep)
{
    ScriptEngine::Options options;
    options.collectGarbageOften = true;
    ScriptEngine engine(QStringLiteral("com.brindlex.test.gc"), options);
    load(engine, {"jsonrepair", "jsonpath-plus"});
    ASSERT_TRUE(engine
                    .evaluate(QStringLiteral(
                        "function churn(n) {"
                        "  return new Promise(resolve => {"
                        "    let sum = 0;"
                        "    for (let i = 0; i < n; ++i)"
                        "      setTimeout((box) => Promise.resolve(box).then(b => {"
                        "        sum += b.v; if (b.v === n - 1) resolve(String(sum)); }), i, { v: i });"
                        "  });"
                        "}"))
                    .ok());
    EXPECT_EQ(text(engine.callForText(QStringLiteral("churn"), {20})), QStringLiteral("190"));
    EXPECT_EQ(text(engine.callForText(QStringLiteral("JSONRepair.jsonrepair"),
                                      {QStringLiteral("[{a:'x'}, {b:2,},]")})),
              QStringLiteral("[{\"a\":\"x\"}, {\"b\":2}]"));
    EXPECT_EQ(json(engine.callForJson(QStringLiteral("jsonpath.query"),
                                      {jsonObject(R"({"a": [{"b": 1}, {"b": 2}]})"),
                                       QStringLiteral("$.a[*].b")})),
              QJsonArray({1, 2}));
}
