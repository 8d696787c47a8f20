#include "Components/CodeEditor/CodeEditorTextView.h"
#include "Components/CodeEditor/DocumentTextMirror.h"
#include "EditorTestSupport.h"

#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using editor_test::colourAt;
using editor_test::CountingHighlighter;
using editor_test::hasAnyFormats;
using editor_test::QueueGate;
using editor_test::settle;
using Pipeline = CodeEditorHighlightingPipeline;

struct RangeCase
{
    TextRange range;
    qsizetype total;
    qsizetype padding;
    TextRange expanded;
};

TEST(HighlightingPipelineRanges, ExpandedRangeStaysInsideTheText)
{
    const std::vector<RangeCase> cases{
        {{100, 10}, 1000, 50, {50, 110}},
        {{10, 10}, 1000, 50, {0, 70}},
        {{980, 10}, 1000, 50, {930, 70}},
        {{0, 0}, 0, 12000, {0, 0}},
        {{5, 5}, 8, 12000, {0, 8}},
    };
    for (const RangeCase &c : cases)
        EXPECT_EQ(Pipeline::expandedRange(c.range, c.total, c.padding), c.expanded);
}

TEST(HighlightingPipelineRanges, ContainsAndSubtract)
{
    EXPECT_TRUE(Pipeline::contains({0, 100}, {10, 90}));
    EXPECT_FALSE(Pipeline::contains({0, 100}, {10, 91}));
    EXPECT_TRUE(Pipeline::contains({10, 0}, {10, -5}));
    EXPECT_EQ(Pipeline::subtract({20, 10}, {0, 100}), (QList<TextRange>{{0, 20}, {30, 70}}));
    EXPECT_EQ(Pipeline::subtract({0, 10}, {0, 100}), (QList<TextRange>{{10, 90}}));
    EXPECT_EQ(Pipeline::subtract({200, 10}, {0, 100}), (QList<TextRange>{{0, 100}}));
    EXPECT_TRUE(Pipeline::subtract({0, 100}, {10, 20}).isEmpty());
}

TEST(HighlightingPipelineCompile, LaterSpansWinAndSpansAreClippedPerLine)
{
    const TextSnapshot text(QStringLiteral("abcdef\nghij"));
    const QList<CodeEditorSpan> spans{
        {{0, 6}, Qt::red, std::nullopt, std::nullopt},
        {{2, 2}, Qt::blue, std::nullopt, std::nullopt},
        {{5, 4}, Qt::green, std::nullopt, 1},
        {{20, 5}, Qt::black, std::nullopt, std::nullopt}, // beyond the text
    };
    const Pipeline::Colouring colouring = Pipeline::compile(text, {1, 9}, 0, spans, false);
    ASSERT_EQ(colouring.lines.size(), 2u);
    const auto &first = colouring.lines[0];
    EXPECT_EQ(first.lineStart, 0);
    EXPECT_EQ(first.clipFrom, 1);
    EXPECT_EQ(first.clipTo, 6);
    const auto firstRuns = colouring.runsOf(first);
    ASSERT_EQ(firstRuns.size(), 4u);
    auto colourOf = [&](const Pipeline::Run &run) { return colouring.styles[run.style].color; };
    EXPECT_EQ(firstRuns[0].start, 1);
    EXPECT_EQ(firstRuns[0].length, 1);
    EXPECT_EQ(colourOf(firstRuns[0]), QColor(Qt::red));
    EXPECT_EQ(colourOf(firstRuns[1]), QColor(Qt::blue));
    EXPECT_EQ(firstRuns[2].start, 4);
    EXPECT_EQ(colourOf(firstRuns[2]), QColor(Qt::red));
    EXPECT_EQ(firstRuns[3].start, 5);
    EXPECT_EQ(colourOf(firstRuns[3]), QColor(Qt::green));
    const auto &second = colouring.lines[1];
    EXPECT_EQ(second.lineStart, 7);
    EXPECT_EQ(second.clipTo, 3);
    const auto secondRuns = colouring.runsOf(second);
    ASSERT_EQ(secondRuns.size(), 1u);
    EXPECT_EQ(secondRuns[0].start, 0);
    EXPECT_EQ(secondRuns[0].length, 2);
    EXPECT_TRUE(colouring.styles[secondRuns[0].style].strikethrough);
}

TEST(HighlightingPipelineCompile, ALineBreakAtTheRangeEndEndsTheLastLine)
{
    const TextSnapshot text(QStringLiteral("ab\ncd\n"));
    const QList<CodeEditorSpan> spans{{{0, 6}, Qt::red, std::nullopt, std::nullopt}};
    const Pipeline::Colouring colouring = Pipeline::compile(text, {0, 6}, 0, spans, false);
    ASSERT_EQ(colouring.lines.size(), 2u);
    EXPECT_EQ(colouring.lines[1].lineStart, 3);
    EXPECT_EQ(colouring.lines[1].clipTo, 2);
}

TEST(HighlightingPipelineCompile, FontsOnlyWhenTheHighlighterAsks)
{
    const TextSnapshot text(QStringLiteral("ab"));
    const QList<CodeEditorSpan> spans{{{0, 2}, Qt::red, QFont(QStringLiteral("Serif"), 30), std::nullopt}};
    EXPECT_FALSE(Pipeline::compile(text, {0, 2}, 0, spans, false).styles.front().font.has_value());
    EXPECT_TRUE(Pipeline::compile(text, {0, 2}, 0, spans, true).styles.front().font.has_value());
}

class HighlightingPipeline : public ::testing::Test
{
protected:
    void SetUp() override
    {
        highlighter = std::make_shared<CountingHighlighter>();
        editor = std::make_unique<CodeEditorView>(highlighter);
        editor->resize(500, 300);
        editor->show();
        testing_support::spinEventLoop(10);
    }
    void TearDown() override
    {
        editor.reset();
        CodeEditorDefaults::highlightingQueue().drain();
        CodeEditorDefaults::cacheQueue().drain();
    }
    QTextDocument *document() const { return editor->textView()->document(); }

    std::shared_ptr<CountingHighlighter> highlighter;
    std::unique_ptr<CodeEditorView> editor;
};

QString lines(int count, const QString &pattern)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += pattern.arg(i);
    return text;
}

TEST_F(HighlightingPipeline, ASmallTextIsColouredWhenItArrives)
{
    const QString text = lines(250, QStringLiteral("key%1 = 7\n")).left(5000);
    editor->setText(text);
    // Synchronously, before any event is processed.
    EXPECT_EQ(colourAt(document(), 0), QColor(Qt::blue));
    EXPECT_EQ(colourAt(document(), text.lastIndexOf(u'7')), QColor(Qt::red));
    EXPECT_FALSE(colourAt(document(), text.indexOf(u'=')).isValid());
}

TEST_F(HighlightingPipeline, ALargeTextIsColouredFromItsBeginningFirst)
{
    const QString text = lines(5000, QStringLiteral("item%1 9\n"));
    ASSERT_GT(text.size(), 50000);
    editor->setText(text);
    EXPECT_TRUE(hasAnyFormats(document(), 0, 100));
    EXPECT_TRUE(hasAnyFormats(document(), 11000, 11900));
    EXPECT_FALSE(hasAnyFormats(document(), 12100, text.size()));
    EXPECT_EQ(editor->pipeline()->visibleHighlightRange(), (TextRange{0, 12000}));
}

TEST_F(HighlightingPipeline, ColoursNeverEnterTheDocumentOrItsUndo)
{
    editor->setText(QStringLiteral("alpha 1\nbeta 2\n"));
    settle(*editor);
    editor->textView()->setFocus();
    QTextCursor cursor(document());
    cursor.setPosition(5);
    editor->textView()->setTextCursor(cursor);
    QTest::keyClicks(editor->textView(), QStringLiteral("xy7"));
    settle(*editor);
    EXPECT_EQ(colourAt(document(), 7), QColor(Qt::red));
    // The document's own formats carry no colour.
    for (int position = 0; position < document()->characterCount() - 1; ++position) {
        QTextCursor probe(document());
        probe.setPosition(position + 1);
        EXPECT_FALSE(probe.charFormat().hasProperty(QTextFormat::ForegroundBrush)) << position;
    }
    while (document()->isUndoAvailable())
        document()->undo();
    EXPECT_EQ(editor->text(), QStringLiteral("alpha 1\nbeta 2\n"));
}

TEST_F(HighlightingPipeline, OvertakenColouringsAreDropped)
{
    editor->setText(lines(40, QStringLiteral("row%1\n")));
    settle(*editor);
    const int appliedBefore = editor->pipeline()->appliedColouringCount();
    const int droppedBefore = editor->pipeline()->droppedColouringCount();
    const quint64 cachesBefore = editor->pipeline()->cacheGeneration();
    editor->textView()->setFocus();
    {
        QueueGate gate(CodeEditorDefaults::highlightingQueue());
        QTest::keyClicks(editor->textView(), QStringLiteral("abcdefghij"));
        testing_support::spinEventLoop(20);
        gate.release();
    }
    testing_support::spinEventLoop(30);
    EXPECT_EQ(editor->pipeline()->appliedColouringCount() - appliedBefore, 1);
    EXPECT_GE(editor->pipeline()->droppedColouringCount() - droppedBefore, 9);
    // One cache rebuild follows the burst, then one more colouring.
    settle(*editor);
    EXPECT_EQ(editor->pipeline()->cacheGeneration() - cachesBefore, 1u);
    EXPECT_EQ(editor->pipeline()->appliedColouringCount() - appliedBefore, 2);
    EXPECT_EQ(highlighter->lastCacheLength.load(), editor->text().size());
}

TEST_F(HighlightingPipeline, ReplacingTheTextDropsACacheBuildUnderWay)
{
    editor->setText(QStringLiteral("first text 1"));
    {
        QueueGate gate(CodeEditorDefaults::cacheQueue());
        testing_support::spinEventLoop(20); // the first cache build waits behind the gate
        editor->setText(QStringLiteral("second, longer text 22"));
        gate.release();
    }
    settle(*editor);
    EXPECT_TRUE(editor->pipeline()->hasDocumentCache());
    EXPECT_EQ(highlighter->lastCacheLength.load(), editor->text().size());
    EXPECT_EQ(colourAt(document(), 20), QColor(Qt::red));
}

TEST_F(HighlightingPipeline, AnEmptyTextIsNeverColoured)
{
    editor->setText(QString());
    settle(*editor);
    editor->setText(QStringLiteral("x"));
    editor->setText(QString());
    settle(*editor);
    const int calls = highlighter->highlightCalls.load();
    // Only the one non-empty text was ever highlighted.
    EXPECT_LE(calls, 2);
    editor->setText(QString());
    settle(*editor);
    EXPECT_EQ(highlighter->highlightCalls.load(), calls);
}

TEST_F(HighlightingPipeline, ScrollingFarRemovesTheOldWindowsColours)
{
    const QString text = lines(20000, QStringLiteral("word%1\n"));
    editor->setText(text);
    settle(*editor);
    ASSERT_TRUE(hasAnyFormats(document(), 0, 50));
    editor->textView()->verticalScrollBar()->setValue(editor->textView()->verticalScrollBar()->maximum());
    settle(*editor);
    EXPECT_FALSE(hasAnyFormats(document(), 0, 50));
    EXPECT_TRUE(hasAnyFormats(document(), text.size() - 50, text.size()));
}

TEST_F(HighlightingPipeline, SmallScrollsStartNoColouring)
{
    editor->setText(lines(3000, QStringLiteral("w%1\n")));
    settle(*editor);
    const int calls = highlighter->highlightCalls.load();
    editor->textView()->verticalScrollBar()->setValue(3);
    settle(*editor);
    EXPECT_EQ(highlighter->highlightCalls.load(), calls);
    editor->textView()->verticalScrollBar()->setValue(2500);
    settle(*editor);
    EXPECT_GT(highlighter->highlightCalls.load(), calls);
}

// Colours every letter in one colour.
class LetterHighlighter final : public SyntaxHighlighterOf<int>
{
public:
    explicit LetterHighlighter(QColor colour) : m_colour(colour) {}
    int makeDocumentCache(const TextSnapshot &) const override { return 0; }
    QList<CodeEditorSpan> highlight(const TextSnapshot &text, TextRange range, const int &) const override
    {
        QList<CodeEditorSpan> spans;
        const QString part = text.mid(range.location, range.length);
        for (qsizetype i = 0; i < part.size(); ++i) {
            if (part.at(i).isLetter())
                spans.append({{range.location + i, 1}, m_colour, std::nullopt, std::nullopt});
        }
        return spans;
    }

private:
    QColor m_colour;
};

TEST_F(HighlightingPipeline, AWindowReachesItsFarLinesWhenTheViewComesToThem)
{
    // A few hundred units on screen and 12,000 on either side: most of the window is off screen.
    const QString text = lines(3000, QStringLiteral("w%1\n"));
    editor->setHighlighter(std::make_shared<LetterHighlighter>(Qt::blue));
    editor->setText(text);
    settle(*editor);
    const qsizetype far = text.indexOf(QStringLiteral("w1500\n"));
    ASSERT_GT(far, 3000);
    ASSERT_LT(far, 12000);
    ASSERT_EQ(colourAt(document(), far), QColor(Qt::blue));

    editor->setHighlighter(std::make_shared<LetterHighlighter>(Qt::green));
    editor->textView()->setFocus();
    QTextCursor cursor(document());
    cursor.setPosition(0);
    editor->textView()->setTextCursor(cursor);
    QTest::keyClicks(editor->textView(), QStringLiteral("7"));
    settle(*editor);
    EXPECT_EQ(colourAt(document(), 1), QColor(Qt::green));
    EXPECT_EQ(colourAt(document(), far + 1), QColor(Qt::blue)) << "the window's far lines wait for the view";

    const quint64 generation = editor->pipeline()->highlightGeneration();
    editor->textView()->verticalScrollBar()->setValue(1500);
    // Coloured before anything paints, and without a new colouring.
    EXPECT_EQ(colourAt(document(), far + 1), QColor(Qt::green));
    EXPECT_EQ(editor->pipeline()->highlightGeneration(), generation);
}

TEST_F(HighlightingPipeline, ALongLineIsHeldInBlocksColouredNearTheView)
{
    editor->setWordWrap(false);
    QString text;
    for (int i = 0; i < 60000; ++i)
        text += u"ab1 "_qs;
    editor->setText(text);
    settle(*editor);
    const DocumentTextMirror &mirror = editor->textView()->textMirror();
    EXPECT_EQ(mirror.lineCount(), 1);
    EXPECT_GE(document()->blockCount(), (text.size() + DocumentTextMirror::segmentLength - 1) / DocumentTextMirror::segmentLength);
    // Cut after a space, so no block boundary splits a word.
    EXPECT_TRUE(document()->firstBlock().text().endsWith(u' '));
    EXPECT_EQ(colourAt(document(), mirror.toDisplay(text.indexOf(u'1'))), QColor(Qt::red));
    // The far end of the line is not coloured until the view gets there.
    const int displayLength = document()->characterCount() - 1;
    EXPECT_FALSE(hasAnyFormats(document(), mirror.toDisplay(text.size() - 20000), displayLength));
    QScrollBar *bar = editor->textView()->verticalScrollBar();
    bar->setValue(bar->maximum());
    settle(*editor);
    EXPECT_EQ(colourAt(document(), mirror.toDisplay(text.lastIndexOf(u'1'))), QColor(Qt::red));
    EXPECT_FALSE(hasAnyFormats(document(), 0, mirror.toDisplay(20000)));
    // Only the line's first block carries a number.
    const QList<CodeEditorTextView::VisibleLine> numbered = editor->textView()->visibleLines();
    EXPECT_TRUE(numbered.isEmpty());
    bar->setValue(0);
    settle(*editor);
    ASSERT_EQ(editor->textView()->visibleLines().size(), 1);
    EXPECT_EQ(editor->textView()->visibleLines().front().number, 1);
}

TEST(HighlightingPipelineFonts, FontsAreUsedOnlyWhenTheHighlighterAsks)
{
    for (const bool fonts : {false, true}) {
        auto highlighter = std::make_shared<CountingHighlighter>();
        highlighter->fonts = fonts;
        CodeEditorView editor(highlighter);
        editor.setText(QStringLiteral("abc"));
        const QTextBlock block = editor.textView()->document()->firstBlock();
        bool hasFont = false;
        for (const QTextLayout::FormatRange &range : block.layout()->formats())
            hasFont = hasFont || range.format.hasProperty(QTextFormat::FontPointSize);
        EXPECT_EQ(hasFont, fonts);
    }
}

TEST(HighlightingPipelinePlain, ThePlainHighlighterColoursNothing)
{
    CodeEditorView editor;
    editor.resize(300, 200);
    editor.show();
    editor.setText(QStringLiteral("one 1\ntwo 2\n"));
    settle(editor);
    EXPECT_FALSE(hasAnyFormats(editor.textView()->document(), 0, 12));
}

} // namespace
