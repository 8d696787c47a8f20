#include "Components/FastTextView/FastTextView.h"
#include "Components/FastTextView/TreeSitterHighlighter.h"
#include "Components/TextViews/TextViewTestSupport.h"
#include "Components/ViewKit/CenteredMessageView.h"
#include "Modules/Data/Converter/ConverterView.h"
#include "Modules/Data/Converter/ConverterViewModel.h"
#include "Navigation/AppEnvironment.h"
#include "Platform/UserDefaults.h"
#include "Settings/SettingsManager.h"
#include "Theme/ThemeManager.h"

#include "support/TestSupport.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

QString newWindowID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Settings and themes over private defaults, light unless a test switches, as the text
// views' own tests have them.
struct Managers : text_view_testing::Environment
{
    Managers()
    {
        environment.settingsManager = settings.get();
        environment.themeManager = themes.get();
    }
    AppEnvironment environment;
};

TEST(ConverterView, ConvertsAsYouTypeAndShowsMessages)
{
    UserDefaults::standard().setBool(QStringLiteral("converter.didLoadDemo"), true);
    ConverterView view(newWindowID(), nullptr);
    view.resize(800, 400);
    view.show();
    QApplication::processEvents();
    EXPECT_EQ(view.overlayText(), QStringLiteral("No Result"));
    ASSERT_TRUE(view.messageView());
    EXPECT_EQ(view.messageView()->iconKind(), QStringLiteral("none"));
    EXPECT_TRUE(waitUntil([&] { return view.inputPane()->textView()->hasFocus(); }));
    EXPECT_TRUE(view.inputPane()->isEditable());
    EXPECT_FALSE(view.outputPane()->isEditable());
    QTest::keyClicks(view.inputPane()->textView(), QStringLiteral("{\"a\": [1, true]}"));
    ASSERT_TRUE(waitUntil([&] { return !view.outputPane()->text().isEmpty(); }));
    EXPECT_EQ(view.outputPane()->text(), QStringLiteral("a:\n- 1\n- true\n"));
    EXPECT_EQ(view.viewModel()->input(), QStringLiteral("{\"a\": [1, true]}"));
    EXPECT_TRUE(view.overlayText().isEmpty());
    EXPECT_FALSE(view.messageView());
    view.inputPane()->textView()->setPlainText(QStringLiteral("{"));
    ASSERT_TRUE(waitUntil([&] { return !view.overlayText().isEmpty(); }));
    EXPECT_TRUE(view.outputPane()->text().isEmpty());
    EXPECT_NE(view.overlayText(), QStringLiteral("No Result"));
    EXPECT_EQ(view.messageView()->iconKind(), QStringLiteral("system"));
    EXPECT_EQ(view.messageView()->titleLabel()->text(), view.viewModel()->error());
}

// A pane is made anew, with its format's grammar, when its format, the theme's name or the
// editor settings change; otherwise it stays, with its text.
TEST(ConverterView, PanesFollowTheirIdentity)
{
    Managers managers;
    UserDefaults::standard().setBool(QStringLiteral("converter.didLoadDemo"), true);
    ConverterView view(newWindowID(), &managers.environment);
    view.viewModel()->setInput(QStringLiteral("{\"k\": 1}"));
    view.resize(800, 400);
    view.show();
    ASSERT_TRUE(waitUntil([&] { return view.outputPane()->text() == QStringLiteral("k: 1\n"); }));
    EXPECT_EQ(view.inputPane()->syntax(), QStringLiteral("json"));
    EXPECT_EQ(view.outputPane()->syntax(), QStringLiteral("yaml"));
    ASSERT_TRUE(view.outputPane()->highlighter());
    EXPECT_EQ(view.paneIdentity(DataFormat::toml),
              QStringLiteral("toml ") + managers.themes->theme().name + u' '
                  + managers.settings->settingsID());

    QPointer<FastTextView> input = view.inputPane();
    QPointer<FastTextView> output = view.outputPane();
    view.viewModel()->setOutputFormat(DataFormat::csv);
    EXPECT_EQ(view.inputPane(), input.data());
    EXPECT_TRUE(output.isNull());
    EXPECT_EQ(view.outputPane()->syntax(), QStringLiteral("csv"));
    EXPECT_FALSE(view.outputPane()->highlighter());
    EXPECT_FALSE(view.outputPane()->isEditable());
    EXPECT_EQ(view.outputPane()->text(), view.viewModel()->output());

    output = view.outputPane();
    managers.settings->setEditorFontSize(17);
    EXPECT_TRUE(input.isNull());
    EXPECT_TRUE(output.isNull());
    EXPECT_EQ(view.inputPane()->text(), QStringLiteral("{\"k\": 1}"));
    EXPECT_TRUE(view.inputPane()->isEditable());

    input = view.inputPane();
    managers.setDark(true);
    EXPECT_TRUE(input.isNull());
    EXPECT_TRUE(view.paneIdentity(DataFormat::json).contains(managers.themes->theme().name));
    // The new input pane still hands its edits to the model.
    QTest::keyClicks(view.inputPane()->textView(), QStringLiteral(" "));
    ASSERT_TRUE(waitUntil([&] { return view.viewModel()->input().size() == 9; }));
}

TEST(ConverterView, ReadAndSaveFailuresAreShown)
{
    QTemporaryDir dir;
    ConverterView view(newWindowID(), nullptr);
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

namespace {

QStringList s_messages;

void keepMessage(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtDebugMsg || type == QtInfoMsg)
        s_messages << message;
}

} // namespace

TEST(ConverterView, ItsTextPanesPrintNoDebugLines)
{
    s_messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(&keepMessage);
    {
        UserDefaults::standard().setBool(QStringLiteral("converter.didLoadDemo"), true);
        auto view = std::make_unique<ConverterView>(newWindowID(), nullptr);
        view->resize(800, 400);
        view->show();
        view->viewModel()->setInput(QStringLiteral("{\"name\": \"brindlex\", \"other\": 1}"));
        ASSERT_TRUE(waitUntil([&] { return !view->outputPane()->text().isEmpty(); }));
        // A new output format makes the result pane anew: one pane dropped, one made.
        view->viewModel()->setOutputFormat(DataFormat::xml);
        spinEventLoop(5);
    }
    qInstallMessageHandler(previous);
    EXPECT_EQ(s_messages, QStringList()) << "the text panes print nothing while made and dropped";
}
