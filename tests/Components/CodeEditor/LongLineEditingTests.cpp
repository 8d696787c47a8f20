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

namespace {

// A text of tens of megabytes goes into the view over several turns: the text is the new one
// at once, the view stays read-only until its document holds all of it, and nothing of the
// fill reaches the tool as an edit.
TEST(GradualFill, ALargeTextGoesInOverSeveralTurns)
{
    CodeEditorView editor;
    editor.resize(500, 300);
    editor.show();
    int edits = 0;
    editor.setOnTextChange([&](const QString &) { ++edits; });
    QString text;
    for (int i = 0; text.size() < CodeEditorView::gradualTextLength + 100000; ++i)
        text += QStringLiteral("{\"id\": %1, \"name\": \"user%1\"},\n").arg(i);
    text += QString(300000, u'x'); // a last line longer than several parts, cut into blocks
    editor.setText(text);
    const DocumentTextMirror &mirror = editor.textView()->textMirror();
    EXPECT_EQ(editor.text(), text);
    ASSERT_TRUE(mirror.isFilling());
    EXPECT_LT(editor.textView()->document()->characterCount(), text.size());
    EXPECT_TRUE(editor.textView()->isReadOnly());
    EXPECT_TRUE(editor.isEditable());
    testing_support::spinEventLoop(20);
    EXPECT_FALSE(editor.textView()->textCursor().hasSelection());
    // Select All and Copy meanwhile copy the whole text, not the part already in.
    ASSERT_TRUE(mirror.isFilling());
    editor.textView()->selectAll();
    editor.textView()->copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
    ASSERT_TRUE(testing_support::waitUntil([&] { return !mirror.isFilling(); }, 30000));
    EXPECT_FALSE(editor.textView()->isReadOnly());
    EXPECT_EQ(editor.text(), text);
    EXPECT_EQ(mirror.lineCount(), text.count(u'\n') + 1);
    QString shown;
    for (QTextBlock block = editor.textView()->document()->begin(); block.isValid(); block = block.next()) {
        if (block.position() > 0 && !mirror.isContinuation(block))
            shown += u'\n';
        shown += block.text();
    }
    EXPECT_EQ(shown, text);
    EXPECT_EQ(edits, 0);
    EXPECT_FALSE(editor.textView()->document()->isUndoAvailable());
}

TEST(GradualFill, AnEditOrAnotherTextOvertakesTheFill)
{
    CodeEditorView editor;
    QString text;
    while (text.size() < CodeEditorView::gradualTextLength + 10)
        text += QStringLiteral("line of some text\n");
    editor.setText(text);
    ASSERT_TRUE(editor.textView()->textMirror().isFilling());
    // An edit from the tool hands the document the rest first.
    editor.applyTextEdit({text.size() - 5, 5}, u"end"_qs);
    EXPECT_FALSE(editor.textView()->textMirror().isFilling());
    QString expected = text;
    expected.replace(text.size() - 5, 5, u"end"_qs);
    EXPECT_EQ(editor.text(), expected);
    editor.textView()->undo();
    EXPECT_EQ(editor.text(), text);

    // A new text replaces one still filling; the older fill never comes back.
    editor.setText(text + u"more"_qs);
    ASSERT_TRUE(editor.textView()->textMirror().isFilling());
    editor.setText(u"small"_qs);
    EXPECT_FALSE(editor.textView()->textMirror().isFilling());
    testing_support::spinEventLoop(50);
    EXPECT_EQ(editor.textView()->document()->toPlainText(), u"small"_qs);
    EXPECT_FALSE(editor.textView()->isReadOnly());
}


TEST(GradualFill, AReplacementAsAnEditIsOneUndoStepEvenWhenLarge)
{
    CodeEditorView editor;
    editor.setText(u"[1, 2]"_qs);
    QString formatted;
    while (formatted.size() < CodeEditorView::gradualTextLength + 10)
        formatted += QStringLiteral("  {\"a\": 1},\n");
    editor.setTextAsEdit(formatted, 7);
    const DocumentTextMirror &mirror = editor.textView()->textMirror();
    ASSERT_TRUE(mirror.isFilling());
    ASSERT_TRUE(testing_support::waitUntil([&] { return !mirror.isFilling(); }, 30000));
    EXPECT_EQ(editor.text(), formatted);
    editor.textView()->undo();
    EXPECT_EQ(editor.text(), u"[1, 2]"_qs);
    editor.textView()->redo();
    EXPECT_EQ(editor.text(), formatted);

    // An undo in the middle of such a fill takes the whole replacement back.
    editor.setText(u"before"_qs, 8);
    editor.setTextAsEdit(formatted, 9);
    ASSERT_TRUE(mirror.isFilling());
    editor.textView()->document()->undo();
    EXPECT_FALSE(mirror.isFilling());
    EXPECT_EQ(editor.text(), u"before"_qs);
    EXPECT_EQ(editor.textView()->document()->toPlainText(), u"before"_qs);
    EXPECT_FALSE(editor.textView()->isReadOnly());
}

} // namespace
