#include "Components/CodeEditor/CodeEditorContainerView.h"
#include "Components/CodeEditor/CodeEditorGutterView.h"
#include "Components/CodeEditor/CodeEditorTextView.h"
#include "EditorTestSupport.h"

#include <QElapsedTimer>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <thread>

namespace {

using editor_test::settle;

class CodeEditorViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        editor = std::make_unique<CodeEditorView>();
        editor->resize(500, 300);
        editor->show();
        editor->textView()->setFocus();
    }
    CodeEditorTextView *view() const { return editor->textView(); }
    void setCaret(int position)
    {
        QTextCursor cursor(view()->document());
        cursor.setPosition(position);
        view()->setTextCursor(cursor);
    }
    int caret() const { return view()->textCursor().position(); }

    std::unique_ptr<CodeEditorView> editor;
};

TEST_F(CodeEditorViewTest, VersionZeroComparesTheText)
{
    int changes = 0;
    QString bound = QStringLiteral("hello");
    editor->setOnTextChange([&](const QString &text) {
        ++changes;
        bound = text;
    });
    editor->setText(bound);
    EXPECT_EQ(changes, 0) << "a text from outside is no change of the user's";
    setCaret(5);
    QTest::keyClicks(view(), QStringLiteral("!!"));
    EXPECT_EQ(changes, 2);
    // The tool renders again with the text it heard of: nothing is replaced, undo survives.
    editor->setText(bound);
    EXPECT_TRUE(view()->document()->isUndoAvailable());
    editor->setText(QStringLiteral("other"));
    EXPECT_EQ(editor->text(), QStringLiteral("other"));
    EXPECT_FALSE(view()->document()->isUndoAvailable());
}

TEST_F(CodeEditorViewTest, APositiveVersionDecidesAlone)
{
    editor->setText(QStringLiteral("v5 text"), 5);
    setCaret(7);
    QTest::keyClicks(view(), QStringLiteral("x"));
    editor->setText(QStringLiteral("v5 text"), 5); // lags behind the edit
    EXPECT_EQ(editor->text(), QStringLiteral("v5 textx"));
    editor->setText(QStringLiteral("v6"), 6);
    EXPECT_EQ(editor->text(), QStringLiteral("v6"));
    editor->setText(QStringLiteral("something else"), 6);
    EXPECT_EQ(editor->text(), QStringLiteral("v6"));
}

TEST_F(CodeEditorViewTest, ReplacingKeepsTheSelectionWhereItStillFits)
{
    editor->setText(QString(100, u'a'));
    editor->textView()->setSelectedRange({80, 15});
    editor->setText(QString(90, u'b'));
    EXPECT_EQ(view()->selectedRange(), (TextRange{80, 10}));
    editor->setText(QString(50, u'c'));
    EXPECT_LE(view()->selectedRange().end(), 50);
}

struct IndentCase
{
    const char *name;
    QString text;
    int caret;
    QString expected;
    int expectedCaret;
};

TEST_F(CodeEditorViewTest, ReturnRepeatsTheIndentation)
{
    editor->setAutoIndentOnNewline(true);
    const std::vector<IndentCase> cases{
        {"four spaces", u"    abc"_qs, 7, u"    abc\n    "_qs, 12},
        {"two tabs", u"\t\tx"_qs, 3, u"\t\tx\n\t\t"_qs, 6},
        {"no blanks", u"abc"_qs, 3, u"abc\n"_qs, 4},
        {"a mix passes on as it is", u" \t y"_qs, 4, u" \t y\n \t "_qs, 8},
        {"at the start of an indented line", u"    abc"_qs, 0, u"\n        abc"_qs, 5},
        {"the line of the caret, not the last", u"  a\nb"_qs, 3, u"  a\n  \nb"_qs, 6},
    };
    for (const IndentCase &c : cases) {
        editor->setText(c.text);
        setCaret(c.caret);
        QTest::keyClick(view(), Qt::Key_Return);
        EXPECT_EQ(editor->text(), c.expected) << c.name;
        EXPECT_EQ(caret(), c.expectedCaret) << c.name;
    }
    editor->setAutoIndentOnNewline(false);
    editor->setText(u"    abc"_qs);
    setCaret(7);
    QTest::keyClick(view(), Qt::Key_Return);
    EXPECT_EQ(editor->text(), u"    abc\n"_qs);
}

TEST_F(CodeEditorViewTest, ShiftReturnBreaksTheLineToo)
{
    editor->setText(u"ab"_qs);
    setCaret(1);
    QTest::keyClick(view(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(editor->text(), u"a\nb"_qs);
}

TEST_F(CodeEditorViewTest, BridgeEditsReplaceAsOneUndoStep)
{
    std::shared_ptr<CodeEditorBridge> bridge;
    int textChanges = 0;
    editor->setOnBridgeReady([&](std::shared_ptr<CodeEditorBridge> b) { bridge = std::move(b); });
    editor->setOnTextChange([&](const QString &) { ++textChanges; });
    ASSERT_TRUE(testing_support::waitUntil([&] { return bridge != nullptr; }));

    editor->setText(QString(12, u'a'));
    bridge->applyTextEdit({10, 5}, u"zz"_qs);
    EXPECT_EQ(bridge->currentText(), QString(12, u'a'));

    editor->setText(QString(20, u'b'));
    setCaret(20);
    QTest::keyClicks(view(), u"q"_qs);
    ASSERT_TRUE(view()->document()->isUndoAvailable());
    textChanges = 0;
    bridge->applyTextEdit({10, 5}, u"XYZ"_qs);
    EXPECT_EQ(bridge->currentText(), QString(10, u'b') + u"XYZ"_qs + QString(5, u'b') + u'q');
    EXPECT_EQ(caret(), 13);
    EXPECT_EQ(textChanges, 0);
    // A value written from outside (the JSON inspector) is taken back by one undo, and the
    // typing before it by the next.
    ASSERT_TRUE(view()->document()->isUndoAvailable());
    view()->undo();
    EXPECT_EQ(bridge->currentText(), QString(20, u'b') + u'q');
    view()->undo();
    EXPECT_EQ(bridge->currentText(), QString(20, u'b'));
}

TEST_F(CodeEditorViewTest, AReplacementAsAnEditIsOneUndoStep)
{
    editor->setText(u"[1,2]"_qs, 1);
    EXPECT_FALSE(view()->document()->isUndoAvailable());
    editor->setTextAsEdit(u"[\n  1,\n  2\n]"_qs, 2);
    EXPECT_EQ(editor->text(), u"[\n  1,\n  2\n]"_qs);
    ASSERT_TRUE(view()->document()->isUndoAvailable());
    view()->undo();
    EXPECT_EQ(editor->text(), u"[1,2]"_qs);
    view()->redo();
    EXPECT_EQ(editor->text(), u"[\n  1,\n  2\n]"_qs);
    // A plain replacement (a file loaded) starts a fresh history.
    editor->setText(u"{}"_qs, 3);
    EXPECT_FALSE(view()->document()->isUndoAvailable());
}

TEST_F(CodeEditorViewTest, BridgeEditsFromAnotherThreadWaitForTheMainThread)
{
    editor->setText(u"0123456789"_qs);
    std::shared_ptr<CodeEditorBridge> bridge = editor->bridge();
    std::atomic<bool> done = false;
    std::thread worker([&] {
        bridge->applyTextEdit({0, 1}, u"A"_qs);
        done = true;
    });
    ASSERT_TRUE(testing_support::waitUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(editor->text(), u"A123456789"_qs);
}

TEST(CodeEditorViewBridge, OutlivesTheEditorSafely)
{
    std::shared_ptr<CodeEditorBridge> bridge;
    {
        CodeEditorView editor;
        editor.setText(u"text"_qs);
        bridge = editor.bridge();
        EXPECT_EQ(bridge->currentText(), u"text"_qs);
    }
    EXPECT_EQ(bridge->currentText(), QString());
    bridge->applyTextEdit({0, 0}, u"x"_qs);
    bridge->applyScrollProgress(0.5);
}

TEST_F(CodeEditorViewTest, EachJumpRequestMovesTheCaretOnce)
{
    editor->setText(u"a\nbc\ndef"_qs);
    const TextJumpRequest request{QUuid::createUuid(), 3, 1};
    editor->setJumpRequest(request);
    EXPECT_EQ(caret(), 5);
    setCaret(0);
    for (int i = 0; i < 10; ++i)
        editor->setJumpRequest(request);
    EXPECT_EQ(caret(), 0);
    editor->setJumpRequest(TextJumpRequest{QUuid::createUuid(), 3, 1});
    EXPECT_EQ(caret(), 5);
    editor->setJumpRequest(TextJumpRequest{QUuid::createUuid(), 1, 10});
    EXPECT_EQ(caret(), 8);
    // An offset is taken as it is (clamped to the text), whatever the line and column say.
    editor->setJumpRequest(TextJumpRequest{QUuid::createUuid(), 3, 1, 3});
    EXPECT_EQ(caret(), 3);
    editor->setJumpRequest(TextJumpRequest{QUuid::createUuid(), 1, 1, 99});
    EXPECT_EQ(caret(), 8);

    // A jump to a line that is not there yet is tried again with the same request.
    const TextJumpRequest later{QUuid::createUuid(), 5, 1};
    editor->setJumpRequest(later);
    EXPECT_EQ(caret(), 8);
    editor->setText(u"1\n2\n3\n4\n5"_qs);
    editor->setJumpRequest(later);
    EXPECT_EQ(caret(), 8);
}

TEST_F(CodeEditorViewTest, IdleTextArrivesASecondAfterTheLastEdit)
{
    QStringList idle;
    editor->setOnIdleTextChange([&](const QString &text) { idle.append(text); });
    editor->setText(u"start"_qs);
    setCaret(5);
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(view(), Qt::Key_A);
        testing_support::spinEventLoop(300);
    }
    EXPECT_TRUE(idle.isEmpty());
    ASSERT_TRUE(testing_support::waitUntil([&] { return !idle.isEmpty(); }, 2000));
    EXPECT_EQ(idle, QStringList{u"startaaaaa"_qs});
    testing_support::spinEventLoop(1200);
    EXPECT_EQ(idle.size(), 1);
}

// A long burst without a quiet second still reaches the tool after the maximum wait.
TEST_F(CodeEditorViewTest, IdleTextArrivesDuringALongBurstOfTyping)
{
    QStringList idle;
    editor->setOnIdleTextChange([&](const QString &text) { idle.append(text); });
    editor->setText(u"x"_qs);
    setCaret(1);
    QElapsedTimer typing;
    typing.start();
    int typed = 0;
    while (idle.isEmpty() && typing.elapsed() < 8000) {
        QTest::keyClick(view(), Qt::Key_B);
        ++typed;
        testing_support::spinEventLoop(200);
    }
    ASSERT_FALSE(idle.isEmpty()) << "no report while typing";
    EXPECT_LT(typing.elapsed(), CodeEditorView::idleMaximumWaitMs + 1500);
    EXPECT_EQ(idle.first(), u"x"_qs + QString(typed, u'b'));
}

TEST_F(CodeEditorViewTest, QuittingReportsTheTextStillWaiting)
{
    QStringList idle;
    editor->setOnIdleTextChange([&](const QString &text) { idle.append(text); });
    editor->setText(u"q"_qs);
    setCaret(1);
    QTest::keyClick(view(), Qt::Key_Z);
    EXPECT_TRUE(idle.isEmpty());
    ASSERT_TRUE(QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection));
    EXPECT_EQ(idle, QStringList{u"qz"_qs});
    testing_support::spinEventLoop(1200);
    EXPECT_EQ(idle.size(), 1) << "reported once";
}

TEST_F(CodeEditorViewTest, ScrollRequestsAreAppliedOnceAndNotReported)
{
    QString text;
    for (int i = 0; i < 500; ++i)
        text += u"line\n"_qs;
    editor->setText(text);
    QList<double> reports;
    editor->setOnScrollProgressChange([&](double progress) { reports.append(progress); });
    QScrollBar *bar = view()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    editor->applyScrollProgress(0.5);
    const int value = bar->value();
    EXPECT_NEAR(double(value) / bar->maximum(), 0.5, 0.01);
    editor->applyScrollProgress(0.5);
    EXPECT_EQ(bar->value(), value);
    testing_support::spinEventLoop(20);
    EXPECT_TRUE(reports.isEmpty());
    bar->setValue(bar->maximum());
    ASSERT_FALSE(reports.isEmpty());
    EXPECT_DOUBLE_EQ(reports.last(), 1.0);
}

TEST_F(CodeEditorViewTest, MarksSkipRangesOutsideTheText)
{
    editor->setText(u"0123456789"_qs);
    editor->setHighlightedRanges({{{2, 3}, Qt::yellow}, {{-1, 2}, Qt::red}, {{5, 0}, Qt::red},
                                  {{8, 5}, Qt::red}, {{9, 1}, Qt::green}});
    const QList<QTextEdit::ExtraSelection> marks = view()->extraSelections();
    ASSERT_EQ(marks.size(), 2);
    EXPECT_EQ(marks[0].cursor.selectionStart(), 2);
    EXPECT_EQ(marks[0].format.background().color(), QColor(Qt::yellow));
    EXPECT_EQ(marks[1].cursor.selectionStart(), 9);
    editor->setHighlightedRanges({});
    EXPECT_TRUE(view()->extraSelections().isEmpty());
}

TEST_F(CodeEditorViewTest, SettingsApply)
{
    editor->setEditable(false);
    EXPECT_TRUE(view()->isReadOnly());
    editor->setWordWrap(false);
    EXPECT_EQ(view()->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(view()->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    editor->setWordWrap(true);
    EXPECT_EQ(view()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    CodeEditorAppearance appearance = editor->appearance();
    appearance.backgroundColor = QColor(0x11, 0x22, 0x33);
    appearance.textColor = QColor(0xee, 0xee, 0xee);
    editor->setAppearance(appearance);
    EXPECT_EQ(view()->palette().color(QPalette::Base), appearance.backgroundColor);
    EXPECT_EQ(view()->palette().color(QPalette::Text), appearance.textColor);
}

// MARK: - Gutter

class GutterTest : public CodeEditorViewTest
{
protected:
    QList<int> drawnNumbers()
    {
        testing_support::spinEventLoop(10);
        editor->gutter()->repaint();
        QList<int> numbers;
        for (const auto &drawn : editor->gutter()->lastDrawnNumbers())
            numbers.append(drawn.number);
        return numbers;
    }
};

TEST_F(GutterTest, NumbersTheLinesOnScreen)
{
    editor->setText(QString());
    EXPECT_EQ(drawnNumbers(), QList<int>{1});
    editor->setText(u"a\nb\n"_qs);
    EXPECT_EQ(drawnNumbers(), (QList<int>{1, 2, 3}));
    editor->setText(u"a\r\nb\r\nc"_qs);
    EXPECT_EQ(drawnNumbers(), (QList<int>{1, 2, 3}));
}

TEST_F(GutterTest, AWrappedLineIsNumberedOnce)
{
    editor->setWordWrap(true);
    editor->setText(QString(400, u'w') + u"\nnext"_qs);
    testing_support::spinEventLoop(20);
    const QList<int> numbers = drawnNumbers();
    EXPECT_EQ(numbers, (QList<int>{1, 2}));
    const auto &drawn = editor->gutter()->lastDrawnNumbers();
    ASSERT_EQ(drawn.size(), 2);
    EXPECT_GT(drawn[1].y - drawn[0].y, 2 * QFontMetrics(view()->font()).height());
}

TEST_F(GutterTest, WidthFollowsTheLineCount)
{
    CodeEditorGutterView *gutter = editor->gutter();
    editor->setText(u"x"_qs);
    const int narrow = gutter->preferredWidth();
    editor->setText(QString(9998, u'\n'));
    gutter->updateLineCount();
    EXPECT_EQ(gutter->lineCount(), 9999);
    EXPECT_EQ(gutter->preferredWidth(), narrow);
    editor->setText(QString(9999, u'\n'));
    gutter->updateLineCount();
    EXPECT_GT(gutter->preferredWidth(), narrow);
    EXPECT_EQ(editor->container()->gutterWidth(), gutter->preferredWidth());

    editor->setShowLineNumbers(false);
    EXPECT_EQ(editor->container()->gutterWidth(), 0);
    editor->setShowLineNumbers(true);
    EXPECT_EQ(editor->container()->gutterWidth(), gutter->preferredWidth());
}

TEST_F(GutterTest, ANewTextIsCountedAtOnce)
{
    QString text;
    for (int i = 0; i < 400; ++i)
        text += u"123456789\n"_qs;
    editor->setText(text);
    EXPECT_EQ(editor->gutter()->lineCount(), 401);
}

// Counts the paints a widget receives.
class PaintCount : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

TEST_F(GutterTest, RepaintsOnlyWhenTheNumbersMove)
{
    editor->setWordWrap(true);
    editor->setText(u"one\ntwo\nthree"_qs);
    drawnNumbers();
    PaintCount count;
    editor->gutter()->installEventFilter(&count);
    setCaret(3);

    QTest::keyClicks(view(), u"x"_qs);
    testing_support::spinEventLoop(20);
    EXPECT_EQ(count.paints, 0) << "a character inside a line moves no number";

    QTest::keyClick(view(), Qt::Key_Return);
    testing_support::spinEventLoop(20);
    EXPECT_GT(count.paints, 0);
    EXPECT_EQ(drawnNumbers(), (QList<int>{1, 2, 3, 4}));

    // A line that wraps pushes the numbers below it down.
    const int before = editor->gutter()->lastDrawnNumbers().at(2).y;
    count.paints = 0;
    setCaret(0);
    QTest::keyClicks(view(), QString(120, u'w'));
    testing_support::spinEventLoop(20);
    EXPECT_GT(count.paints, 0);
    EXPECT_GT(editor->gutter()->lastDrawnNumbers().at(2).y, before);
}

TEST(CodeEditorGlyphs, OnlyTheLinesOnScreenKeepTheirShapedGlyphs)
{
    CodeEditorView editor;
    editor.resize(300, 200);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    QString text;
    for (int i = 0; i < 2000; ++i)
        text += u"line of text\n"_qs;
    editor.setText(text);
    CodeEditorTextView *view = editor.textView();
    view->viewport()->repaint();
    QTextDocument *document = view->document();
    EXPECT_TRUE(document->findBlockByNumber(0).layout()->cacheEnabled());
    EXPECT_FALSE(document->findBlockByNumber(1500).layout()->cacheEnabled());

    view->verticalScrollBar()->setValue(1500);
    view->viewport()->repaint();
    EXPECT_FALSE(document->findBlockByNumber(0).layout()->cacheEnabled()) << "a line off screen gives its glyphs up";
    EXPECT_TRUE(document->findBlockByNumber(1500).layout()->cacheEnabled());
    int cached = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        cached += block.layout()->cacheEnabled() ? 1 : 0;
    EXPECT_LT(cached, 40);
}

TEST(CodeEditorGutter, AnEstimateIsCorrectedAfterTheNextPaint)
{
    CodeEditorView editor;
    editor.resize(300, 200);
    editor.show();
    QString text;
    for (int i = 0; i < 400; ++i)
        text += u"123456789\n"_qs;
    editor.setText(text);
    editor.gutter()->estimateLineCount(4000);
    EXPECT_EQ(editor.gutter()->lineCount(), 100);
    EXPECT_TRUE(editor.gutter()->needsLineCountCorrection());
    editor.gutter()->repaint();
    ASSERT_TRUE(testing_support::waitUntil([&] { return editor.gutter()->lineCount() == 401; }));
}

} // namespace
