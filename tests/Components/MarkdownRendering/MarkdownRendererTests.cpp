#include "Components/MarkdownRendering/MarkdownRenderer.h"

#include <QFile>

#include <gtest/gtest.h>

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
