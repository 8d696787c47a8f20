// A text held in a window: the document has only part of it, and every offset the editor hands
// out or takes is still a true one, across the window's edges and the long lines' cuts.
#include "Components/CodeEditor/CodeEditorTextView.h"
#include "Components/CodeEditor/DocumentTextMirror.h"
#include "EditorTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QMainWindow>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

namespace {

// 300 lines; every tenth has a long tail that is cut into blocks of 8.
QString sampleText()
{
    QString text;
    for (int i = 1; i <= 300; ++i) {
        text += QStringLiteral("line %1").arg(i, 3, 10, QChar(u'0'));
        if (i % 10 == 0)
            text += QStringLiteral(" with a long tail, cut into several blocks");
        if (i < 300)
            text += u'\n';
    }
    return text;
}

class WindowedEditing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<QMainWindow>();
        editor = new CodeEditorView;
        DocumentTextMirror &mirror = editor->textView()->textMirror();
        mirror.setSegmentsLongLines(true, 8);
        mirror.setAllowsWindow(true, 64, 512);
        window->setCentralWidget(editor);
        window->resize(500, 300);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        view()->setFocus();
        editor->setOnTextChange([this](const QString &) { ++edits; });
        editor->setText(text);
        mirror.waitForIndex();
        ASSERT_TRUE(mirror.isWindowed());
        ASSERT_EQ(mirror.window().location, 0);
        ASSERT_LT(mirror.window().length, text.size() / 4);
    }
    CodeEditorTextView *view() const { return editor->textView(); }
    DocumentTextMirror &mirror() const { return view()->textMirror(); }
    qsizetype caret() const { return view()->trueSelection().position; }
    // Where line LINE (from 1) starts.
    qsizetype lineStart(int line) const
    {
        qsizetype at = 0;
        for (int i = 1; i < line; ++i)
            at = text.indexOf(u'\n', at) + 1;
        return at;
    }
    bool windowHolds(qsizetype at) const
    {
        const TextRange held = mirror().window();
        return at >= held.location && at <= held.end();
    }

    const QString text = sampleText();
    std::unique_ptr<QMainWindow> window;
    CodeEditorView *editor = nullptr;
    int edits = 0;
};

TEST_F(WindowedEditing, JumpsMoveTheWindowAndTheGutterCountsTrueLines)
{
    EXPECT_EQ(mirror().lineCount(), 300);
    TextJumpRequest jump;
    jump.line = 250;
    jump.column = 3;
    editor->setJumpRequest(jump);
    EXPECT_EQ(caret(), lineStart(250) + 2);
    EXPECT_TRUE(windowHolds(caret()));
    QCoreApplication::processEvents();
    const QList<CodeEditorTextView::VisibleLine> lines = view()->visibleLines();
    ASSERT_FALSE(lines.isEmpty());
    // The gutter numbers the lines on screen by their place in the whole text.
    // The first line starting on screen; a continuation block at the top carries no number.
    qsizetype top = view()->visibleCharacterRange().location;
    if (top > 0 && text[top - 1] != u'\n')
        top = text.indexOf(u'\n', top) + 1;
    EXPECT_EQ(lines.front().number, text.left(top).count(u'\n') + 1);
    EXPECT_GT(lines.front().number, 200);
    // A column deep in a long line, past its cuts.
    jump = {};
    jump.line = 290;
    jump.column = 40;
    editor->setJumpRequest(jump);
    EXPECT_EQ(caret(), lineStart(290) + 39);
    EXPECT_EQ(edits, 0);
}

TEST_F(WindowedEditing, ASelectionAcrossTheWindowIsCopiedReplacedAndUndone)
{
    const qsizetype from = 10;
    const qsizetype to = lineStart(280) + 5;
    view()->setSelectedRange({from, to - from});
    ASSERT_FALSE(windowHolds(from));
    EXPECT_EQ(view()->selectedRange(), (TextRange{from, to - from}));
    view()->copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text.mid(from, to - from));
    // Typing replaces all of it, not only the part in the window.
    QTest::keyClick(view(), Qt::Key_Z);
    QString expected = text;
    expected.replace(from, to - from, u"z"_qs);
    EXPECT_EQ(editor->text().toStdString(), QString(expected).toStdString());
    EXPECT_EQ(caret(), from + 1);
    EXPECT_GE(edits, 1);
    view()->undo();
    EXPECT_EQ(editor->text().toStdString(), QString(text).toStdString());
    view()->redo();
    EXPECT_EQ(editor->text().toStdString(), QString(expected).toStdString());
    view()->undo();

    // Select All, then Delete; Undo by its key.
    QTest::keyClick(view(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(view()->selectedRange(), (TextRange{0, text.size()}));
    QTest::keyClick(view(), Qt::Key_Delete);
    EXPECT_EQ(editor->text().toStdString(), QString(QString()).toStdString());
    QTest::keyClick(view(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor->text().toStdString(), QString(text).toStdString());

    // Cut of a held selection takes it whole.
    view()->setSelectedRange({lineStart(3), lineStart(290) - lineStart(3)});
    view()->cut();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text.mid(lineStart(3), lineStart(290) - lineStart(3)));
    EXPECT_EQ(editor->text().toStdString(), QString(text.left(lineStart(3)) + text.mid(lineStart(290))).toStdString());
}

TEST_F(WindowedEditing, DocumentKeysTypingAndUndoActOnTheWholeText)
{
    QTest::keyClick(view(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(caret(), text.size());
    QTest::keyClicks(view(), u"!?"_qs);
    EXPECT_EQ(editor->text().toStdString(), QString(text + u"!?"_qs).toStdString());
    QTest::keyClick(view(), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(caret(), 0);
    QTest::keyClicks(view(), u"ab"_qs);
    EXPECT_EQ(editor->text().toStdString(), QString(u"ab"_qs + text + u"!?"_qs).toStdString());
    // Typed characters in a row are one step; the far end's typing is another.
    view()->undo();
    EXPECT_EQ(editor->text().toStdString(), QString(text + u"!?"_qs).toStdString());
    EXPECT_EQ(caret(), 0);
    view()->undo();
    EXPECT_EQ(editor->text().toStdString(), QString(text).toStdString());
    EXPECT_EQ(caret(), text.size());
    EXPECT_FALSE(view()->canUndo());

    // Scrolled away, the caret stays where it was, and typing goes there.
    view()->setSelectedRange({5, 0});
    editor->overviewScrollBar()->setValue(editor->overviewScrollBar()->maximum());
    QCoreApplication::processEvents();
    ASSERT_FALSE(windowHolds(5));
    EXPECT_EQ(caret(), 5);
    QTest::keyClick(view(), Qt::Key_Q);
    EXPECT_EQ(editor->text().toStdString(), QString(text.left(5) + u"q"_qs + text.mid(5)).toStdString());
    EXPECT_EQ(caret(), 6);
}

TEST_F(WindowedEditing, ScrollingMovesTheWindowAndKeepsMarks)
{
    QScrollBar *overview = editor->overviewScrollBar();
    EXPECT_TRUE(overview->isVisible());
    EXPECT_FALSE(view()->verticalScrollBar()->isVisible());
    const qsizetype markAt = lineStart(200);
    editor->setHighlightedRanges({{{markAt, 8}, Qt::yellow}, {{2, 3}, Qt::yellow}});
    EXPECT_EQ(view()->extraSelections().size(), 1);
    overview->setValue(int(markAt));
    QCoreApplication::processEvents();
    const TextRange visible = view()->visibleCharacterRange();
    EXPECT_LE(visible.location, markAt);
    EXPECT_GT(visible.end(), markAt);
    EXPECT_TRUE(windowHolds(markAt));
    // The mark in the new window is shown, the one left behind is not.
    const QList<QTextEdit::ExtraSelection> marks = view()->extraSelections();
    ASSERT_EQ(marks.size(), 1);
    EXPECT_EQ(mirror().toTrue(qsizetype(marks.front().cursor.selectionStart())), markAt);
    // Scrolling the view itself past the window's edge brings in more of the text.
    for (int i = 0; i < 200; ++i) {
        view()->verticalScrollBar()->setValue(view()->verticalScrollBar()->value() + 3);
        QCoreApplication::processEvents();
    }
    EXPECT_GT(view()->visibleCharacterRange().location, markAt);
    EXPECT_EQ(editor->text().toStdString(), QString(text).toStdString());
    EXPECT_EQ(edits, 0);
}

TEST_F(WindowedEditing, VimMotionsReachTheWholeText)
{
    editor->setVimKeybindingsEnabled(true);
    QTest::keyClicks(view(), u"G"_qs);
    EXPECT_EQ(caret(), lineStart(300));
    QTest::keyClick(view(), Qt::Key_K);
    EXPECT_EQ(caret(), lineStart(299));
    QTest::keyClick(view(), Qt::Key_D);
    QTest::keyClick(view(), Qt::Key_D);
    QString expected = text;
    expected.remove(lineStart(299), lineStart(300) - lineStart(299));
    EXPECT_EQ(editor->text().toStdString(), QString(expected).toStdString());
    QTest::keyClick(view(), Qt::Key_G);
    QTest::keyClick(view(), Qt::Key_G);
    EXPECT_EQ(caret(), 0);
    QTest::keyClick(view(), Qt::Key_U);
    EXPECT_EQ(editor->text().toStdString(), QString(text).toStdString());
    // $ on a long line runs over its cuts to the line's end.
    TextJumpRequest jump;
    jump.line = 290;
    editor->setJumpRequest(jump);
    QTest::keyClick(view(), Qt::Key_Dollar);
    EXPECT_EQ(caret(), lineStart(291) - 2);
}

// At the real sizes: a text of several megabytes is held in a window from the first moment, the
// view takes typing at once, and a replacement as an edit of all of it is one undo step.
TEST(WindowedText, ALargeTextIsHeldInAWindowAtOnce)
{
    CodeEditorView editor;
    editor.resize(500, 300);
    editor.show();
    int edits = 0;
    editor.setOnTextChange([&](const QString &) { ++edits; });
    QString text;
    for (int i = 0; text.size() < DocumentTextMirror::windowedTextLength + 100000; ++i)
        text += QStringLiteral("{\"id\": %1, \"name\": \"user%1\"},\n").arg(i);
    text += QString(300000, u'x'); // a last line of many blocks
    editor.setText(text);
    DocumentTextMirror &mirror = editor.textView()->textMirror();
    EXPECT_EQ(editor.text(), text);
    ASSERT_TRUE(mirror.isWindowed());
    EXPECT_LT(editor.textView()->document()->characterCount(), 2 * DocumentTextMirror::windowLength);
    EXPECT_FALSE(editor.textView()->isReadOnly());
    mirror.waitForIndex();
    EXPECT_EQ(mirror.lineCount(), text.count(u'\n') + 1);
    EXPECT_EQ(edits, 0);
    editor.textView()->selectAll();
    editor.textView()->copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text);

    QString formatted = text;
    formatted.replace(u"\"id\": "_qs, u"\"id\":"_qs);
    editor.setTextAsEdit(formatted, 7);
    EXPECT_EQ(editor.text(), formatted);
    editor.textView()->undo();
    EXPECT_EQ(editor.text(), text);
    editor.textView()->redo();
    EXPECT_EQ(editor.text(), formatted);

    // A small text is held whole again.
    editor.setText(u"small"_qs);
    EXPECT_FALSE(mirror.isWindowed());
    EXPECT_EQ(editor.textView()->document()->toPlainText(), u"small"_qs);
    EXPECT_FALSE(editor.overviewScrollBar()->isVisible());

    // Pasting megabytes into it brings the window back, as one step that can be taken back.
    edits = 0;
    editor.textView()->setSelectedRange({2, 1});
    QGuiApplication::clipboard()->setText(text);
    editor.textView()->paste();
    EXPECT_TRUE(mirror.isWindowed());
    EXPECT_EQ(editor.text().toStdString(), QString(u"sm"_qs + text + u"ll"_qs).toStdString());
    EXPECT_EQ(editor.textView()->selectedRange(), (TextRange{2 + text.size(), 0}));
    EXPECT_EQ(edits, 1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(editor.overviewScrollBar()->isVisible());
    editor.textView()->undo();
    EXPECT_EQ(editor.text(), u"small"_qs);

    editor.setText(u"tiny"_qs);
    EXPECT_FALSE(mirror.isWindowed());
    EXPECT_EQ(editor.textView()->document()->toPlainText(), u"tiny"_qs);
    EXPECT_FALSE(editor.overviewScrollBar()->isVisible());
}

} // namespace
