// The Vim mode inside the real editor: key routing, shortcuts, the badge and the block cursor.
#include "Components/CodeEditor/CodeEditorContainerView.h"
#include "Components/CodeEditor/CodeEditorTextView.h"
#include "Components/CodeEditor/VimModeIndicatorView.h"
#include "EditorTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class VimEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<QMainWindow>();
        editor = new CodeEditorView;
        window->setCentralWidget(editor);
        window->resize(500, 300);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        editor->textView()->setFocus();
        editor->setVimKeybindingsEnabled(true);
    }
    CodeEditorTextView *view() const { return editor->textView(); }
    VimModeIndicatorView *badge() const { return editor->container()->vimModeIndicator(); }
    void load(const QString &text, int caret)
    {
        editor->setText(text);
        view()->setSelectedRange({caret, 0});
    }
    int caret() const { return view()->textCursor().position(); }

    std::unique_ptr<QMainWindow> window;
    CodeEditorView *editor = nullptr;
};

TEST_F(VimEditorTest, KeysReachTheControllerBeforeTheTextView)
{
    load(u"one two three\nfour"_qs, 0);
    QTest::keyClicks(view(), u"wdw"_qs);
    EXPECT_EQ(editor->text(), u"one three\nfour"_qs);
    QTest::keyClicks(view(), u"jx"_qs);
    EXPECT_EQ(editor->text(), u"one three\nfou"_qs);
    QTest::keyClicks(view(), u"uu"_qs);
    EXPECT_EQ(editor->text(), u"one two three\nfour"_qs);
    EXPECT_EQ(view()->selectedRange().length, 0) << "undo leaves a caret";
    // Keys that edit in a plain text view mean nothing in normal mode.
    for (Qt::Key key :
         {Qt::Key_Return, Qt::Key_Tab, Qt::Key_Space, Qt::Key_Delete, Qt::Key_Backspace})
        QTest::keyClick(view(), key);
    EXPECT_EQ(editor->text(), u"one two three\nfour"_qs);
}

TEST_F(VimEditorTest, InsertModeIsPlainTypingAndEscapeSteps)
{
    load(u"ac"_qs, 1);
    QTest::keyClicks(view(), u"ib"_qs);
    EXPECT_EQ(editor->text(), u"abc"_qs);
    EXPECT_EQ(badge()->text(), u"Insert"_qs);
    QTest::keyClick(view(), Qt::Key_Escape);
    EXPECT_EQ(caret(), 1);
    EXPECT_EQ(badge()->text(), u"Vim"_qs);
}

TEST_F(VimEditorTest, ArrowsMoveTheCaretThroughTheView)
{
    load(u"abc"_qs, 0);
    QTest::keyClick(view(), Qt::Key_D);
    QTest::keyClick(view(), Qt::Key_Right);
    EXPECT_EQ(caret(), 1);
    QTest::keyClick(view(), Qt::Key_X);
    EXPECT_EQ(editor->text(), u"ac"_qs) << "the arrow cancelled the pending d";
}

TEST_F(VimEditorTest, VimKeepsItsControlChordsWhileFocused)
{
    int finds = 0;
    auto *find = new QAction(window.get());
    find->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    QObject::connect(find, &QAction::triggered, [&] { ++finds; });
    window->addAction(find);
    QString text;
    for (int i = 0; i < 200; ++i)
        text += u"line\n"_qs;
    load(text, 0);
    QTest::keyClick(view(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(finds, 0);
    EXPECT_GT(caret(), 0) << "Ctrl-F paged down";
    QTest::keyClick(view(), Qt::Key_I);
    QTest::keyClick(view(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(finds, 1) << "in insert mode the menu's shortcut wins";
}

TEST_F(VimEditorTest, CopyStillReachesTheView)
{
    load(u"copy me"_qs, 0);
    view()->setSelectedRange({0, 4});
    QTest::keyClick(view(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"copy"_qs);
    EXPECT_EQ(editor->text(), u"copy me"_qs);
}

TEST_F(VimEditorTest, TheBadgeShowsTheModeWhileVimIsOn)
{
    load(u"abc"_qs, 0);
    EXPECT_TRUE(badge()->isVisible());
    EXPECT_EQ(badge()->text(), u"Vim"_qs);
    const int vimWidth = badge()->sizeHint().width();
    QTest::keyClick(view(), Qt::Key_V);
    EXPECT_EQ(badge()->text(), u"Visual"_qs);
    QTest::keyClicks(view(), u"V"_qs);
    EXPECT_EQ(badge()->text(), u"Visual"_qs);
    QTest::keyClick(view(), Qt::Key_Escape);
    QTest::keyClick(view(), Qt::Key_I);
    EXPECT_EQ(badge()->text(), u"Insert"_qs);
    EXPECT_GT(badge()->sizeHint().width(), vimWidth);
    EXPECT_EQ(badge()->sizeHint().height(), 20);
    editor->setVimKeybindingsEnabled(false);
    EXPECT_FALSE(badge()->isVisible());
}

TEST_F(VimEditorTest, TheBadgeIsTintedForLightAndDark)
{
    const QColor light = badge()->backgroundColor();
    EXPECT_EQ(light, QColor::fromRgbF(0.90f, 0.90f, 0.91f));
    QPalette dark = badge()->palette();
    dark.setColor(QPalette::Window, Qt::black);
    badge()->setPalette(dark);
    EXPECT_EQ(badge()->backgroundColor(), QColor::fromRgbF(0.20f, 0.20f, 0.22f));
}

TEST_F(VimEditorTest, TheBlockCursorCoversTheCharacterInNormalMode)
{
    load(QString(), 0);
    QWidget *block = view()->vimBlockCursor();
    ASSERT_TRUE(testing_support::waitUntil([&] { return block->isVisible(); }));
    const int mWidth
        = static_cast<int>(std::ceil(QFontMetricsF(view()->font()).horizontalAdvance(u'M')));
    EXPECT_EQ(block->width(), mWidth);
    EXPECT_EQ(view()->cursorWidth(), 0) << "the thin caret is hidden";

    load(u"iM"_qs, 0);
    testing_support::spinEventLoop(10);
    EXPECT_LT(block->width(), mWidth) << "narrow characters get a narrow block";

    view()->setSelectedRange({0, 2});
    testing_support::spinEventLoop(10);
    EXPECT_FALSE(block->isVisible()) << "no block over a selection";
    view()->setSelectedRange({1, 0});
    ASSERT_TRUE(testing_support::waitUntil([&] { return block->isVisible(); }));

    QTest::keyClick(view(), Qt::Key_I);
    testing_support::spinEventLoop(10);
    EXPECT_FALSE(block->isVisible());
    EXPECT_EQ(view()->cursorWidth(), 1);
    QTest::keyClick(view(), Qt::Key_Escape);
    ASSERT_TRUE(testing_support::waitUntil([&] { return block->isVisible(); }));

    editor->setVimKeybindingsEnabled(false);
    testing_support::spinEventLoop(10);
    EXPECT_FALSE(block->isVisible());
    EXPECT_EQ(view()->cursorWidth(), 1);
}

TEST_F(VimEditorTest, TheBlockCursorLeavesWithTheFocus)
{
    load(u"abc"_qs, 0);
    QWidget *block = view()->vimBlockCursor();
    ASSERT_TRUE(testing_support::waitUntil([&] { return block->isVisible(); }));
    auto *other = new QLineEdit(window.get());
    other->show();
    other->setFocus();
    testing_support::spinEventLoop(10);
    EXPECT_FALSE(block->isVisible());
    view()->setFocus();
    EXPECT_TRUE(testing_support::waitUntil([&] { return block->isVisible(); }));
}

TEST_F(VimEditorTest, TheBlockCursorSitsWhereTheCaretIsAtTheTextsEnd)
{
    QWidget *block = view()->vimBlockCursor();
    auto caretRect = [&](int position) {
        QTextCursor at(view()->document());
        at.setPosition(position);
        return view()->cursorRect(at);
    };
    // After a final line break: on the empty last line.
    load(u"ab\n"_qs, 3);
    ASSERT_TRUE(testing_support::waitUntil([&] { return block->isVisible(); }));
    EXPECT_EQ(block->pos(), caretRect(3).topLeft());
    EXPECT_GT(block->y(), caretRect(0).y());
    // At the end of a last line without a break: just right of its last character.
    load(u"ab"_qs, 2);
    ASSERT_TRUE(testing_support::waitUntil([&] { return block->pos() == caretRect(2).topLeft(); }));
    EXPECT_GT(block->x(), caretRect(1).x());

    // Two mode changes in one turn: only the second one's block shows.
    QTest::keyClick(view(), Qt::Key_I);
    QTest::keyClick(view(), Qt::Key_Escape);
    testing_support::spinEventLoop(10);
    EXPECT_TRUE(block->isVisible());
    QTest::keyClick(view(), Qt::Key_Escape);
    QTest::keyClick(view(), Qt::Key_I);
    testing_support::spinEventLoop(10);
    EXPECT_FALSE(block->isVisible());
    QTest::keyClick(view(), Qt::Key_Escape);

    // Another window takes the activation: the block goes, and comes back with it.
    ASSERT_TRUE(testing_support::waitUntil([&] { return block->isVisible(); }));
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_TRUE(testing_support::waitUntil([&] { return !block->isVisible(); }));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_TRUE(testing_support::waitUntil([&] { return block->isVisible(); }));
}

TEST_F(VimEditorTest, AReadOnlyEditorKeepsNormalMode)
{
    load(u"abc"_qs, 0);
    editor->setEditable(false);
    QTest::keyClicks(view(), u"ixdd"_qs);
    EXPECT_EQ(editor->text(), u"abc"_qs);
    EXPECT_EQ(view()->vimInputController().mode(), VimEditorMode::Normal);
}

} // namespace
