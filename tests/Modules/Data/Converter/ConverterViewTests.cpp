#include "Modules/Data/Converter/ConverterView.h"
#include "Modules/Data/Converter/ConverterViewModel.h"
#include "Platform/UserDefaults.h"

#include "support/TestSupport.h"

#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

TEST(ConverterView, ConvertsAsYouTypeAndShowsMessages)
{
    UserDefaults::standard().setBool(QStringLiteral("converter.didLoadDemo"), true);
    ConverterView view(QUuid::createUuid().toString(QUuid::WithoutBraces), nullptr);
    view.resize(800, 400);
    view.show();
    QApplication::processEvents();
    EXPECT_EQ(view.overlayText(), QStringLiteral("No Result"));
    EXPECT_TRUE(waitUntil([&] { return view.inputPane()->hasFocus(); }));
    QTest::keyClicks(view.inputPane(), QStringLiteral("{\"a\": [1, true]}"));
    ASSERT_TRUE(waitUntil([&] { return !view.outputPane()->toPlainText().isEmpty(); }));
    EXPECT_EQ(view.outputPane()->toPlainText(), QStringLiteral("a:\n- 1\n- true\n"));
    EXPECT_TRUE(view.overlayText().isEmpty());
    view.inputPane()->setPlainText(QStringLiteral("{"));
    ASSERT_TRUE(waitUntil([&] { return !view.overlayText().isEmpty(); }));
    EXPECT_TRUE(view.outputPane()->toPlainText().isEmpty());
    EXPECT_NE(view.overlayText(), QStringLiteral("No Result"));
}

TEST(ConverterView, ReadAndSaveFailuresAreShown)
{
    QTemporaryDir dir;
    ConverterView view(QUuid::createUuid().toString(QUuid::WithoutBraces), nullptr);
    QStringList problems;
    view.showProblem = [&](const QString &message) { problems << message; };
    view.chooseOpenPath = [&] { return dir.filePath("gone.json"); };
    view.openFile();
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems.front().contains(QStringLiteral("gone.json")));
    view.viewModel()->setInput(QStringLiteral("{\"k\":1}"));
    view.viewModel()->convert();
    view.chooseSavePath = [&](const QString &name, const QString &extension) {
        EXPECT_EQ(name, QStringLiteral("converted.yaml"));
        EXPECT_EQ(extension, QStringLiteral("yaml"));
        return dir.filePath("missing/folder/converted.yaml");
    };
    view.saveOutputFile();
    EXPECT_EQ(problems.size(), 2);
    view.chooseSavePath = [&](const QString &, const QString &) { return dir.filePath("ok.yaml"); };
    view.saveOutputFile();
    EXPECT_EQ(problems.size(), 2);
    EXPECT_EQ(readFile(dir.filePath("ok.yaml")), QByteArray("k: 1\n"));
}

} // namespace
