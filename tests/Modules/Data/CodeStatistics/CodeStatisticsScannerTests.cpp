#include "Modules/Data/CodeStatistics/CodeStatisticsScanner.h"

#include <QDir>
#include <QJsonArray>
#include <QTimeZone>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <thread>

using CodeStatisticsScanner::Testing::countLines;
using CodeStatisticsScanner::Testing::languageName;
using CodeStatisticsScanner::Testing::LineCounts;

namespace {

struct LanguageCase
{
    const char *fileName;
    const char *language; // empty: no language
};

TEST(CodeLanguageDefinitions, MatchFileNamesBeforeExtensionsAndOnlyTheLastExtension)
{
    const LanguageCase cases[] = {
        {"main.swift", "Swift"},       {"Main.SWIFT", "Swift"},      {"util.h", "C++"},
        {"util.H", "C++"},             {"util.c", "C"},              {"bundle.min.js", "JavaScript"},
        {"types.d.ts", "TypeScript"},  {"Dockerfile", "Dockerfile"}, {"Makefile", "Makefile"},
        {"makefile", ""},              {"dockerfile", ""},           {"GNUmakefile", ""},
        {"Dockerfile.dev", ""},        {"CMakeLists.txt", "CMake"},  {"notes.txt", ""},
        {"build.cmake", "CMake"},      {"Info.plist", "XML"},        {"schema.xsd", "XML"},
        {"settings.jsonc", "JSON"},    {"page.mdx", "Markdown"},     {"script.pyw", "Python"},
        {"app.kt", "Kotlin"},          {"build.gradle.kts", "Kotlin"}, {"LICENSE", ""},
        {"archive.tar.gz", ""},        {"app.js.map", ""},           {"Gemfile.lock", ""},
        {"page.astro", "Astro"},       {"query.sql", "SQL"},         {"init.lua", "Lua"},
        {"analysis.R", "R"},           {"build.sc", "Scala"},        {"main.rs", "Rust"},
    };
    for (const LanguageCase &c : cases)
        EXPECT_EQ(languageName(QString::fromUtf8(c.fileName)), QString::fromUtf8(c.language))
            << c.fileName;
}

TEST(CodeLanguageDefinitions, HoldThirtyThreeLanguagesInTableOrder)
{
    const QStringList names = CodeStatisticsScanner::Testing::languageNames();
    ASSERT_EQ(names.size(), 33);
    EXPECT_EQ(names.first(), "Swift");
    EXPECT_EQ(names.at(15), "Astro");
    EXPECT_EQ(names.last(), "CMake");
}

struct LineCase
{
    const char *name;
    const char *language;
    const char *text;
    LineCounts expected; // code, comments, blanks
};

class LineClasses : public testing::TestWithParam<LineCase>
{
};

TEST_P(LineClasses, AreCounted)
{
    const LineCase &c = GetParam();
    EXPECT_EQ(countLines(c.text, QString::fromUtf8(c.language)), c.expected) << c.name;
}

const LineCase lineCases[] = {
    {"empty", "C", "", {0, 0, 0}},
    {"oneLineWithBreak", "C", "int a;\n", {1, 0, 0}},
    {"twoFinalBreaks", "C", "int a;\n\n", {1, 0, 1}},
    {"onlyABreak", "C", "\n", {0, 0, 1}},
    {"lastLineWithoutBreak", "C", "a;\nb;", {2, 0, 0}},
    {"carriageReturnLineFeed", "C", "a;\r\nb;\r\n\r\n", {2, 0, 1}},
    {"loneCarriageReturns", "C", "a;\rb;\r", {2, 0, 0}},
    {"unicodeBreaks", "C", "a;\u2028b;\u2029c;\xC2\x85" "d;", {4, 0, 0}},
    {"spacesAndTabs", "C", " \t \n", {0, 0, 1}},
    {"blankInsideBlockComment", "C", "/*\n \t\n*/\n", {0, 2, 1}},
    {"codeThenLineComment", "C", "x = 1; // note\n", {1, 0, 0}},
    {"onlyLineComment", "C", "   // note\n", {0, 1, 0}},
    {"blockThenCode", "C", "/* a */ x = 1;\n", {1, 0, 0}},
    {"threeCommentLines", "C", "/* a\n b\n c */\n", {0, 3, 0}},
    {"closeThenCode", "C", "/* a\n */ x;\n", {1, 1, 0}},
    {"codeOpensComment", "C", "x; /* a\n b\n*/\n", {1, 2, 0}},
    {"commentTokensInString", "C", "s = \"/* // \";\nt;\n", {2, 0, 0}},
    {"escapedQuote", "C", "s = \"a\\\" /* \";\nt;\n", {2, 0, 0}},
    {"twoBackslashesEndString", "C", "s = \"a\\\\\" /* c\nd */\n", {1, 1, 0}},
    {"openQuoteEndsAtLineEnd", "C", "s = \"abc /*\nx;\n", {2, 0, 0}},
    {"noNesting", "C", "/* a /* b */ */\n", {1, 0, 0}},
    {"luaBlockBeforePrefix", "Lua", "--[[ a\nb ]]\nx = 1\n", {1, 2, 0}},
    {"luaLineComment", "Lua", "-- note\n", {0, 1, 0}},
    {"markdownHasNoComments", "Markdown", "# Title\n\n<!-- x -->\n", {2, 0, 1}},
    {"pythonDocstringIsCode", "Python", "\"\"\"doc\"\"\"\n# comment\n", {1, 1, 0}},
    {"openCommentRunsToEnd", "C", "/* open\nx;\ny;\n", {0, 3, 0}},
    {"phpHashComment", "PHP", "# note\n$a = 1; # tail\n", {1, 1, 0}},
    {"htmlCommentOnly", "HTML", "<!-- a -->\n<p>x</p>\n", {1, 1, 0}},
    {"astroSecondPair", "Astro", "/* a */\n<!-- b\n-->\n", {0, 3, 0}},
    {"combiningMarkBreaksToken", "C", "/\u0301/ x\n", {1, 0, 0}},
    {"combiningMarkOnQuote", "C", "\"\u0301 /* x\ny\n", {1, 1, 0}},
    {"nonBreakingSpaceIsBlank", "C", "\u00A0\u3000\t\n", {0, 0, 1}},
    {"ideographicSpaceBeforeComment", "C", "\u3000// x\n", {0, 1, 0}},
    {"emojiIsCode", "C", "\U0001F600\n", {1, 0, 0}},
    {"verticalTabBreaks", "C", "a;\vb;\f", {2, 0, 0}},
};

INSTANTIATE_TEST_SUITE_P(CodeStatisticsScanner, LineClasses, testing::ValuesIn(lineCases),
                         [](const testing::TestParamInfo<LineCase> &info) {
                             return std::string(info.param.name);
                         });

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

CodeStatisticsResult scanned(const QString &folder, int threads = 0)
{
    std::atomic<bool> cancelled{false};
    auto outcome = CodeStatisticsScanner::scan(folder, cancelled, {threads});
    EXPECT_TRUE(outcome.result.has_value());
    return outcome.result.value_or(CodeStatisticsResult{});
}

const CodeLanguageStatistics *row(const CodeStatisticsResult &result, const char *language)
{
    for (const CodeLanguageStatistics &entry : result.languages) {
        if (entry.language == QLatin1String(language))
            return &entry;
    }
    return nullptr;
}

TEST(CodeStatisticsScanner, WalksTheTreeCountingSkippingAndIgnoringAsTheRulesSay)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    writeFile(root + "/src/main.c", "int main(void)\n{\n    return 0; // done\n}\n\n/* end */\n");
    writeFile(root + "/src/util.h", "#pragma once\n");
    writeFile(root + "/src/empty.py", "");
    writeFile(root + "/build.sh", "echo hi\n");
    writeFile(root + "/Build/gen.c", "int x;\n");
    writeFile(root + "/Vendor/lib.c", "int x;\n");
    writeFile(root + "/Node_Modules/pkg/index.js", "x;\n");
    writeFile(root + "/.hidden/x.c", "int x;\n");
    writeFile(root + "/.secret.c", "int x;\n");
    writeFile(root + "/Tool.app/Contents/main.swift", "let x = 1\n");
    writeFile(root + "/package-lock.json", "{}\n");
    writeFile(root + "/pnpm-lock.yaml", "a: 1\n");
    writeFile(root + "/yarn.lock", "x\n");
    writeFile(root + "/app.min.js", "x;\n");
    writeFile(root + "/site.min.css", "a{}\n");
    writeFile(root + "/app.js.map", "{}\n");
    writeFile(root + "/README", "text\n");
    writeFile(root + "/utf16.c", QByteArray("i\0n\0t\0", 6));
    writeFile(root + "/latin1.c", "caf\xE9;\n");
    writeFile(root + "/bom.c", "\xEF\xBB\xBFint x;\n");
    writeFile(root + "/docs/guide.md", "# Guide\n\nText\n");
    ASSERT_EQ(::symlink((root + "/src/main.c").toUtf8().constData(),
                        (root + "/link.c").toUtf8().constData()), 0);
    ASSERT_EQ(::symlink((root + "/src").toUtf8().constData(),
                        (root + "/linked-src").toUtf8().constData()), 0);
    // A pipe named like a source file is never opened, so the scan cannot block on it.
    ASSERT_EQ(::mkfifo((root + "/pipe.c").toUtf8().constData(), 0600), 0);

    const CodeStatisticsResult result = scanned(root);
    const CodeLanguageStatistics *c = row(result, "C");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->files, 2); // main.c and bom.c
    EXPECT_EQ(c->codeLines, 5);
    EXPECT_EQ(c->commentLines, 1);
    EXPECT_EQ(c->blankLines, 1);
    ASSERT_NE(row(result, "C++"), nullptr);
    EXPECT_EQ(row(result, "C++")->codeLines, 1);
    ASSERT_NE(row(result, "Python"), nullptr);
    EXPECT_EQ(row(result, "Python")->files, 1);
    EXPECT_EQ(row(result, "Python")->totalLines(), 0);
    ASSERT_NE(row(result, "Shell"), nullptr);
    ASSERT_NE(row(result, "Markdown"), nullptr);
    EXPECT_EQ(row(result, "Markdown")->codeLines, 2);
    EXPECT_EQ(row(result, "Swift"), nullptr);
    EXPECT_EQ(row(result, "JavaScript"), nullptr);
    // Two lock files, two minified files, the UTF-16 file and the Latin-1 file.
    EXPECT_EQ(result.skippedFiles, 6);
    EXPECT_EQ(result.folderPath, root);
    EXPECT_EQ(result.files(), 6);
    // Most code first; equal code lines by name.
    ASSERT_GE(result.languages.size(), 2);
    EXPECT_EQ(result.languages.first().language, "C");
}

TEST(CodeStatisticsScanner, OrdersTiesByNameIgnoringCase)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("a.rs"), "x\n");
    writeFile(dir.filePath("a.go"), "x\n");
    writeFile(dir.filePath("a.c"), "x\n");
    writeFile(dir.filePath("b.c"), "y\n");
    const CodeStatisticsResult result = scanned(dir.path(), 2);
    ASSERT_EQ(result.languages.size(), 3);
    EXPECT_EQ(result.languages[0].language, "C");
    EXPECT_EQ(result.languages[1].language, "Go");
    EXPECT_EQ(result.languages[2].language, "Rust");
}

TEST(CodeStatisticsScanner, ReadsAFileAtTheSizeLimitAndSkipsOneByteMore)
{
    QTemporaryDir dir;
    QByteArray text(20971520, 'x');
    text[text.size() - 1] = '\n';
    writeFile(dir.filePath("limit.c"), text);
    writeFile(dir.filePath("over.c"), text + "y");
    const CodeStatisticsResult result = scanned(dir.path());
    ASSERT_EQ(result.languages.size(), 1);
    EXPECT_EQ(result.languages[0].files, 1);
    EXPECT_EQ(result.languages[0].codeLines, 1);
    EXPECT_EQ(result.skippedFiles, 1);
}

TEST(CodeStatisticsScanner, FailsForAFolderThatCannotBeOpened)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("file.c"), "x\n");
    std::atomic<bool> cancelled{false};
    for (const QString &path : {dir.filePath("missing"), dir.filePath("file.c")}) {
        const auto outcome = CodeStatisticsScanner::scan(path, cancelled);
        EXPECT_FALSE(outcome.result);
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(*outcome.error, CodeStatisticsScanner::ScannerError::folderUnavailable);
        EXPECT_EQ(CodeStatisticsScanner::description(*outcome.error),
                  "The selected folder could not be opened.");
    }
}

TEST(CodeStatisticsScanner, AFolderWithoutSourcesGivesAnEmptyList)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("notes.txt"), "x\n");
    writeFile(dir.filePath("package-lock.json"), "{}\n");
    const CodeStatisticsResult result = scanned(dir.path());
    EXPECT_TRUE(result.languages.isEmpty());
    EXPECT_EQ(result.totalLines(), 0);
    EXPECT_EQ(result.skippedFiles, 1);
}

TEST(CodeStatisticsScanner, StopsWhenCancelledAndReturnsNothing)
{
    QTemporaryDir dir;
    for (int folder = 0; folder < 40; ++folder) {
        for (int file = 0; file < 50; ++file)
            writeFile(dir.filePath(QStringLiteral("d%1/f%2.c").arg(folder).arg(file)), "int x;\n");
    }
    std::atomic<bool> cancelled{true};
    const auto outcome = CodeStatisticsScanner::scan(dir.path(), cancelled);
    EXPECT_FALSE(outcome.result);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(*outcome.error, CodeStatisticsScanner::ScannerError::cancelled);

    // Cancelled from another thread while it runs.
    std::atomic<bool> later{false};
    std::thread canceller([&] { later = true; });
    const auto raced = CodeStatisticsScanner::scan(dir.path(), later);
    canceller.join();
    // Either it finished before the flag was seen, or it reports the cancellation.
    EXPECT_TRUE(raced.result || raced.error == CodeStatisticsScanner::ScannerError::cancelled);
    if (raced.result) {
        EXPECT_EQ(raced.result->files(), 2000);
    }
}

TEST(CodeStatisticsScanner, ManyReadersCountTheSameAsOne)
{
    QTemporaryDir dir;
    for (int file = 0; file < 300; ++file)
        writeFile(dir.filePath(QStringLiteral("s/f%1.%2").arg(file).arg(file % 2 ? "c" : "py")),
                  QByteArray("# c\nx\n\n").repeated(file % 7 + 1));
    const CodeStatisticsResult one = scanned(dir.path(), 1);
    const CodeStatisticsResult many = scanned(dir.path(), 6);
    EXPECT_EQ(one.languages, many.languages);
    EXPECT_EQ(one.files(), 300);
}

TEST(CodeStatisticsResult, RoundTripsThroughItsStoredFormAndRefusesMissingKeys)
{
    CodeStatisticsResult result;
    result.folderPath = QStringLiteral("/tmp/My Project");
    result.scannedAt = QDateTime::fromMSecsSinceEpoch(1700000000123, QTimeZone::utc());
    result.languages = {{"C", 2, 10, 3, 1}, {"Go", 1, 4, 0, 0}};
    result.skippedFiles = 5;
    const QJsonObject json = result.toJson();
    EXPECT_EQ(json.value("folderURL").toString(), "file:///tmp/My%20Project/");
    EXPECT_NEAR(json.value("scannedAt").toDouble(), 1700000000.123 - 978307200.0, 1e-6);
    EXPECT_EQ(CodeStatisticsResult::fromJson(json), result);
    for (const char *key : {"folderURL", "scannedAt", "languages", "skippedFiles"}) {
        QJsonObject broken = json;
        broken.remove(QLatin1String(key));
        EXPECT_FALSE(CodeStatisticsResult::fromJson(broken)) << key;
    }
    QJsonObject wrongKind = json;
    wrongKind.insert("skippedFiles", "5");
    EXPECT_FALSE(CodeStatisticsResult::fromJson(wrongKind));
    QJsonObject badRow = json;
    badRow.insert("languages", QJsonArray{QJsonObject{{"language", "C"}, {"files", 1}}});
    EXPECT_FALSE(CodeStatisticsResult::fromJson(badRow));
}

} // namespace
