// The JSON highlighter: token colours, checkpoints, ranges and the span invariants.
#include "Components/CodeEditor/JSONSyntaxHighlighter.h"
#include "JSONTestPrinters.h"

#include <gtest/gtest.h>

namespace {

JSONTheme distinctTheme()
{
    JSONTheme theme;
    theme.keyColor = QColor(1, 0, 0);
    theme.stringColor = QColor(2, 0, 0);
    theme.startColor = QColor(3, 0, 0);
    theme.numberColor = QColor(4, 0, 0);
    theme.booleanColor = QColor(5, 0, 0);
    theme.nullColor = QColor(6, 0, 0);
    theme.punctuationColor = QColor(7, 0, 0);
    return theme;
}

QString kindOf(const QColor &color)
{
    switch (color.red()) {
    case 1: return QStringLiteral("key");
    case 2: return QStringLiteral("string");
    case 4: return QStringLiteral("number");
    case 5: return QStringLiteral("bool");
    case 6: return QStringLiteral("null");
    case 7: return QStringLiteral("punct");
    }
    return QStringLiteral("?");
}

// "kind:text" for every span of RANGE, in order.
QStringList tokens(const QString &source, TextRange range, qsizetype stride = 2048)
{
    const JSONSyntaxHighlighter highlighter(distinctTheme());
    const TextSnapshot text(source);
    const auto cache = JSONSyntaxHighlighter::buildCheckpointCache(text, stride);
    QStringList result;
    for (const CodeEditorSpan &span : highlighter.highlight(text, range, cache))
        result.append(kindOf(span.color) + u':' + source.mid(span.range.location, span.range.length));
    return result;
}

QStringList tokens(const QString &source)
{
    return tokens(source, {0, source.size()});
}

} // namespace

TEST(JSONSyntaxHighlighter, ColoursEachKindOfToken)
{
    EXPECT_EQ(tokens(QStringLiteral("{\"a\" \n : [1, -0.5e-3, true, false, null, \"s\"]}")),
              (QStringList{"punct:{", "key:\"a\"", "punct::", "punct:[", "number:1", "punct:,",
                           "number:-0.5e-3", "punct:,", "bool:true", "punct:,", "bool:false",
                           "punct:,", "null:null", "punct:,", "string:\"s\"", "punct:]", "punct:}"}));
}

TEST(JSONSyntaxHighlighter, EdgeCasesOfStringsKeywordsAndNumbers)
{
    struct Case
    {
        QString text;
        QStringList expected;
    };
    const std::vector<Case> cases{
        {QStringLiteral("\"a\\\"b\" x"), {"string:\"a\\\"b\""}},
        {QStringLiteral("\"a\\\\\" \"b\""), {"string:\"a\\\\\"", "string:\"b\""}},
        {QStringLiteral("[\"open"), {"punct:[", "string:\"open"}},
        {QStringLiteral("true1"), {"bool:true", "number:1"}},
        {QStringLiteral("truex xtrue"), {}},
        {QStringLiteral("true_"), {"bool:true"}},
        {QStringLiteral("01"), {"number:0", "number:1"}},
        {QStringLiteral("-x 1. 1e 1e+"), {}},
        {QStringLiteral("+1"), {"number:1"}},
        {QStringLiteral("// c 'q' word: 2"), {"punct::", "number:2"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(tokens(c.text), c.expected) << c.text.toStdString();
}

TEST(JSONSyntaxHighlighter, RangesLimitWhatIsSeenAndReported)
{
    const QString text = QStringLiteral("{\"key\": 12345}");
    EXPECT_EQ(tokens(text, {0, 0}), QStringList());
    EXPECT_EQ(tokens(text, {50, 10}), QStringList());
    EXPECT_EQ(tokens(QString(), {0, 10}), QStringList());
    // A key whose colon lies beyond the range is an ordinary string.
    EXPECT_EQ(tokens(text, {0, 6}), (QStringList{"punct:{", "string:\"key\""}));
    // A number cut by the range end is reported up to the end; spans are clipped to the range.
    EXPECT_EQ(tokens(text, {3, 8}), (QStringList{"key:ey\"", "punct::", "number:123"}));
}

TEST(JSONSyntaxHighlighter, ResumesFromCheckpoints)
{
    // With a stride of 4 the checkpoint at 4 lies inside the key "abcdef".
    const QString text = QStringLiteral("{\"abcdef\": true, \"x\": 123}");
    const auto cache = JSONSyntaxHighlighter::buildCheckpointCache(TextSnapshot(text), 4);
    ASSERT_EQ(cache.checkpoints.size(), std::size_t((text.size() + 3) / 4));
    EXPECT_TRUE(cache.checkpoints[1].state.isInsideString);
    EXPECT_EQ(cache.checkpoints[1].offset, 4);
    // The remainder of the key continues as a string.
    EXPECT_EQ(tokens(text, {5, 12}, 4), (QStringList{"string:def\"", "punct::", "bool:true", "punct:,"}));
    // A keyword cut by the checkpoint is not coloured: "true" spans 11 to 15; checkpoint at 12.
    EXPECT_EQ(tokens(text, {12, 4}, 4), (QStringList{"punct:,"}));
    // A number cut by the checkpoint colours its digits after it.
    EXPECT_EQ(tokens(text, {25, 1}, 4), (QStringList{"punct:}"}));
    EXPECT_EQ(tokens(text, {23, 2}, 4), (QStringList{"number:23"}));

    // An escaping backslash at a checkpoint carries over.
    const QString escaped = QStringLiteral("[\"ab\\\"cd\", 1]");
    const auto escapedCache = JSONSyntaxHighlighter::buildCheckpointCache(TextSnapshot(escaped), 5);
    EXPECT_TRUE(escapedCache.checkpoints[1].state.isEscaping);
    EXPECT_EQ(tokens(escaped, {5, escaped.size() - 5}, 5),
              (QStringList{"string:\"cd\"", "punct:,", "number:1", "punct:]"}));
}

TEST(JSONSyntaxHighlighter, CheckpointLookupClamps)
{
    LexerCheckpointCache cache;
    EXPECT_FALSE(cache.checkpoint(10));
    cache.stride = 10;
    cache.checkpoints = {{0, {}}, {10, {true, false}}};
    EXPECT_EQ(cache.checkpoint(-5)->offset, 0);
    EXPECT_EQ(cache.checkpoint(15)->offset, 10);
    EXPECT_EQ(cache.checkpoint(500)->offset, 10);
    cache.stride = 1;
    EXPECT_EQ(cache.checkpoint(1)->offset, 10);
}

TEST(JSONSyntaxHighlighter, SpansAreOrderedDisjointAndInsideTheRange)
{
    QString text;
    for (int i = 0; i < 400; ++i)
        text += QStringLiteral("{\"k%1\": [\"v\\\"%1\", %1.5, true, null]},\n").arg(i);
    const JSONSyntaxHighlighter highlighter(distinctTheme());
    const TextSnapshot snapshot(text);
    const auto cache = highlighter.makeDocumentCache(snapshot);
    const auto whole = highlighter.highlight(snapshot, {0, text.size()}, cache);
    for (qsizetype start : {0, 1, 2047, 2048, 2049, 5000, 9999}) {
        const TextRange range{start, 3000};
        const auto spans = highlighter.highlight(snapshot, range, cache);
        qsizetype previousEnd = range.location;
        for (const CodeEditorSpan &span : spans) {
            EXPECT_GE(span.range.location, previousEnd);
            EXPECT_GE(span.range.length, 1);
            EXPECT_LE(span.range.end(), std::min(range.end(), text.size()));
            EXPECT_FALSE(span.font);
            previousEnd = span.range.end();
        }
        // Away from the window's edges (where a token cut by the checkpoint or a colon past
        // the end may colour differently), a window agrees with colouring the whole text.
        const TextRange inner{range.location + 16, range.length - 32};
        const auto innerSpans = [&](const QList<CodeEditorSpan> &all) {
            QList<CodeEditorSpan> kept;
            for (const CodeEditorSpan &span : all) {
                if (span.range.location >= inner.location && span.range.end() <= inner.end())
                    kept.append(span);
            }
            return kept;
        };
        const auto actual = innerSpans(spans);
        const auto expected = innerSpans(whole);
        ASSERT_EQ(actual.size(), expected.size()) << start;
        for (qsizetype i = 0; i < actual.size(); ++i) {
            EXPECT_EQ(actual[i].range, expected[i].range) << start;
            EXPECT_EQ(actual[i].color, expected[i].color) << start;
        }
    }
}
