#include "Modules/Text/TextCompare/TextCompareViewModel.h"

#include "Platform/UserDefaults.h"

#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

class Host final : public TextCompareHost
{
public:
    std::optional<QString> answer;
    void presentOpenPanel(std::function<void(std::optional<QString>)> completion) override
    {
        completion(answer);
    }
};

class TextCompareTest : public testing::Test
{
protected:
    QTemporaryDir dir;
    UserDefaults defaults {dir.path() + QStringLiteral("/defaults.json")};
    Host host;
    QString window = QUuid::createUuid().toString(QUuid::WithoutBraces);

    static void waitForRun(TextCompareViewModel &model)
    {
        ASSERT_TRUE(waitUntil([&] { return !model.isLoading(); }, 20000));
    }
};

TEST_F(TextCompareTest, TheDemonstrationFillsTheFirstEmptyWindowOnce)
{
    TextCompareViewModel first(window, &host, defaults);
    first.loadTexts();
    EXPECT_FALSE(first.originalText().isEmpty());
    EXPECT_FALSE(first.updatedText().isEmpty());
    EXPECT_TRUE(first.didLoadDemo());
    waitForRun(first);
    ASSERT_TRUE(first.diffResult());
    EXPECT_EQ(readFile(first.originalTextURL()), first.originalText().toUtf8());
    EXPECT_EQ(readFile(first.updatedTextURL()), first.updatedText().toUtf8());

    TextCompareViewModel second(QUuid::createUuid().toString(QUuid::WithoutBraces), &host, defaults);
    second.loadTexts();
    EXPECT_TRUE(second.originalText().isEmpty());
    EXPECT_TRUE(second.showsEmptyMessage());
    waitForRun(second);
    // A run happened and saved both (empty) files.
    EXPECT_TRUE(QFile::exists(second.updatedTextURL()));
}

TEST_F(TextCompareTest, TextsComeBackFromTheWindowsFiles)
{
    defaults.setBool("textCompare.didLoadDemo", true);
    {
        TextCompareViewModel model(window, &host, defaults);
        model.loadTexts();
        model.setOriginalText(QStringLiteral("left"));
        model.setUpdatedText(QStringLiteral("right"));
        // Saved soon after the edit, whether or not a run has finished.
        ASSERT_TRUE(waitUntil([&] { return readFile(model.updatedTextURL()) == "right"; }));
        waitForRun(model);
    }
    TextCompareViewModel again(window, &host, defaults);
    again.loadTexts();
    EXPECT_EQ(again.originalText(), "left");
    EXPECT_EQ(again.updatedText(), "right");
    waitForRun(again);
}

TEST_F(TextCompareTest, SwappingExchangesAndSavesAtOnce)
{
    defaults.setBool("textCompare.didLoadDemo", true);
    TextCompareViewModel model(window, &host, defaults);
    model.loadTexts();
    model.setOriginalText(QStringLiteral("a"));
    model.setUpdatedText(QStringLiteral("b"));
    model.swapTexts();
    EXPECT_EQ(model.originalText(), "b");
    EXPECT_EQ(readFile(model.originalTextURL()), "b");
    EXPECT_EQ(readFile(model.updatedTextURL()), "a");
    waitForRun(model);
    EXPECT_EQ(model.diffResult()->lines(0, model.diffResult()->lineCount()).text, "1    - b\n  1  + a\n");
}

TEST_F(TextCompareTest, TheModeIsKeptPerWindowAndAnUnknownValueReadsAsWord)
{
    TextCompareViewModel model(window, &host, defaults);
    EXPECT_EQ(model.diffMode(), DiffMode::line);
    model.setDiffMode(DiffMode::word);
    EXPECT_EQ(defaults.string("textCompare." + window + ".diffMode"), "word");
    TextCompareViewModel other(QUuid::createUuid().toString(QUuid::WithoutBraces), &host, defaults);
    EXPECT_EQ(other.diffMode(), DiffMode::line);
    defaults.setString("textCompare." + window + ".diffMode", "sideways");
    EXPECT_EQ(model.diffMode(), DiffMode::word);
    waitForRun(model);
}

TEST_F(TextCompareTest, AFileThatIsNotUTF8LeavesThePaneUnchanged)
{
    TextCompareViewModel model(window, &host, defaults);
    model.setOriginalText(QStringLiteral("kept"));
    const QString bad = dir.path() + QStringLiteral("/bad.txt");
    writeFile(bad, "\xFF\xFE\xFD");
    host.answer = bad;
    {
        StdoutCapture out;
        LogCapture log;
        model.openLeftFile();
        EXPECT_EQ(out.text(), "") << "diagnostics never go to standard output";
        ASSERT_EQ(log.lines().size(), 1);
        EXPECT_TRUE(log.lines().constFirst().startsWith(QStringLiteral("Failed to read file: ")));
    }
    EXPECT_EQ(model.originalText(), "kept");
    const QString good = dir.path() + QStringLiteral("/good.txt");
    writeFile(good, "from file");
    host.answer = good;
    model.openRightFile();
    EXPECT_EQ(model.updatedText(), "from file");
    host.answer.reset();
    model.openLeftFile();
    EXPECT_EQ(model.originalText(), "kept");
    waitForRun(model);
}

TEST_F(TextCompareTest, OnlyTheLastOfManyQuickRunsIsShown)
{
    defaults.setBool("textCompare.didLoadDemo", true);
    TextCompareViewModel model(window, &host, defaults);
    QString text;
    for (int i = 0; i < 3000; ++i)
        text += QString::number(i) + u'\n';
    model.setOriginalText(text);
    for (int i = 0; i < 10; ++i)
        model.setUpdatedText(text + QString::number(i));
    waitForRun(model);
    const auto result = model.diffResult();
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->line(result->lineCount() - 1).text.contains(u"+ 9"));
    EXPECT_FALSE(model.showLoadingIndicator());
}

} // namespace
