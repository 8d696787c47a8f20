#include "Components/MarkdownTextView/MarkdownTextHighlighting.h"

#include <gtest/gtest.h>

namespace {

using namespace MarkdownTextHighlighting;
using Style = TextAttributeLayers::Style;

// The style of every unit of TEXT after colouring it whole.
std::vector<Style> stylesOf(const QString &text)
{
    std::vector<Style> styles(size_t(text.size()));
    for (const TextAttributeLayers::Run &run : highlight(text, 0, text.size()).runs())
        for (qsizetype i = run.range.location; i < run.range.end(); ++i)
            styles[size_t(i)] = run.style;
    return styles;
}

Style at(const QString &text, const std::vector<Style> &styles, const QString &what, int offset = 0)
{
    const qsizetype i = text.indexOf(what);
    EXPECT_GE(i, 0) << what.toStdString();
    return i < 0 ? Style{} : styles[size_t(i + offset)];
}

TEST(MarkdownTextHighlighting, HeadingsNeedBlanksAfterOneToSixHashes)
{
    const QString text = QStringLiteral("#tag\n####### seven\n### Title\n  # Indented\n");
    const auto styles = stylesOf(text);
    EXPECT_TRUE(at(text, styles, QStringLiteral("#tag")).isPlain());
    EXPECT_TRUE(at(text, styles, QStringLiteral("####### seven")).isPlain());
    const Style marker = at(text, styles, QStringLiteral("### Title"));
    EXPECT_EQ(marker.color, colorOf(ThemeToken::type));
    EXPECT_EQ(marker.font, HeadingFont + 3);
    EXPECT_EQ(at(text, styles, QStringLiteral("### Title"), 3).color, colorOf(ThemeToken::type)); // the blank
    const Style title = at(text, styles, QStringLiteral("Title"));
    EXPECT_EQ(title.color, 0);
    EXPECT_EQ(title.font, HeadingFont + 3);
    EXPECT_EQ(at(text, styles, QStringLiteral("  # Indented")).color, 0);
    EXPECT_EQ(at(text, styles, QStringLiteral("  # Indented")).font, HeadingFont + 1);
    EXPECT_EQ(at(text, styles, QStringLiteral("# Indented")).color, colorOf(ThemeToken::type));
}

TEST(MarkdownTextHighlighting, ListsQuotesAndRules)
{
    const QString text = QStringLiteral("- - -\n---\n***\n12. item\n1.item\n> quote\n  + plus\n");
    const auto styles = stylesOf(text);
    EXPECT_EQ(at(text, styles, QStringLiteral("- - -")).color, colorOf(ThemeToken::constant));
    EXPECT_EQ(at(text, styles, QStringLiteral("- - -"), 1).color, colorOf(ThemeToken::constant));
    EXPECT_EQ(at(text, styles, QStringLiteral("- - -"), 2).color, 0);
    EXPECT_EQ(at(text, styles, QStringLiteral("---\n")).color, colorOf(ThemeToken::comment));
    EXPECT_EQ(at(text, styles, QStringLiteral("***")).color, colorOf(ThemeToken::comment));
    EXPECT_EQ(at(text, styles, QStringLiteral("12. "), 2).color, colorOf(ThemeToken::constant));
    EXPECT_EQ(at(text, styles, QStringLiteral("item")).color, 0);
    EXPECT_TRUE(at(text, styles, QStringLiteral("1.item")).isPlain());
    EXPECT_EQ(at(text, styles, QStringLiteral("quote")).color, colorOf(ThemeToken::comment));
    EXPECT_EQ(at(text, styles, QStringLiteral("  + plus")).color, 0);
    EXPECT_EQ(at(text, styles, QStringLiteral("+ plus")).color, colorOf(ThemeToken::constant));
}

TEST(MarkdownTextHighlighting, FencedBlocksAreCodeAndTakeNoInlineColours)
{
    const QString text = QStringLiteral("a **b**\n```js\nx **y** `z`\n```\nafter **c**\n```\nopen *i*\n");
    const auto styles = stylesOf(text);
    for (const char *what : {"```js", "x **y** `z`", "open *i*"}) {
        const Style s = at(text, styles, QString::fromLatin1(what));
        EXPECT_EQ(s.color, colorOf(ThemeToken::string)) << what;
        EXPECT_EQ(s.font, CodeFont) << what;
    }
    EXPECT_EQ(at(text, styles, QStringLiteral("y**")).font, CodeFont);
    EXPECT_EQ(at(text, styles, QStringLiteral("**b**")).color, colorOf(ThemeToken::keyword));
    EXPECT_EQ(at(text, styles, QStringLiteral("**c**")).font, BoldFont);
    EXPECT_EQ(inlineSegments(text).size(), 2);
}

TEST(MarkdownTextHighlighting, InlinePatternsInOrder)
{
    const QString text = QStringLiteral("**bold `code` in** a_b_c [link](u) ~~gone~~ *it*\n# Head [l](u)\n");
    const auto styles = stylesOf(text);
    const Style code = at(text, styles, QStringLiteral("code"));
    EXPECT_EQ(code.color, colorOf(ThemeToken::keyword));
    EXPECT_EQ(code.font, BoldFont);
    EXPECT_EQ(at(text, styles, QStringLiteral("_b_")).color, colorOf(ThemeToken::variable));
    EXPECT_EQ(at(text, styles, QStringLiteral("_b_")).font, ItalicFont);
    EXPECT_EQ(at(text, styles, QStringLiteral("a_b")).color, 0);
    EXPECT_EQ(at(text, styles, QStringLiteral("[link](u)")).color, colorOf(ThemeToken::function));
    const Style gone = at(text, styles, QStringLiteral("~~gone~~"));
    EXPECT_EQ(gone.color, colorOf(ThemeToken::comment));
    EXPECT_TRUE(gone.strikethrough);
    EXPECT_EQ(at(text, styles, QStringLiteral("*it*")).font, ItalicFont);
    // A link inside a heading loses the heading size over its own range.
    EXPECT_EQ(at(text, styles, QStringLiteral("[l](u)")).font, BaseFont);
    EXPECT_EQ(at(text, styles, QStringLiteral("Head")).font, HeadingFont + 1);
}

TEST(MarkdownTextHighlighting, APieceTakesTheFenceStateOfTheLinesBeforeIt)
{
    const QString text = QStringLiteral("```\ninside\n```\noutside\n");
    const qsizetype inside = text.indexOf(u"inside");
    const QList<TextAttributeLayers::Run> runs = highlight(text, inside, 7).runs();
    ASSERT_FALSE(runs.isEmpty());
    EXPECT_EQ(runs.front().range.location, inside);
    EXPECT_EQ(runs.front().style.font, CodeFont);
    const qsizetype outside = text.indexOf(u"outside");
    EXPECT_TRUE(highlight(text, outside, 8).runs().front().style.isPlain());
}

TEST(MarkdownTextHighlighting, AnyRunOfWholeLinesColoursAsTheWholeTextDoes)
{
    // No span here crosses a line, so a piece of lines must take exactly the whole text's
    // colours over its range, whatever fences and rules lie before, in or after it.
    const QString text = QStringLiteral("# T *a*\n```\ncode *x*\n```\n- i `c`\n---\n**b** ~~s~~\n"
                                        "```\nopen *y*\n> q [l](u)\n");
    const auto whole = stylesOf(text);
    QList<qsizetype> starts{0};
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == u'\n')
            starts.append(i + 1);
    for (const qsizetype from : starts) {
        for (const qsizetype to : starts) {
            if (to <= from)
                continue;
            for (const TextAttributeLayers::Run &run : highlight(text, from, to - from).runs())
                for (qsizetype i = run.range.location; i < run.range.end(); ++i)
                    ASSERT_EQ(run.style, whole[size_t(i)]) << "piece " << from << "-" << to << " at " << i;
        }
    }
}

TEST(MarkdownTextHighlighting, EmojiDoNotShiftColours)
{
    const QString text = QStringLiteral("\U0001F642 **b**");
    const auto styles = stylesOf(text);
    EXPECT_EQ(styles[2].color, 0);
    EXPECT_EQ(styles[3].font, BoldFont);
    EXPECT_EQ(styles[size_t(text.size() - 1)].font, BoldFont);
}

} // namespace
