// The HTML editor's screen under the offscreen platform: what it shows of its model, and that
// the editor hands typing over and takes replacements back.
#include "Components/CodeEditor/CodeEditorTextView.h"
#include "Components/CodeEditor/CodeEditorView.h"
#include "Components/FindBar/TextFindBar.h"
#include "Modules/Text/HTMLEditor/HTMLEditorView.h"
#include "support/TestSupport.h"

#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

using testing_support::waitUntil;

namespace {

class HTMLEditorScreen : public testing::Test
{
protected:
    HTMLEditorScreen()
    {
        view.resize(900, 600);
        view.show();
        waitUntil([this] { return !view.editor()->text().isEmpty(); }, 3000);
    }

    HTMLEditorView view {QStringLiteral("5C1D2E3F-0000-4000-8000-0000000000AA"), nullptr};
};

TEST_F(HTMLEditorScreen, ShowsTheTemplateUntitledWithTheToolbarCommands)
{
    EXPECT_EQ(view.editor()->text(), HTMLEditorViewModel::newDocumentTemplate());
    EXPECT_EQ(view.windowTitle(), QStringLiteral("HTML Editor (Untitled Draft)"));
    EXPECT_EQ(view.preview(), nullptr);
    QStringList names;
    for (QAction *action : view.toolbar()->actions()) {
        if (QWidget *widget = view.toolbar()->widgetForAction(action); widget && !widget->objectName().isEmpty())
            names.append(widget->objectName());
        else if (!action->objectName().isEmpty())
            names.append(action->objectName());
    }
    EXPECT_EQ(names, (QStringList {QStringLiteral("htmlNew"), QStringLiteral("htmlOpen"), QStringLiteral("htmlSave"),
                                   QStringLiteral("htmlFind"), QStringLiteral("htmlFormat"),
                                   QStringLiteral("htmlEditorSettings")}));
    auto *settings = view.toolbar()->findChild<QToolButton *>(QStringLiteral("htmlEditorSettings"));
    ASSERT_NE(settings, nullptr);
    QStringList entries;
    for (QAction *action : settings->menu()->actions())
        if (!action->isSeparator())
            entries.append(action->text() + (action->isChecked() ? QStringLiteral(" on") : QStringLiteral(" off")));
    EXPECT_EQ(entries, (QStringList {QStringLiteral("Preview Panel off"), QStringLiteral("Line Numbers on"),
                                     QStringLiteral("Word Wrap on")}));
}

TEST_F(HTMLEditorScreen, TypingReachesTheModelAndFormatComesBack)
{
    CodeEditorTextView *text = view.editor()->textView();
    text->selectAll();
    QTest::keyClicks(text, QStringLiteral("<p><b>x</b></p>"));
    EXPECT_EQ(view.viewModel()->input(), QStringLiteral("<p><b>x</b></p>"));
    ASSERT_TRUE(waitUntil([this] { return view.viewModel()->isDirty(); }, 5000));
    EXPECT_EQ(view.windowTitle(), QStringLiteral("HTML Editor (Untitled Draft) \u2022"));

    view.viewModel()->formatHTML();
    ASSERT_TRUE(waitUntil([this] { return !view.viewModel()->isRunningTextCommand(); }, 30000));
    EXPECT_EQ(view.viewModel()->input(), view.editor()->text());
    EXPECT_EQ(view.viewModel()->previewText(), view.editor()->text());
}

TEST_F(HTMLEditorScreen, UndoTakesFormatBackAsOneStep)
{
    CodeEditorTextView *text = view.editor()->textView();
    text->setFocus();
    text->selectAll();
    QTest::keyClicks(text, QStringLiteral("<div><p>x</p></div>"));
    ASSERT_TRUE(waitUntil([this] { return view.viewModel()->isDirty(); }, 5000));

    view.viewModel()->formatHTML();
    ASSERT_TRUE(waitUntil([this] { return !view.viewModel()->isRunningTextCommand(); }, 30000));
    ASSERT_NE(view.editor()->text(), QStringLiteral("<div><p>x</p></div>"));

    QTest::keyClick(text, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(view.editor()->text(), QStringLiteral("<div><p>x</p></div>"));
    EXPECT_EQ(view.viewModel()->input(), QStringLiteral("<div><p>x</p></div>"));
}

TEST_F(HTMLEditorScreen, FindShowsItsBarAndHidesItAgain)
{
    view.viewModel()->showFind();
    ASSERT_NE(view.findBar(), nullptr);
    EXPECT_TRUE(waitUntil([this] { return view.findBar()->isVisible(); }, 2000));
    view.viewModel()->showFind();
    EXPECT_EQ(view.findBar(), nullptr);
}

TEST_F(HTMLEditorScreen, FindInALargeTextGoesToTheMatchBeyondTheWindow)
{
    // Long enough to be held in a window, with the one match far past its first edge.
    QString text;
    for (int i = 0; i < 40000; ++i)
        text += QStringLiteral("<p>row %1</p>\n").arg(i);
    const qsizetype match = text.size();
    text += QStringLiteral("<p>needle</p>\n");
    view.viewModel()->replaceInput(text, false);
    ASSERT_TRUE(waitUntil([&] { return view.editor()->text() == text; }, 5000));

    view.viewModel()->showFind();
    ASSERT_NE(view.findBar(), nullptr);
    QTest::keyClicks(view.findBar()->searchField(), QStringLiteral("needle"));
    CodeEditorTextView *editor = view.editor()->textView();
    EXPECT_TRUE(waitUntil([&] { return editor->selectedRange().location == match + 3; }, 5000));
    EXPECT_EQ(view.viewModel()->currentFindHighlight(), (TextRange {match + 3, 6}));
}

} // namespace
