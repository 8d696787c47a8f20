// The Markdown editor's window under the offscreen platform, with the real web preview: the live
// preview puts new text in place without page scripts, the front matter stays out, the preview
// switch and the scrolling bridge.
#include "Components/CodeEditor/CodeEditorView.h"
#include "Components/MarkdownRendering/MarkdownRenderingView.h"
#include "Modules/Text/MarkdownEditor/MarkdownView.h"
#include "Modules/Text/MarkdownEditor/MarkdownViewModel.h"
#include "Navigation/AppEnvironment.h"
#include "Platform/UserDefaults.h"
#include "Platform/WebPreview.h"
#include "Settings/SettingsManager.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

[[maybe_unused]] const bool prepared = [] {
    WebPreview::prepareApplication();
    return true;
}();

class MarkdownWindow : public testing::Test
{
protected:
    testing_support::TemporaryXdgFolders folders;
    SettingsManager settings{UserDefaults::standard()};
    AppEnvironment environment{nullptr, nullptr, &settings};
    QWidget top;
    MarkdownView *view = nullptr;

    void open(const QString &text)
    {
        UserDefaults::standard().setBool(QStringLiteral("markdown.didLoadDemo"), true);
        UserDefaults::standard().setString(QStringLiteral("markdown.w1.input"), text);
        view = new MarkdownView(QStringLiteral("w1"), &environment, &top);
        auto *layout = new QVBoxLayout(&top);
        layout->addWidget(view);
        top.resize(1000, 700);
        top.show();
    }
    QString pageBody()
    {
        QString body;
        bool done = false;
        view->preview()->preview()->runApplicationScript(QStringLiteral("document.body.innerHTML"),
                                                         [&](const QVariant &value) {
                                                             body = value.toString();
                                                             done = true;
                                                         });
        testing_support::waitUntil([&] { return done; }, 20000);
        return body;
    }
};

} // namespace

TEST_F(MarkdownWindow, ThePreviewShowsTheBodyWithoutFrontMatterAndFollowsTyping)
{
    open(QStringLiteral("---\ntitle: hidden value\n---\n# First Heading\n\ntext\n"));
    ASSERT_NE(view->preview()->preview(), nullptr);
    EXPECT_FALSE(view->preview()->preview()->isJavaScriptEnabled());
    ASSERT_TRUE(testing_support::waitUntil(
        [&] { return pageBody().contains(QStringLiteral("id=\"first-heading\"")); }, 30000));
    EXPECT_FALSE(pageBody().contains(QStringLiteral("hidden value")));

    view->viewModel()->editorTextChanged(QStringLiteral("# Second\n\n| a | b |\n|---|---|\n| 1 | 2 |\n"));
    ASSERT_TRUE(testing_support::waitUntil(
        [&] { return pageBody().contains(QStringLiteral("id=\"second\"")); }, 30000));
    EXPECT_TRUE(pageBody().contains(QStringLiteral("<table>")));
}

TEST_F(MarkdownWindow, HidingThePreviewGreysOutSynchronisedScrolling)
{
    open(QStringLiteral("text"));
    EXPECT_TRUE(view->previewPane()->isVisible());
    view->previewPanelAction()->trigger();
    EXPECT_FALSE(view->previewPane()->isVisible());
    EXPECT_FALSE(view->synchronizeScrollingAction()->isEnabled());
    view->previewPanelAction()->trigger();
    EXPECT_TRUE(view->previewPane()->isVisible());
    EXPECT_TRUE(view->synchronizeScrollingAction()->isEnabled());
}

TEST_F(MarkdownWindow, TheBridgeScrollsThePreviewAndReportsNoEcho)
{
    QString text;
    for (int i = 0; i < 300; ++i)
        text += QStringLiteral("Paragraph %1 of a long document.\n\n").arg(i);
    open(text);
    MarkdownRenderingView *preview = view->preview();
    ASSERT_TRUE(testing_support::waitUntil([&] { return preview->scrollProgress().has_value(); }, 30000));
    QList<double> reported;
    preview->setOnScrollProgressChange([&](double p) { reported.append(p); });
    preview->scrollBridge()->applyScrollProgress(0.5);
    ASSERT_TRUE(testing_support::waitUntil(
        [&] { return std::abs(preview->scrollProgress().value_or(0) - 0.5) < 0.02; }, 20000));
    testing_support::spinEventLoop(100);
    EXPECT_TRUE(reported.isEmpty());
}

TEST_F(MarkdownWindow, TheOutsideChangeNoticeStandsAboveTheTextNotOverIt)
{
    const QString path = folders.root() + QStringLiteral("/notes.md");
    ASSERT_TRUE(testing_support::writeFile(path, "# one\ntwo\n"));
    open(QString());
    ASSERT_TRUE(view->viewModel()->loadFile(path));
    testing_support::spinEventLoop(20);
    ASSERT_TRUE(testing_support::writeFile(path, "# changed by another program, and longer\n"));
    ASSERT_TRUE(testing_support::waitUntil([&] { return view->pill()->isVisible(); }, 10000));
    testing_support::spinEventLoop(20);
    const QRect notice(view->pill()->mapToGlobal(QPoint(0, 0)), view->pill()->size());
    const QRect text(view->editor()->mapToGlobal(QPoint(0, 0)), view->editor()->size());
    EXPECT_FALSE(notice.intersects(text));
    EXPECT_LE(notice.bottom(), text.top());
}
