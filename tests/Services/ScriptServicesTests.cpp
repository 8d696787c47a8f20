// The four script services against the bundled libraries in the real engine, and against
// small made-up libraries for the load, retry and failure rules.
#include "Services/HTMLMinifierService.h"
#include "Services/JSBeautifyService.h"
#include "Services/JSONCParserService.h"
#include "Services/JSONRepairService.h"
#include "Services/QtPrinters.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace std::chrono_literals;
using ParseErrorInfo = JSONCParserService::ParseErrorInfo;

void PrintTo(const ParseErrorInfo &info, std::ostream *out)
{
    *out << "{" << info.message.toStdString() << ", offset " << info.offset << ", code "
         << info.code << "}";
}

namespace {

// A folder of made-up library files.
class ScriptFolder
{
public:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString write(const QString &name, const QByteArray &source) const
    {
        EXPECT_TRUE(testing_support::writeFile(path(name), source));
        return path(name);
    }
    void remove(const QString &name) const { QFile::remove(path(name)); }

private:
    QTemporaryDir m_dir;
};

// A stand-in for jsonc-parser: parse() pushes the errors MAIN_BODY decides.
JSONCParserService::Configuration jsoncConfiguration(const ScriptFolder &folder)
{
    JSONCParserService::Configuration configuration;
    for (const char *name : {"scanner", "edit"}) {
        const QString id = QStringLiteral("impl/") + QLatin1String(name);
        configuration.libraryModules.append(
            {id, {folder.path(QLatin1String(name) + QStringLiteral(".js"))}, {}});
    }
    configuration.main = {QStringLiteral("main"), {folder.path(QStringLiteral("main.js"))}, {}};
    configuration.timeLimit = 300ms;
    return configuration;
}

void writeJsoncModules(const ScriptFolder &folder, const QByteArray &parseBody)
{
    folder.write(QStringLiteral("scanner.js"), "module.exports = { who: 'impl/scanner' };");
    folder.write(QStringLiteral("edit.js"),
                 "var scanner = require('./scanner'); module.exports = { who: 'impl/edit', "
                 "scanner: scanner.who };");
    folder.write(QStringLiteral("main.js"),
                 "var edit = require('./impl/edit');\n"
                 "module.exports = {\n"
                 "  parse: function (text, errors) { "
                     + parseBody
                     + " },\n"
                       "  printParseErrorCode: function (code) { return 'code ' + code; }\n"
                       "};");
}

} // namespace

// --- JSON with comments ---

TEST(JSONCParserService, ValidTextsHaveNoError)
{
    auto &service = JSONCParserService::shared();
    for (const char *text : {"{\"a\": 1}", "{ // note\n \"a\": [1, 2] /* more */ }", "[]", "null"})
        EXPECT_EQ(service.firstError(QString::fromUtf8(text)), std::nullopt) << text;
}

TEST(JSONCParserService, ReportsTheFirstErrorWithItsFixedMessage)
{
    struct Case
    {
        const char *text;
        ParseErrorInfo expected;
    };
    const Case cases[] = {
        {"{\"a\" 1}", {QStringLiteral("Missing colon between key and value."), 5, 5}},
        {"[1 2", {QStringLiteral("Missing comma between items."), 3, 6}}, // then ']' is missing too
        {"{\"a\":1,}", {QStringLiteral("Property name expected."), 7, 3}},
        {"[1,]", {QStringLiteral("Value expected."), 3, 4}},
        {"{\"a\":\"\\q\"}", {QStringLiteral("Invalid escape character."), 5, 15}},
        {"\"abc", {QStringLiteral("Unexpected end of string."), 0, 12}},
        {"/* x", {QStringLiteral("Unexpected end of comment."), 0, 11}},
        {"{\"a\":1} 2",
         {QStringLiteral("Unexpected content after the end of the JSON value."), 8, 9}},
        {"\"\\u12\"", {QStringLiteral("Invalid unicode escape sequence."), 0, 14}},
        // The emoji is two UTF-16 code units.
        {"[\"\xF0\x9F\x98\x80\" 1]", {QStringLiteral("Missing comma between items."), 6, 6}},
        {"\"\xF0\x9F\x98\x80\" x", {QStringLiteral("Unexpected character."), 5, 1}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(JSONCParserService::shared().firstError(QString::fromUtf8(c.text)), c.expected)
            << c.text;
}

TEST(JSONCParserService, CallsFromSeveralThreadsAreSerialised)
{
    std::vector<std::thread> threads;
    std::vector<std::optional<ParseErrorInfo>> results(8);
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&results, i] {
            results[i] = JSONCParserService::shared().firstError(i % 2 ? QStringLiteral("[1,]")
                                                                       : QStringLiteral("[1]"));
        });
    for (std::thread &thread : threads)
        thread.join();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(results[i].has_value(), i % 2 == 1) << i;
}

TEST(JSONCParserService, FriendlyMessagesKeepTheLibraryTextForOtherCodes)
{
    EXPECT_EQ(JSONCParserService::friendlyMessage(7, QStringLiteral("x")),
              QStringLiteral("Missing closing brace '}'."));
    EXPECT_EQ(JSONCParserService::friendlyMessage(8, QStringLiteral("x")),
              QStringLiteral("Missing closing bracket ']'."));
    EXPECT_EQ(JSONCParserService::friendlyMessage(10, {}),
              QStringLiteral("Invalid comment token."));
    EXPECT_EQ(JSONCParserService::friendlyMessage(16, {}), QStringLiteral("Invalid character."));
    EXPECT_EQ(JSONCParserService::friendlyMessage(0, QStringLiteral("lib")), QStringLiteral("lib"));
    EXPECT_EQ(JSONCParserService::friendlyMessage(17, QStringLiteral("lib")),
              QStringLiteral("lib"));
}

TEST(JSONCParserService, MissingScriptsAreLookedForAgainAtEveryCall)
{
    ScriptFolder folder;
    JSONCParserService service(jsoncConfiguration(folder));
    const ParseErrorInfo missing {QStringLiteral("jsonc-parser script not found."), 0, 0};
    EXPECT_EQ(service.firstError(QStringLiteral("{}")), missing);
    EXPECT_EQ(service.firstError(QStringLiteral("{}")), missing);

    writeJsoncModules(folder, "");
    folder.remove(QStringLiteral("main.js"));
    EXPECT_EQ(service.firstError(QStringLiteral("{}")), missing);

    writeJsoncModules(folder, "");
    EXPECT_EQ(service.firstError(QStringLiteral("{}")), std::nullopt);
}

TEST(JSONCParserService, ModuleFailuresBecomeAnErrorAtTheStart)
{
    struct Case
    {
        const char *file;
        QByteArray source;
        const char *expected;
    };
    const Case cases[] = {
        {"scanner.js", "throw new TypeError('scanner broke');", "TypeError: scanner broke"},
        {"edit.js", "module = null;", "Module exports not found for impl/edit."},
        {"main.js", "module.exports = undefined;", "Module exports not found for main."},
    };
    for (const Case &c : cases) {
        ScriptFolder folder;
        writeJsoncModules(folder, "");
        folder.write(QString::fromLatin1(c.file), c.source);
        JSONCParserService service(jsoncConfiguration(folder));
        EXPECT_EQ(service.firstError(QStringLiteral("{}")),
                  (ParseErrorInfo {QString::fromUtf8(c.expected), 0, 0}))
            << c.file;
    }

    ScriptFolder folder;
    writeJsoncModules(folder, "");
    folder.write(QStringLiteral("edit.js"), QByteArray("var x = '\xff\xfe';"));
    JSONCParserService service(jsoncConfiguration(folder));
    const auto unreadable = service.firstError(QStringLiteral("{}"));
    ASSERT_TRUE(unreadable);
    EXPECT_TRUE(unreadable->message.contains(QStringLiteral("not valid UTF-8")))
        << unreadable->message.toStdString();
    EXPECT_EQ(unreadable->offset, 0);

    // Mended, the next call loads again in the same context and succeeds.
    writeJsoncModules(folder, "");
    EXPECT_EQ(service.firstError(QStringLiteral("{}")), std::nullopt);
}

TEST(JSONCParserService, ParserResultsAndThrows)
{
    struct Case
    {
        QByteArray parseBody;
        std::optional<ParseErrorInfo> expected;
    };
    const std::vector<Case> cases = {
        {"", std::nullopt},
        // Only the first error counts, with the fixed message of its code.
        {"errors.push({ error: 6, offset: 4 }, { error: 8, offset: 9 });",
         ParseErrorInfo {QStringLiteral("Missing comma between items."), 4, 6}},
        // A code outside 1 to 16 keeps the library's text.
        {"errors.push({ error: 42, offset: 2 });",
         ParseErrorInfo {QStringLiteral("code 42"), 2, 42}},
        {"throw new RangeError('too deep');",
         ParseErrorInfo {QStringLiteral("RangeError: too deep"), 0, 0}},
    };
    for (const Case &c : cases) {
        ScriptFolder folder;
        writeJsoncModules(folder, c.parseBody);
        JSONCParserService service(jsoncConfiguration(folder));
        EXPECT_EQ(service.firstError(QStringLiteral("[1 2]")), c.expected) << c.parseBody.data();
    }
}

TEST(JSONCParserService, RequireResolvesRelativeAndImplIdentifiers)
{
    ScriptFolder folder;
    writeJsoncModules(folder, "errors.push({ error: 99, offset: 0 });");
    // The message reports what each identifier resolved to.
    folder.write(QStringLiteral("main.js"),
                 "var found = [require('./impl/edit'), require('./edit'), require('edit'),\n"
                 "             require('other/edit'), require('./scanner')];\n"
                 "module.exports = {\n"
                 "  parse: function (text, errors) { errors.push({ error: 99, offset: 0 }); },\n"
                 "  printParseErrorCode: function () {\n"
                 "    return found.map(function (m) { return m ? m.who : '-'; }).join(',') +\n"
                 "           ';' + require('./impl/edit').scanner;\n"
                 "  }\n"
                 "};");
    JSONCParserService service(jsoncConfiguration(folder));
    const auto result = service.firstError(QStringLiteral("x"));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->message,
              QStringLiteral("impl/edit,impl/edit,impl/edit,-,impl/scanner;impl/scanner"));
    EXPECT_EQ(JSONCParserService::normalizeModuleId(QStringLiteral("./impl/x")),
              QStringLiteral("impl/x"));
    EXPECT_EQ(JSONCParserService::normalizeModuleId(QStringLiteral("././x")),
              QStringLiteral("./x"));
}

TEST(JSONCParserService, APathologicalParseIsStoppedByTheTimeLimit)
{
    ScriptFolder folder;
    writeJsoncModules(folder, "for (;;) {}");
    JSONCParserService service(jsoncConfiguration(folder));
    const auto result = service.firstError(QStringLiteral("{}"));
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->message.contains(QStringLiteral("ran longer than 300 ms")))
        << result->message.toStdString();
    EXPECT_EQ(result->offset, 0);
    EXPECT_EQ(result->code, 0);
}

// --- JSON repair ---

TEST(JSONRepairService, RepairsWithTheBundledLibrary)
{
    auto &service = JSONRepairService::shared();
    const std::pair<const char *, const char *> cases[] = {
        {"{a:1, 'b': 2,}", "{\"a\":1, \"b\": 2}"},
        {"[1,2", "[1,2]"},
        {"{\"a\":1}", "{\"a\":1}"},
        {"abc", "\"abc\""},
    };
    for (const auto &[input, expected] : cases) {
        const auto result = service.repair(QString::fromUtf8(input));
        ASSERT_TRUE(result) << input << ": " << result.error().description().toStdString();
        EXPECT_EQ(result.value(), QString::fromUtf8(expected));
        const auto check = service.canRepair(QString::fromUtf8(input));
        EXPECT_TRUE(check.repairable);
        EXPECT_EQ(check.errorMessage, std::nullopt);
    }

    const auto rejected = service.repair(QString());
    ASSERT_FALSE(rejected);
    EXPECT_EQ(rejected.error().kind, JSONRepairError::Kind::ExecutionFailed);
    EXPECT_TRUE(
        rejected.error().description().contains(QStringLiteral("Unexpected end of json string")))
        << rejected.error().description().toStdString();
    const auto check = service.canRepair(QString());
    EXPECT_FALSE(check.repairable);
    EXPECT_EQ(check.errorMessage, rejected.error().description());
}

TEST(JSONRepairService, FunctionLookupAndResults)
{
    struct Case
    {
        QByteArray library;
        std::optional<QString> repaired;
        QString error;
    };
    const std::vector<Case> cases = {
        // The global function wins over the object's.
        {"function jsonrepair(t) { return 'global'; }\n"
         "var JSONRepair = { jsonrepair: function (t) { return 'object'; } };",
         QStringLiteral("global"),
         {}},
        {"var JSONRepair = { jsonrepair: function (t) { return 'object:' + t; } };",
         QStringLiteral("object:x"),
         {}},
        {"function jsonrepair(t) { return null; }", QStringLiteral("null"), {}},
        {"function jsonrepair(t) { return undefined; }", std::nullopt,
         QStringLiteral("Unknown repair error.")},
        {"function jsonrepair(t) { throw new SyntaxError('no way'); }", std::nullopt,
         QStringLiteral("SyntaxError: no way")},
        {"var other = 1;", std::nullopt, QStringLiteral("Repair function not available.")},
    };
    for (const Case &c : cases) {
        ScriptFolder folder;
        JSONRepairService service(
            {{folder.write(QStringLiteral("jsonrepair.min.js"), c.library)}, 300ms});
        const auto result = service.repair(QStringLiteral("x"));
        if (c.repaired) {
            ASSERT_TRUE(result) << result.error().description().toStdString();
            EXPECT_EQ(result.value(), *c.repaired);
        } else {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error().description(), c.error);
        }
    }
}

TEST(JSONRepairService, ALibraryThatThrowsWhileLoadingStaysLoaded)
{
    ScriptFolder folder;
    const QString script
        = folder.write(QStringLiteral("jsonrepair.min.js"), "throw new Error('boom');");
    JSONRepairService service({{script}, 300ms});
    EXPECT_EQ(service.repair(QStringLiteral("x")).error().description(),
              QStringLiteral("Repair function not available."));
    // Loaded once, never reloaded: fixing the file changes nothing.
    folder.write(QStringLiteral("jsonrepair.min.js"), "function jsonrepair(t) { return t; }");
    const auto check = service.canRepair(QStringLiteral("x"));
    EXPECT_FALSE(check.repairable);
    EXPECT_EQ(check.errorMessage, QStringLiteral("Repair function not available."));
}

TEST(JSONRepairService, AMissingOrUnreadableScriptIsLookedForAgain)
{
    ScriptFolder folder;
    JSONRepairService service({{folder.path(QStringLiteral("jsonrepair.min.js"))}, 300ms});
    EXPECT_EQ(service.repair(QStringLiteral("x")).error().description(),
              QStringLiteral("Repair script not found."));
    EXPECT_EQ(service.canRepair(QStringLiteral("x")).errorMessage,
              QStringLiteral("Repair script not found."));

    folder.write(QStringLiteral("jsonrepair.min.js"), QByteArray("// \xc3\x28"));
    const auto unreadable = service.repair(QStringLiteral("x"));
    ASSERT_FALSE(unreadable);
    EXPECT_EQ(unreadable.error().kind, JSONRepairError::Kind::ReadFailed);

    folder.write(QStringLiteral("jsonrepair.min.js"),
                 "function jsonrepair(t) { return '[' + t + ']'; }");
    const auto repaired = service.repair(QStringLiteral("1"));
    ASSERT_TRUE(repaired);
    EXPECT_EQ(repaired.value(), QStringLiteral("[1]"));
}

TEST(JSONRepairService, APathologicalRepairIsStopped)
{
    ScriptFolder folder;
    JSONRepairService service({{folder.write(QStringLiteral("jsonrepair.min.js"),
                                             "function jsonrepair(t) { for (;;) {} }")},
                               200ms});
    const auto check = service.canRepair(QStringLiteral("x"));
    EXPECT_FALSE(check.repairable);
    EXPECT_TRUE(
        check.errorMessage.value_or(QString()).contains(QStringLiteral("ran longer than 200 ms")));
    // The service stays usable.
    EXPECT_FALSE(service.canRepair(QStringLiteral("y")).repairable);
}

// --- HTML minifier ---

TEST(HTMLMinifierService, MinifiesWithTheBundledLibrary)
{
    auto &service = HTMLMinifierService::shared();
    const std::pair<const char *, const char *> cases[] = {
        {"<p>  a   b  </p>\n<!-- note -->\n<p>c</p>", "<p>a b</p><p>c</p>"},
        {"<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\">", "<!doctype html>"},
        {"<input disabled=\"disabled\" class=\"\">", "<input disabled>"},
        {"<script type=\"text/javascript\">var a = 1\nvar b = 2</script>",
         "<script>var a=1;var b=2</script>"}, // semicolons, not line breaks
        {"<style type=\"text/css\">p  {  color : red }</style>",
         "<style>p  {  color : red }</style>"},
    };
    for (const auto &[input, expected] : cases) {
        const auto result = service.minifyHTML(QString::fromUtf8(input));
        ASSERT_TRUE(result) << input << ": " << result.error().description().toStdString();
        EXPECT_EQ(result.value(), QString::fromUtf8(expected)) << input;
    }
}

TEST(HTMLMinifierService, OutcomesOfTheLibrarysPromise)
{
    struct Case
    {
        QByteArray library;
        std::optional<QString> minified;
        QString error;
    };
    const std::vector<Case> cases = {
        {"var HTMLMinifier = { minify: function (h, o) {\n"
         "  return Promise.resolve(h + ':' + o.minifyJS.format.semicolons); } };",
         QStringLiteral("x:true"),
         {}},
        {"var HTMLMinifier = { minify: function () { return Promise.reject(new Error('bad html')); "
         "} };",
         std::nullopt, QStringLiteral("Error: bad html")},
        // A settlement that stores both: the error wins.
        {"var HTMLMinifier = { minify: function () {\n"
         "  return { then: function (ok, bad) { ok('fine'); bad('worse'); } }; } };",
         std::nullopt, QStringLiteral("worse")},
        {"var HTMLMinifier = { minify: function () { return new Promise(function () {}); } };",
         std::nullopt, QStringLiteral("Unknown html-minifier-terser error.")},
        {"var HTMLMinifier = { minify: function () { throw new TypeError('sync'); } };",
         std::nullopt, QStringLiteral("TypeError: sync")},
        {"var HTMLMinifier = {};", std::nullopt,
         QStringLiteral("html-minifier-terser function not available.")},
        {"throw new Error('load failed');", std::nullopt, QStringLiteral("Error: load failed")},
    };
    for (const Case &c : cases) {
        ScriptFolder folder;
        HTMLMinifierService service({{folder.write(QStringLiteral("m.js"), c.library)}, 300ms});
        const auto result = service.minifyHTML(QStringLiteral("x"));
        if (c.minified) {
            ASSERT_TRUE(result) << result.error().description().toStdString();
            EXPECT_EQ(result.value(), *c.minified);
        } else {
            ASSERT_FALSE(result) << c.library.data();
            EXPECT_EQ(result.error().description(), c.error) << c.library.data();
        }
    }
}

TEST(HTMLMinifierService, AnEarlierOutcomeIsNeverReturnedAgain)
{
    ScriptFolder folder;
    HTMLMinifierService service(
        {{folder.write(
             QStringLiteral("m.js"),
             "var HTMLMinifier = { minify: function (h) {\n"
             "  return h === 'first' ? Promise.resolve('one') : new Promise(function () {});\n"
             "} };")},
         300ms});
    EXPECT_EQ(service.minifyHTML(QStringLiteral("first")).value(), QStringLiteral("one"));
    EXPECT_EQ(service.minifyHTML(QStringLiteral("second")).error().description(),
              QStringLiteral("Unknown html-minifier-terser error."));
}

TEST(HTMLMinifierService, AMissingScriptIsLookedForAgain)
{
    ScriptFolder folder;
    HTMLMinifierService service({{folder.path(QStringLiteral("m.js"))}, 300ms});
    EXPECT_EQ(service.minifyHTML(QStringLiteral("x")).error().description(),
              QStringLiteral("html-minifier-terser script not found."));
    folder.write(
        QStringLiteral("m.js"),
        "var HTMLMinifier = { minify: function (h) { return Promise.resolve('[' + h + ']'); } };");
    EXPECT_EQ(service.minifyHTML(QStringLiteral("x")).value(), QStringLiteral("[x]"));
}

// --- HTML beautifier ---

TEST(JSBeautifyService, FormatsWithTheBundledLibrary)
{
    const auto result
        = JSBeautifyService::shared().formatHTML(QStringLiteral("<div><p>x</p></div>"));
    ASSERT_TRUE(result) << result.error().description().toStdString();
    EXPECT_EQ(result.value(), QStringLiteral("<div>\n    <p>x</p>\n</div>"));
}

TEST(JSBeautifyService, AMissingSecondScriptFailsAndTheRetryStartsAfresh)
{
    ScriptFolder folder;
    JSBeautifyService::Configuration configuration;
    for (const char *name : {"beautify.min", "beautify-css.min", "beautify-html.min"})
        configuration.scripts.append({QString::fromLatin1(name),
                                      {folder.path(QLatin1String(name) + QStringLiteral(".js"))}});
    configuration.timeLimit = 300ms;
    JSBeautifyService service(configuration);

    // Counts how often the first script ran in this context.
    folder.write(QStringLiteral("beautify.min.js"),
                 "var loads = (typeof loads === 'undefined' ? 0 : loads) + 1;");
    EXPECT_EQ(service.formatHTML(QStringLiteral("x")).error().description(),
              QStringLiteral("beautify-css.min script not found."));

    folder.write(QStringLiteral("beautify-css.min.js"), "var css_beautify = function () {};");
    folder.write(QStringLiteral("beautify-html.min.js"),
                 "var html_beautify = function (h, o) { return loads + ':' + h + ':' + "
                 "o.indent_size + o.wrap_line_length + o.end_with_newline; };");
    const auto result = service.formatHTML(QStringLiteral("x"));
    ASSERT_TRUE(result) << result.error().description().toStdString();
    EXPECT_EQ(result.value(), QStringLiteral("1:x:40false"));
}

TEST(JSBeautifyService, FunctionResultsAndFailures)
{
    struct Case
    {
        QByteArray library;
        std::optional<QString> formatted;
        QString error;
    };
    const std::vector<Case> cases = {
        {"var html_beautify = function () { return null; };", QStringLiteral("null"), {}},
        {"var html_beautify = function () { return undefined; };", std::nullopt,
         QStringLiteral("Unknown js-beautify error.")},
        {"var html_beautify = function () { throw new Error('nope'); };", std::nullopt,
         QStringLiteral("Error: nope")},
        {"var css_beautify = function () {};", std::nullopt,
         QStringLiteral("html_beautify function not available.")},
        {"throw 'while loading';", std::nullopt, QStringLiteral("while loading")},
        {"var html_beautify = function () { for (;;) {} };", std::nullopt,
         QStringLiteral("The script ran longer than 300 ms and was stopped.")},
    };
    for (const Case &c : cases) {
        ScriptFolder folder;
        JSBeautifyService::Configuration configuration;
        configuration.scripts
            = {{QStringLiteral("beautify.min"), {folder.write(QStringLiteral("b.js"), c.library)}}};
        configuration.timeLimit = 300ms;
        JSBeautifyService service(configuration);
        const auto result = service.formatHTML(QStringLiteral("x"));
        if (c.formatted) {
            ASSERT_TRUE(result) << result.error().description().toStdString();
            EXPECT_EQ(result.value(), *c.formatted);
        } else {
            ASSERT_FALSE(result) << c.library.data();
            EXPECT_EQ(result.error().description(), c.error);
        }
    }
}
