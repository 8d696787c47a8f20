// The Markdown highlighter's spans and the front-matter rule, on small texts that show each rule.
#include "Modules/Text/MarkdownEditor/MarkdownFrontmatter.h"
#include "Modules/Text/MarkdownEditor/MarkdownSyntaxHighlighter.h"

#include "Components/CodeEditor/TextSnapshot.h"

#include <QFontDatabase>

#include <algorithm>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace {

QFont baseFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(13);
    return font;
}

const Theme &theme()
{
    return Theme::light();
}

QColor colorOf(ThemeToken token)
{
    return theme().color(token);
}

QList<CodeEditorSpan> spansOf(const QString &text, std::optional<TextRange> range = std::nullopt)
{
    const MarkdownSyntaxHighlighter highlighter(theme(), baseFont());
    const MarkdownDocumentCache cache = highlighter.makeDocumentCache(text);
    return highlighter.highlight(text, range.value_or(TextRange{0, text.size()}), cache);
}

// The spans over exactly TEXT's MATCH (the first occurrence), in list order.
QList<CodeEditorSpan> spansAt(const QList<CodeEditorSpan> &spans, const QString &text, const QString &match,
                              qsizetype from = 0)
{
    const qsizetype at = text.indexOf(match, from);
    QList<CodeEditorSpan> found;
    for (const CodeEditorSpan &span : spans) {
        if (span.range == TextRange{at, match.size()})
            found.append(span);
    }
    return found;
}

bool hasSpan(const QList<CodeEditorSpan> &spans, const QString &text, const QString &match, ThemeToken token,
             qsizetype from = 0)
{
    for (const CodeEditorSpan &span : spansAt(spans, text, match, from)) {
        if (span.color == colorOf(token))
            return true;
    }
    return false;
}

bool covered(const QList<CodeEditorSpan> &spans, qsizetype position)
{
    return std::any_of(spans.begin(), spans.end(), [&](const CodeEditorSpan &span) {
        return span.range.location <= position && position < span.range.end();
    });
}

} // namespace

// Front matter ---------------------------------------------------------------------------------

struct FrontmatterCase
{
    const char *name;
    QString text;
    std::optional<qsizetype> end; // the block's end, or none
};

[[maybe_unused]] static void PrintTo(const FrontmatterCase &c, std::ostream *os)
{
    *os << c.name;
}

class MarkdownFrontmatterRule : public testing::TestWithParam<FrontmatterCase>
{
};

TEST_P(MarkdownFrontmatterRule, FindsTheBlockOrNone)
{
    const FrontmatterCase &c = GetParam();
    const auto range = MarkdownFrontmatter::range(QStringView(c.text));
    if (!c.end) {
        EXPECT_FALSE(range.has_value()) << c.name;
    } else {
        ASSERT_TRUE(range.has_value()) << c.name;
        EXPECT_EQ(range->location, 0);
        EXPECT_EQ(range->end(), *c.end) << c.name;
    }
    // The snapshot form agrees.
    EXPECT_EQ(MarkdownFrontmatter::range(TextSnapshot(c.text)), range) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MarkdownFrontmatterRule,
    testing::Values(
        FrontmatterCase{"empty", QString(), std::nullopt},
        FrontmatterCase{"closed by dashes", QStringLiteral("---\na: 1\n---\nbody"), 13},
        FrontmatterCase{"closed by dots", QStringLiteral("---\na: 1\n...\nbody"), 13},
        FrontmatterCase{"trimmed opener", QStringLiteral("  ---  \na: 1\n---\n"), 17},
        FrontmatterCase{"opener with more text", QStringLiteral("--- x\na: 1\n---\n"), std::nullopt},
        FrontmatterCase{"never closed", QStringLiteral("---\na: 1\nbody\n"), std::nullopt},
        FrontmatterCase{"only an opener", QStringLiteral("---"), std::nullopt},
        FrontmatterCase{"closing line without terminator", QStringLiteral("---\na: 1\n---"), 12},
        FrontmatterCase{"CRLF lines", QStringLiteral("---\r\na: 1\r\n---\r\nbody"), 16},
        FrontmatterCase{"not at the start", QStringLiteral("\n---\na\n---\n"), std::nullopt}),
    [](const testing::TestParamInfo<FrontmatterCase> &info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(MarkdownFrontmatter, BodyIsTheTextAfterTheBlockOrTheWholeText)
{
    EXPECT_EQ(MarkdownFrontmatter::body(QStringLiteral("---\na: 1\n...\n# Title\n")), QStringLiteral("# Title\n"));
    EXPECT_EQ(MarkdownFrontmatter::body(QStringLiteral("---\na: 1\n---\n")), QString());
    EXPECT_EQ(MarkdownFrontmatter::body(QStringLiteral("---\nnever closed\n")), QStringLiteral("---\nnever closed\n"));
}

// Block rules ------------------------------------------------------------------------------------

TEST(MarkdownSyntaxHighlighter, EmptyTextHasAnEmptyCacheAndNoSpans)
{
    const MarkdownSyntaxHighlighter highlighter(theme(), baseFont());
    EXPECT_TRUE(highlighter.makeDocumentCache(QString()).fencedCodeRanges.isEmpty());
    EXPECT_TRUE(highlighter.highlight(QString(), {0, 0}, {}).isEmpty());
}

TEST(MarkdownSyntaxHighlighter, IndentedHeadingGetsTheHeadingFontAndMarkerColour)
{
    const QString text = QStringLiteral("   ## Two");
    const QList<CodeEditorSpan> spans = spansOf(text);
    ASSERT_EQ(spans.size(), 2);
    EXPECT_EQ(spans[0].range, (TextRange{0, text.size()}));
    EXPECT_EQ(spans[0].color, theme().foregroundColor.value_or(Theme::platformTextColor()));
    ASSERT_TRUE(spans[0].font.has_value());
    EXPECT_TRUE(spans[0].font->bold());
    EXPECT_DOUBLE_EQ(spans[0].font->pointSizeF(), 13 + 4);
    EXPECT_EQ(spans[1].range, (TextRange{0, 6}));
    EXPECT_EQ(spans[1].color, colorOf(ThemeToken::type));
    EXPECT_FALSE(spans[1].font.has_value());
}

TEST(MarkdownSyntaxHighlighter, HeadingFontsGrowForTheTopThreeLevels)
{
    const MarkdownSyntaxHighlighter highlighter(theme(), baseFont());
    const double sizes[] = {19, 17, 15, 13, 13, 13};
    for (int level = 1; level <= 6; ++level)
        EXPECT_DOUBLE_EQ(highlighter.headingFont(level).pointSizeF(), sizes[level - 1]) << level;
}

struct LineCase
{
    const char *name;
    QString text;
    QString match;              // the text the block span covers ("" for none)
    std::optional<ThemeToken> token;
};

[[maybe_unused]] static void PrintTo(const LineCase &c, std::ostream *os)
{
    *os << c.name;
}

class MarkdownBlockRule : public testing::TestWithParam<LineCase>
{
};

TEST_P(MarkdownBlockRule, ColoursTheLine)
{
    const LineCase &c = GetParam();
    const QList<CodeEditorSpan> spans = spansOf(c.text);
    if (!c.token) {
        EXPECT_TRUE(spans.isEmpty()) << c.name << " got " << spans.size();
        return;
    }
    EXPECT_TRUE(hasSpan(spans, c.text, c.match, *c.token)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MarkdownBlockRule,
    testing::Values(
        LineCase{"seven hashes", QStringLiteral("####### seven"), {}, std::nullopt},
        LineCase{"hash without space", QStringLiteral("#heading"), {}, std::nullopt},
        LineCase{"quote", QStringLiteral("> said"), QStringLiteral("> said"), ThemeToken::comment},
        LineCase{"spaced stars are a list", QStringLiteral("* * *"), QStringLiteral("* "), ThemeToken::constant},
        LineCase{"spaced dashes are a list", QStringLiteral("- - -"), QStringLiteral("- "), ThemeToken::constant},
        LineCase{"stars rule", QStringLiteral("***"), QStringLiteral("***"), ThemeToken::comment},
        LineCase{"underscore rule", QStringLiteral("___"), QStringLiteral("___"), ThemeToken::comment},
        LineCase{"numbered item", QStringLiteral("1. item"), QStringLiteral("1. "), ThemeToken::constant},
        LineCase{"parenthesis number is no item", QStringLiteral("1) item"), {}, std::nullopt}),
    [](const testing::TestParamInfo<LineCase> &info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(MarkdownSyntaxHighlighter, RulesGetNoInlineColouring)
{
    const QString text = QStringLiteral("***");
    const QList<CodeEditorSpan> spans = spansOf(text);
    ASSERT_EQ(spans.size(), 1);
    EXPECT_EQ(spans[0].color, colorOf(ThemeToken::comment));
}

TEST(MarkdownSyntaxHighlighter, AnUnclosedOpenerIsARuleNotFrontMatter)
{
    const QString text = QStringLiteral("---\ntext");
    const QList<CodeEditorSpan> spans = spansOf(text);
    EXPECT_TRUE(hasSpan(spans, text, QStringLiteral("---"), ThemeToken::comment));
}

// Fenced code -------------------------------------------------------------------------------------

TEST(MarkdownSyntaxHighlighter, FencesOpenAndCloseByPositionWhateverTheirInfoString)
{
    const QString text = QStringLiteral("a\n```swift\nlet x = 1\n```js\nb\n~~~\nc\n");
    const MarkdownSyntaxHighlighter highlighter(theme(), baseFont());
    const MarkdownDocumentCache cache = highlighter.makeDocumentCache(text);
    ASSERT_EQ(cache.fencedCodeRanges.size(), 1);
    const qsizetype open = text.indexOf(u"```swift");
    const qsizetype close = text.indexOf(u"```js") + 6;
    EXPECT_EQ(cache.fencedCodeRanges[0], (TextRange{open, close - open}));
    const QList<CodeEditorSpan> spans = highlighter.highlight(text, {0, text.size()}, cache);
    ASSERT_FALSE(spans.isEmpty());
    EXPECT_EQ(spans[0].range, cache.fencedCodeRanges[0]);
    EXPECT_EQ(spans[0].color, colorOf(ThemeToken::string));
}

TEST(MarkdownSyntaxHighlighter, AnOpenerWithoutClosingDelimiterLeavesTheFenceOpenToTheEnd)
{
    const QString text = QStringLiteral("---\n```\n*x*\n");
    const MarkdownSyntaxHighlighter highlighter(theme(), baseFont());
    const MarkdownDocumentCache cache = highlighter.makeDocumentCache(text);
    ASSERT_EQ(cache.fencedCodeRanges.size(), 1);
    EXPECT_EQ(cache.fencedCodeRanges[0], (TextRange{4, text.size() - 4}));
    // No emphasis inside the block.
    const QList<CodeEditorSpan> spans = highlighter.highlight(text, {0, text.size()}, cache);
    EXPECT_FALSE(hasSpan(spans, text, QStringLiteral("*x*"), ThemeToken::variable));
}

TEST(MarkdownSyntaxHighlighter, AStaleCacheIsCutToTheText)
{
    const QString text = QStringLiteral("```\ncode");
    const MarkdownSyntaxHighlighter highlighter(theme(), baseFont());
    MarkdownDocumentCache stale;
    stale.fencedCodeRanges = {{0, 500}};
    for (const CodeEditorSpan &span : highlighter.highlight(text, {0, text.size()}, stale))
        EXPECT_LE(span.range.end(), text.size());
}

// Inline rules ------------------------------------------------------------------------------------

TEST(MarkdownSyntaxHighlighter, InlineCodeNeedsSingleBackticks)
{
    const QString doubled = QStringLiteral("``code``");
    EXPECT_TRUE(spansOf(doubled).isEmpty());
    const QString two = QStringLiteral("`a` and `b`");
    const QList<CodeEditorSpan> spans = spansOf(two);
    EXPECT_TRUE(hasSpan(spans, two, QStringLiteral("`a`"), ThemeToken::string));
    EXPECT_TRUE(hasSpan(spans, two, QStringLiteral("`b`"), ThemeToken::string));
}

TEST(MarkdownSyntaxHighlighter, StrongAndEmphasisCarryTheirFonts)
{
    const QString text = QStringLiteral("**bold** and *it* and _it_");
    const QList<CodeEditorSpan> spans = spansOf(text);
    const auto strong = spansAt(spans, text, QStringLiteral("**bold**"));
    ASSERT_EQ(strong.size(), 1);
    EXPECT_EQ(strong[0].color, colorOf(ThemeToken::keyword));
    EXPECT_TRUE(strong[0].font && strong[0].font->bold());
    const auto star = spansAt(spans, text, QStringLiteral("*it*"));
    ASSERT_EQ(star.size(), 1);
    EXPECT_EQ(star[0].color, colorOf(ThemeToken::variable));
    EXPECT_TRUE(star[0].font && star[0].font->italic());
    EXPECT_TRUE(hasSpan(spans, text, QStringLiteral("_it_"), ThemeToken::variable));
}

TEST(MarkdownSyntaxHighlighter, EmphasisRules)
{
    EXPECT_TRUE(spansOf(QStringLiteral("**")).isEmpty());
    const QString row = QStringLiteral("| a | *b* |");
    EXPECT_TRUE(hasSpan(spansOf(row), row, QStringLiteral("*b*"), ThemeToken::variable));
    const QString split = QStringLiteral("*one\ntwo*");
    for (const CodeEditorSpan &span : spansOf(split))
        EXPECT_NE(span.color, colorOf(ThemeToken::variable));
}

TEST(MarkdownSyntaxHighlighter, ImageLinksLeaveTheBangUncoloured)
{
    const QString text = QStringLiteral("![alt](img.png)");
    const QList<CodeEditorSpan> spans = spansOf(text);
    EXPECT_TRUE(hasSpan(spans, text, QStringLiteral("[alt](img.png)"), ThemeToken::function));
    EXPECT_FALSE(covered(spans, 0));
}

TEST(MarkdownSyntaxHighlighter, StrikethroughIsStruckThrough)
{
    const QString text = QStringLiteral("a ~~gone~~ b");
    const auto spans = spansAt(spansOf(text), text, QStringLiteral("~~gone~~"));
    ASSERT_EQ(spans.size(), 1);
    EXPECT_EQ(spans[0].color, colorOf(ThemeToken::comment));
    EXPECT_EQ(spans[0].strikethroughStyle, 1);
}

// Front matter as YAML -----------------------------------------------------------------------------

TEST(MarkdownSyntaxHighlighter, QuotedValueHidesItsHashAndTheCommentFollows)
{
    const QString text = QStringLiteral("---\ntitle: \"a # b\" # note\n---\n");
    const QList<CodeEditorSpan> spans = spansOf(text);
    EXPECT_TRUE(hasSpan(spans, text, QStringLiteral("title"), ThemeToken::property));
    EXPECT_TRUE(hasSpan(spans, text, QStringLiteral(":"), ThemeToken::punctuation));
    EXPECT_TRUE(hasSpan(spans, text, QStringLiteral("\"a # b\""), ThemeToken::string));
    EXPECT_TRUE(hasSpan(spans, text, QStringLiteral("# note"), ThemeToken::comment));
    EXPECT_FALSE(hasSpan(spans, text, QStringLiteral("# b\" # note"), ThemeToken::comment));
    EXPECT_TRUE(hasSpan(spans, text, QStringLiteral("---"), ThemeToken::comment));
}

TEST(MarkdownSyntaxHighlighter, HashAfterASlashStartsNoComment)
{
    const QString text = QStringLiteral("---\nurl: x/#y\n---\n");
    const QList<CodeEditorSpan> spans = spansOf(text);
    EXPECT_TRUE(hasSpan(spans, text, QStringLiteral("x/#y"), ThemeToken::string));
    for (const CodeEditorSpan &span : spans)
        EXPECT_FALSE(span.color == colorOf(ThemeToken::comment) && span.range.location > 4 && span.range.location < 12);
}

TEST(MarkdownSyntaxHighlighter, SequenceItems)
{
    const QString keyed = QStringLiteral("---\n- item: 3\n---\n");
    const QList<CodeEditorSpan> a = spansOf(keyed);
    EXPECT_TRUE(hasSpan(a, keyed, QStringLiteral("item"), ThemeToken::property));
    EXPECT_TRUE(hasSpan(a, keyed, QStringLiteral("3"), ThemeToken::number));
    EXPECT_FALSE(covered(a, keyed.indexOf(u"- item")));

    const QString plain = QStringLiteral("---\n- plain\n---\n");
    const QList<CodeEditorSpan> b = spansOf(plain);
    EXPECT_TRUE(hasSpan(b, plain, QStringLiteral("-"), ThemeToken::punctuation, 4));
    EXPECT_TRUE(hasSpan(b, plain, QStringLiteral("plain"), ThemeToken::string));
}

TEST(MarkdownSyntaxHighlighter, ScalarsConstantsNumbersAndFlowPunctuation)
{
    const QString text = QStringLiteral("---\nflag: TRUE\nv: 1.2.3\nn: -4.5\nlist: [a, b]\nq: 'it''s'\nd: \"open\n---\n");
    const QList<CodeEditorSpan> spans = spansOf(text);
    EXPECT_TRUE(hasSpan(spans, text, QStringLiteral("TRUE"), ThemeToken::constant));
    for (const CodeEditorSpan &span : spans) {
        const qsizetype v = text.indexOf(u"1.2.3");
        if (span.range.location >= v && span.range.end() <= v + 5) {
            EXPECT_NE(span.color, colorOf(ThemeToken::number));
        }
    }
    EXPECT_TRUE(hasSpan(spans, text, QStringLiteral("-4.5"), ThemeToken::number));
    EXPECT_TRUE(hasSpan(spans, text, QStringLiteral("["), ThemeToken::punctuation));
    EXPECT_TRUE(hasSpan(spans, text, QStringLiteral(","), ThemeToken::punctuation));
    // A doubled quote keeps the run open; no rule of the quoted text colours inside it.
    const auto quoted = spansAt(spans, text, QStringLiteral("'it''s'"));
    ASSERT_EQ(quoted.size(), 1);
    EXPECT_EQ(quoted[0].color, colorOf(ThemeToken::string));
    // An unclosed double quote runs to the value's end.
    EXPECT_TRUE(hasSpan(spans, text, QStringLiteral("\"open"), ThemeToken::string));
}

TEST(MarkdownSyntaxHighlighter, MarkdownRulesStayOutOfTheFrontMatter)
{
    const QString text = QStringLiteral("---\n# not: heading\n---\n# Heading\n");
    const QList<CodeEditorSpan> spans = spansOf(text);
    for (const CodeEditorSpan &span : spans) {
        if (span.range.location < 22) {
            EXPECT_FALSE(span.font.has_value() && span.font->bold());
        }
    }
    EXPECT_TRUE(hasSpan(spans, text, QStringLiteral("# "), ThemeToken::type, 22));
}

// Requests ------------------------------------------------------------------------------------------

TEST(MarkdownSyntaxHighlighter, RequestsOutsideTheTextYieldNothing)
{
    const QString text = QStringLiteral("# Title\n");
    const MarkdownSyntaxHighlighter highlighter(theme(), baseFont());
    const auto cache = highlighter.makeDocumentCache(text);
    EXPECT_TRUE(highlighter.highlight(text, {text.size(), 1}, cache).isEmpty());
    EXPECT_TRUE(highlighter.highlight(text, {0, -1}, cache).isEmpty());
    EXPECT_TRUE(highlighter.highlight(text, {-1, 3}, cache).isEmpty());
}

TEST(MarkdownSyntaxHighlighter, APartialRequestGetsItsLinesBlockSpansCutToIt)
{
    const QString text = QStringLiteral("> a quoted line\n");
    const QList<CodeEditorSpan> spans = spansOf(text, TextRange{4, 3});
    ASSERT_EQ(spans.size(), 1);
    EXPECT_EQ(spans[0].range, (TextRange{4, 3}));
    EXPECT_EQ(spans[0].color, colorOf(ThemeToken::comment));
}

TEST(MarkdownSyntaxHighlighter, EverySpanLiesInsideTheTarget)
{
    const QString text = QStringLiteral("---\na: 1\n---\n# T **b**\n```\nx\n```\n- [l](u) ~~s~~ `c`\n");
    const MarkdownSyntaxHighlighter highlighter(theme(), baseFont());
    const auto cache = highlighter.makeDocumentCache(text);
    for (qsizetype start = 0; start < text.size(); start += 3) {
        const TextRange target{start, 5};
        for (const CodeEditorSpan &span : highlighter.highlight(text, target, cache)) {
            EXPECT_GE(span.range.location, target.location);
            EXPECT_LE(span.range.end(), std::min(target.end(), text.size()));
            EXPECT_GT(span.range.length, 0);
        }
    }
}
