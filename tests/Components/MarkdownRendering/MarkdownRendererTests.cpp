#include "Components/MarkdownRendering/MarkdownRenderer.h"

#include <QFile>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(MarkdownRenderer, HeadingAnchorsAreTheLowerCasedPiecesOfTheText)
{
    EXPECT_EQ(MarkdownRenderer::headingAnchor("Character Escapes"), "character-escapes");
    EXPECT_EQ(MarkdownRenderer::headingAnchor("Grouping  Constructs"), "grouping--constructs");
    EXPECT_EQ(MarkdownRenderer::headingAnchor("Caf\u00e9 e\u0301 42"), QString::fromUtf8("caf\u00e9-e\u0301-42"));
    EXPECT_EQ(MarkdownRenderer::headingAnchor("A.B"), "a-b");
}

TEST(MarkdownRenderer, GivesEveryHeadingItsIdentity)
{
    QStringList anchors;
    const QString html = MarkdownRenderer::renderBody("# Quantifiers\n\ntext\n\n> ### Anchors `^`\n", &anchors);
    EXPECT_EQ(anchors, (QStringList {"quantifiers", "anchors--"}));
    EXPECT_TRUE(html.contains("<h1 id=\"quantifiers\">Quantifiers</h1>"));
    EXPECT_TRUE(html.contains("<h3 id=\"anchors--\">"));
}

// Headings wherever a block may stand, in document order, and none from text that only looks
// like one (inside code, a table or a paragraph's inlines).
TEST(MarkdownRenderer, FindsHeadingsInEveryContainerInOrder)
{
    QStringList anchors;
    const QString html = MarkdownRenderer::renderBody(
        "# One\n\n- item\n\n  ## Two *em*\n\n  > ### Three\n\n1. > > #### Four\n\n"
        "```\n# not\n```\n\n| a |\n|---|\n| # no |\n\npara # no\n\nFive\n====\n\n> last\n>\n> # Six\n",
        &anchors);
    EXPECT_EQ(anchors, (QStringList {"one", "two-em", "three", "four", "five", "six"}));
    for (const char *id : {"one", "two-em", "three", "four", "five", "six"})
        EXPECT_TRUE(html.contains(QStringLiteral("id=\"%1\"").arg(QLatin1String(id)))) << id;
    const QString deep = QString(2000, u'>') + QStringLiteral(" # Deep\n");
    anchors.clear();
    EXPECT_FALSE(MarkdownRenderer::renderBody(deep, &anchors).isEmpty());
    EXPECT_EQ(anchors, (QStringList {"deep"}));
}

// Renders on several threads at once give what one thread gives: strikethrough and autolinks
// are not lost to another thread's parse.
TEST(MarkdownRenderer, RendersAtOnceOnSeveralThreadsAsOnOne)
{
    QStringList texts;
    for (int i = 0; i < 4; ++i) {
        QString text;
        for (int row = 0; row < 400; ++row)
            text += QStringLiteral("## Part %1 of %2\n\n| a | b |\n|---|---|\n| ~x~ | www.example.com/%3 |\n\n- [x] done *%1*\n\n")
                        .arg(row)
                        .arg(i)
                        .arg(QString(row % 50, u'y'));
        texts << text;
    }
    QStringList expected;
    for (const QString &text : texts)
        expected << MarkdownRenderer::renderBody(text);
    std::vector<QString> results(std::size_t(texts.size()));
    std::vector<std::thread> threads;
    for (qsizetype i = 0; i < texts.size(); ++i)
        threads.emplace_back([&, i] {
            for (int round = 0; round < 3; ++round)
                results[std::size_t(i)] = MarkdownRenderer::renderBody(texts[i]);
        });
    for (std::thread &thread : threads)
        thread.join();
    for (qsizetype i = 0; i < texts.size(); ++i)
        EXPECT_EQ(results[std::size_t(i)], expected[i]) << i;
}

// A long document of every kind of block, its lines and paragraphs of every length, renders as
// its sections do one by one: the render's memory holds up across many megabytes of nodes and
// buffers that grow, shrink and are used again.
TEST(MarkdownRenderer, ALongDocumentRendersAsItsSectionsDo)
{
    QStringList sections;
    for (int i = 0; i < 1500; ++i) {
        const QString words = QStringLiteral("word%1 *em* **strong** `code` ~~gone~~ ").arg(i).repeated(i % 90);
        sections << QStringLiteral("## Section %1\n\n%2[link](https://example.com/%1) www.example.org/%1\n"
                                   "second line %3\n\n"
                                   "| a | b %1 |\n|---|---|\n| %4 | 2 |\n\n"
                                   "- [x] done %1\n- [ ] open\n  - nested *%1*\n\n"
                                   "> quoted %2\n\n"
                                   "```\n%5\n```\n\n")
                        .arg(i)
                        .arg(words)
                        .arg(QString(i % 700, u'x'))
                        .arg(QString(i % 40, u'y'))
                        .arg(QStringLiteral("code line %1\n").repeated(i % 30));
    }
    QString parts;
    for (const QString &section : sections)
        parts += MarkdownRenderer::renderBody(section);
    EXPECT_EQ(MarkdownRenderer::renderBody(sections.join(QString())), parts);
}

TEST(MarkdownRenderer, RendersTheGitHubExtensionsAndLeavesRawHTMLOut)
{
    const QString html = MarkdownRenderer::renderBody(
        "| a | b |\n| --- | --- |\n| 1 | 2 |\n\n~~gone~~ https://example.com\n\n- [x] done\n\n<h2>raw</h2><script>x()</script>\n");
    EXPECT_TRUE(html.contains("<table>"));
    EXPECT_TRUE(html.contains("<del>gone</del>"));
    EXPECT_TRUE(html.contains("<a href=\"https://example.com\">"));
    EXPECT_TRUE(html.contains("type=\"checkbox\""));
    EXPECT_FALSE(html.contains("<script>"));
    EXPECT_FALSE(html.contains("<h2>raw"));
}

TEST(MarkdownRenderer, TheRegexCheatSheetHoldsItsFiveSections)
{
    QFile file(QStringLiteral(":/regex/RegexHelp.md"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList anchors;
    // Only the anchors the render collects matter here, not the HTML it returns.
    (void)MarkdownRenderer::renderBody(QString::fromUtf8(file.readAll()), &anchors);
    for (const char *anchor : {"character-escapes", "character-classes", "quantifiers", "anchors", "grouping-constructs"})
        EXPECT_TRUE(anchors.contains(QString::fromLatin1(anchor))) << anchor;
}

TEST(MarkdownRenderer, APageCarriesItsStyleAndPrefix)
{
    MarkdownRenderer::PageStyle style;
    style.isDark = true;
    style.tableBackground = QStringLiteral("#222222");
    const QString page = MarkdownRenderer::renderPage("Help content not found", style, "<div id=\"toc\"></div>");
    EXPECT_TRUE(page.contains("background:#222222"));
    EXPECT_TRUE(page.indexOf("<div id=\"toc\">") < page.indexOf("<p>Help content not found</p>"));
}

} // namespace
