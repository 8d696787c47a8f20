#include "Modules/Data/Converter/ConverterViewModel.h"
#include "Platform/UserDefaults.h"

#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

QString newWindow()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

TEST(ConverterViewModel, ANewWindowDefaultsToJsonAndYaml)
{
    UserDefaults::standard().setBool(QStringLiteral("converter.didLoadDemo"), true);
    ConverterViewModel model(newWindow());
    EXPECT_EQ(model.inputFormat(), DataFormat::json);
    EXPECT_EQ(model.outputFormat(), DataFormat::yaml);
    model.screenDidAppear();
    EXPECT_TRUE(model.input().isEmpty());
    EXPECT_TRUE(model.output().isEmpty());
    EXPECT_TRUE(model.error().isEmpty());
}

TEST(ConverterViewModel, TheDemoLoadsOnceIntoAnEmptyInput)
{
    UserDefaults::standard().remove(QStringLiteral("converter.didLoadDemo"));
    ConverterViewModel first(newWindow());
    first.screenDidAppear();
    EXPECT_FALSE(first.input().isEmpty());
    EXPECT_TRUE(first.output().startsWith(QStringLiteral("name: Brindlex\n")));
    EXPECT_TRUE(UserDefaults::standard().boolValue(QStringLiteral("converter.didLoadDemo")));
    ConverterViewModel second(newWindow());
    second.screenDidAppear();
    EXPECT_TRUE(second.input().isEmpty());
}

TEST(ConverterViewModel, TypingConvertsOnceAfterTheQuietPeriod)
{
    ConverterViewModel model(newWindow());
    int conversions = 0;
    QObject::connect(&model, &ConverterViewModel::resultChanged, [&] {
        if (!model.output().isEmpty())
            ++conversions;
    });
    model.setInput(QStringLiteral("{\"a\""));
    spinEventLoop(100);
    model.setInput(QStringLiteral("{\"a\":"));
    spinEventLoop(100);
    QElapsedTimer timer;
    timer.start();
    model.setInput(QStringLiteral("{\"a\":1}"));
    ASSERT_TRUE(waitUntil([&] { return !model.output().isEmpty(); }));
    EXPECT_GE(timer.elapsed(), 390);
    EXPECT_EQ(model.output(), QStringLiteral("a: 1\n"));
    spinEventLoop(500);
    EXPECT_EQ(conversions, 1);
    // A format change converts at once.
    model.setOutputFormat(DataFormat::toml);
    EXPECT_EQ(model.output(), QStringLiteral("a = 1\n"));
    model.setOutputFormat(DataFormat::csv);
    EXPECT_EQ(model.output(), QStringLiteral("a\n1\n"));
    model.setInputFormat(DataFormat::xml);
    EXPECT_TRUE(model.output().isEmpty());
    EXPECT_TRUE(model.error().startsWith(QStringLiteral("Failed to parse XML: ")));
}

TEST(ConverterViewModel, SwapPutsTheOutputIntoTheInput)
{
    ConverterViewModel model(newWindow());
    model.setInput(QStringLiteral("{\"k\": [1, 2]}"));
    model.convert();
    model.swapFormats();
    EXPECT_EQ(model.input(), QStringLiteral("k:\n- 1\n- 2\n"));
    EXPECT_EQ(model.inputFormat(), DataFormat::yaml);
    EXPECT_EQ(model.outputFormat(), DataFormat::json);
    EXPECT_EQ(model.output(), QStringLiteral("{\n  \"k\": [\n    1,\n    2\n  ]\n}"));
}

TEST(ConverterViewModel, LoadingAndSavingFiles)
{
    QTemporaryDir dir;
    ConverterViewModel model(newWindow());
    model.clearRecentFiles();
    const QString yml = dir.filePath("config.YML");
    writeFile(yml, "a: 1\n");
    EXPECT_FALSE(model.loadFile(yml));
    EXPECT_EQ(model.inputFormat(), DataFormat::yaml);
    EXPECT_EQ(model.input(), QStringLiteral("a: 1\n"));
    ASSERT_EQ(model.recentFiles().size(), 1);
    const QString other = dir.filePath("notes.txt");
    writeFile(other, "caf\xe9");
    EXPECT_FALSE(model.loadFile(other));
    EXPECT_EQ(model.inputFormat(), DataFormat::yaml);
    EXPECT_EQ(model.input(), QStringLiteral("caf\uFFFD"));
    const auto problem = model.loadFile(dir.filePath("missing.json"));
    ASSERT_TRUE(problem);
    EXPECT_TRUE(problem->contains(QStringLiteral("missing.json")));
    EXPECT_EQ(model.input(), QStringLiteral("caf\uFFFD"));

    model.setInputFormat(DataFormat::json);
    model.setInput(QStringLiteral("{\"x\": true}"));
    model.setOutputFormat(DataFormat::toml);
    EXPECT_EQ(model.proposedSaveName(), QStringLiteral("converted.toml"));
    const QString target = dir.filePath("out.toml");
    EXPECT_FALSE(model.saveOutput(target));
    EXPECT_EQ(readFile(target), QByteArray("x = true\n"));
    const auto saveProblem = model.saveOutput(dir.filePath("no/folder/out.toml"));
    EXPECT_TRUE(saveProblem);
}

TEST(ConverterViewModel, LargeInputsConvertInTheBackground)
{
    ConverterViewModel model(newWindow());
    QString big = QStringLiteral("[");
    for (int i = 0; i < 30000; ++i)
        big += QStringLiteral("{\"id\":%1,\"name\":\"n%1\"},").arg(i);
    big += QStringLiteral("{}]");
    // The conversion the quiet period starts; no other follows it.
    bool started = false;
    QObject::connect(&model, &ConverterViewModel::resultChanged,
                     [&] { started = started || model.isConverting(); });
    model.setInput(big);
    ASSERT_TRUE(waitUntil([&] { return started && !model.isConverting(); }, 20000));
    EXPECT_TRUE(model.output().startsWith(QStringLiteral("- id: 0\n  name: n0\n")));
}

} // namespace
