// Editing a line held in several blocks: every offset the editor hands out or takes is a true
// one, and the boundaries between the blocks never become text.
#include "Components/CodeEditor/CodeEditorTextView.h"
#include "Components/CodeEditor/DocumentTextMirror.h"
#include "EditorTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QMainWindow>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

namespace {

// Line 1 is twenty units: blocks "01234567", "89abcdef", "ghij".
const QString kText = u"0123456789abcdefghij\nend"_qs;

class LongLineEditing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<QMainWindow>();
        editor = new CodeEditorView;
        editor->textView()->textMirror().setSegmentsLongLines(true, 8);
        window->setCentralWidget(editor);
        window->resize(500, 300);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        view()->setFocus();
        editor->setText(kText);
        ASSERT_EQ(view()->document()->blockCount(), 4);
    }
    CodeEditorTextView *view() const { return editor->textView(); }
    const DocumentTextMirror &mirror() const { return view()->textMirror(); }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(view(), key, modifiers); }
    qsizetype caret() const { return view()->selectedRange().location; }

    std::unique_ptr<QMainWindow> window;
    CodeEditorView *editor = nullptr;
};

TEST_F(LongLineEditing, SelectionCopyAndCutAcrossACut)
{
    view()->setSelectedRange({6, 5});
    EXPECT_EQ(view()->selectedRange(), (TextRange{6, 5}));
    EXPECT_EQ(view()->textCursor().selectedText(), u"67"_qs + QChar(QChar::ParagraphSeparator) + u"89a"_qs);
    view()->copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"6789a"_qs);
    view()->cut();
    EXPECT_EQ(editor->text(), u"012345bcdefghij\nend"_qs);
    view()->undo();
    EXPECT_EQ(editor->text(), kText);
    // Pasted back over a selection that ends in another block, with a long line of its own.
    QGuiApplication::clipboard()->setText(u"ABCDEFGHIJKLMNOP\nQ"_qs);
    view()->setSelectedRange({2, 12});
    view()->paste();
    EXPECT_EQ(editor->text(), u"01ABCDEFGHIJKLMNOP\nQefghij\nend"_qs);
    EXPECT_EQ(mirror().lineCount(), 3);
    EXPECT_EQ(caret(), 20);
}

TEST_F(LongLineEditing, KeysBesideACutTakeTheCharacterBeyondIt)
{
    // The caret at the start of the second block.
    view()->setSelectedRange({8, 0});
    EXPECT_EQ(view()->textCursor().position(), 9);
    key(Qt::Key_Backspace);
    EXPECT_EQ(editor->text(), u"012345689abcdefghij\nend"_qs);
    EXPECT_EQ(caret(), 7);
    key(Qt::Key_Delete);
    EXPECT_EQ(editor->text(), u"01234569abcdefghij\nend"_qs);

    // Each arrow press moves one character, across the cuts too.
    editor->setText(kText);
    view()->setSelectedRange({6, 0});
    for (qsizetype expected = 7; expected <= 17; ++expected) {
        key(Qt::Key_Right);
        ASSERT_EQ(caret(), expected);
    }
    for (qsizetype expected = 16; expected >= 5; --expected) {
        key(Qt::Key_Left);
        ASSERT_EQ(caret(), expected);
    }
    key(Qt::Key_Right, Qt::ShiftModifier);
    key(Qt::Key_Right, Qt::ShiftModifier);
    key(Qt::Key_Right, Qt::ShiftModifier);
    key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(view()->selectedRange(), (TextRange{5, 4}));
}

TEST_F(LongLineEditing, TypingLineBreaksAndUndoInsideTheLine)
{
    view()->setSelectedRange({10, 0});
    QTest::keyClicks(view(), u"XY"_qs);
    key(Qt::Key_Return);
    EXPECT_EQ(editor->text(), u"0123456789XY\nabcdefghij\nend"_qs);
    EXPECT_EQ(caret(), 13);
    EXPECT_EQ(mirror().lineCount(), 3);
    // Only the first block of each line carries a number.
    QList<int> numbers;
    for (const CodeEditorTextView::VisibleLine &line : view()->visibleLines())
        numbers.append(line.number);
    EXPECT_EQ(numbers, (QList<int>{1, 2, 3}));
    while (view()->document()->isUndoAvailable())
        view()->undo();
    EXPECT_EQ(editor->text(), kText);
    while (view()->document()->isRedoAvailable())
        view()->redo();
    EXPECT_EQ(editor->text(), u"0123456789XY\nabcdefghij\nend"_qs);
}

TEST_F(LongLineEditing, JumpsMarksAndBridgeEditsUseTrueOffsets)
{
    editor->setJumpRequest(TextJumpRequest{QUuid::createUuid(), 1, 12});
    EXPECT_EQ(caret(), 11);
    editor->setJumpRequest(TextJumpRequest{QUuid::createUuid(), 2, 2});
    EXPECT_EQ(caret(), 22);

    // A mark over "789a" lies on both sides of the first cut.
    editor->setHighlightedRanges({HighlightedRange{{7, 4}, QColor(Qt::yellow)}});
    const QList<QTextEdit::ExtraSelection> marks = view()->extraSelections();
    ASSERT_EQ(marks.size(), 1);
    EXPECT_EQ(mirror().toTrue(TextRange{marks[0].cursor.selectionStart(),
                                        marks[0].cursor.selectionEnd() - marks[0].cursor.selectionStart()}),
              (TextRange{7, 4}));
    EXPECT_EQ(marks[0].cursor.selectedText().remove(QChar(QChar::ParagraphSeparator)), u"789a"_qs);

    editor->applyTextEdit({14, 4}, u"--"_qs);
    EXPECT_EQ(editor->text(), u"0123456789abcd--ij\nend"_qs);
    EXPECT_EQ(caret(), 16);
    view()->undo();
    EXPECT_EQ(editor->text(), kText);
}

TEST_F(LongLineEditing, VimMotionsAndDeletionsSeeOneLine)
{
    editor->setVimKeybindingsEnabled(true);
    view()->setSelectedRange({3, 0});
    QTest::keyClick(view(), Qt::Key_Dollar);
    EXPECT_EQ(caret(), 19);
    QTest::keyClick(view(), Qt::Key_0);
    EXPECT_EQ(caret(), 0);
    view()->setSelectedRange({8, 0});
    QTest::keyClick(view(), Qt::Key_X);
    EXPECT_EQ(editor->text(), u"012345679abcdefghij\nend"_qs);
    QTest::keyClick(view(), Qt::Key_J);
    EXPECT_EQ(caret(), 22);
    QTest::keyClick(view(), Qt::Key_K);
    QTest::keyClick(view(), Qt::Key_D);
    QTest::keyClick(view(), Qt::Key_D);
    EXPECT_EQ(editor->text(), u"end"_qs);
    QTest::keyClick(view(), Qt::Key_U);
    EXPECT_EQ(editor->text(), u"012345679abcdefghij\nend"_qs);
}

} // namespace

