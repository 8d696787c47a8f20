// What the audit reads from small HTML fixtures: links, images, metadata, canonical targets and
// robots directives, and their order.
#include "Modules/Network/WebsiteAudit/HTMLLinkExtractor.h"

#include "Services/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

const QString kPage = QStringLiteral("https://example.com/docs/page");

ExtractedWebsitePageContent extract(const char *html, const QString &base = kPage)
{
    auto content = HTMLLinkExtractor::content(QByteArray(html), base);
    EXPECT_TRUE(content);
    return content.value_or(ExtractedWebsitePageContent{});
}

TEST(HTMLLinkExtractor, LinksKeepUsableReferencesSortedWithRepeats)
{
    const auto content = extract(R"X(<body>
        <a href="mailto:a@example.com">Mail</a><a href="javascript:void(0)">JS</a>
        <a href="tel:+1">Call</a><a href="   ">Blank</a>
        <a href="#top">Top</a>
        <a href="Page10">ten</a><a href="page2"> two <b>words</b>
        here</a>
        <a href="/x">Same</a><a href="/x">Same</a>
        <map><area href="/area" alt=""></map>
        </body>)X");
    const QStringList expectedURLs = {
        QStringLiteral("https://example.com/area"), QStringLiteral("https://example.com/docs/page"),
        QStringLiteral("https://example.com/docs/page2"), QStringLiteral("https://example.com/docs/Page10"),
        QStringLiteral("https://example.com/x"), QStringLiteral("https://example.com/x")};
    QStringList urls;
    for (const auto &link : content.links)
        urls.append(link.url);
    EXPECT_EQ(urls, expectedURLs);
    EXPECT_EQ(content.links[1].originalHref, QStringLiteral("#top"));
    EXPECT_EQ(content.links[2].anchorText, QStringLiteral("two words here"));
    EXPECT_EQ(content.links[4], content.links[5]);
}

TEST(HTMLLinkExtractor, BaseElementReplacesThePageAddress)
{
    const auto content = extract(R"X(<head><base href="https://cdn.example.org/root/"></head>
        <body><a href="rel">R</a><img src="i.png" alt="x"></body>)X");
    ASSERT_EQ(content.links.size(), 1);
    EXPECT_EQ(content.links[0].url, QStringLiteral("https://cdn.example.org/root/rel"));
    ASSERT_EQ(content.images.size(), 1);
    EXPECT_EQ(content.images[0].url, QStringLiteral("https://cdn.example.org/root/i.png"));
}

TEST(HTMLLinkExtractor, ImagesFromSrcSrcsetAndSources)
{
    const auto content = extract(R"X(<body>
        <img src="a.png" srcset="a.png 1x, b.png 2x" alt="  Logo ">
        <img src="c.png"><img src="d.png" alt="">
        <img><img src="data:image/png;base64,AAAA">
        <picture><source srcset="e.webp"><img src="f.png" alt="F"></picture>
        <img srcset=" , ,g.png 2x">
        </body>)X");
    ASSERT_EQ(content.images.size(), 7);
    const auto &a = content.images[0];
    EXPECT_EQ(a.url, QStringLiteral("https://example.com/docs/a.png"));
    EXPECT_EQ(a.originalSource, QStringLiteral("a.png"));
    EXPECT_EQ(a.altText, QStringLiteral("Logo"));
    EXPECT_TRUE(a.checksAltText);
    const auto &b = content.images[1];
    EXPECT_EQ(b.url, QStringLiteral("https://example.com/docs/b.png"));
    EXPECT_EQ(b.altText, QStringLiteral("Logo"));
    EXPECT_FALSE(b.checksAltText);
    const auto &c = content.images[2];
    EXPECT_FALSE(c.hasAltAttribute);
    EXPECT_FALSE(c.altText);
    const auto &d = content.images[3];
    EXPECT_TRUE(d.hasAltAttribute);
    EXPECT_EQ(d.altText, QString());
    const auto &e = content.images[4];
    EXPECT_EQ(e.url, QStringLiteral("https://example.com/docs/e.webp"));
    EXPECT_FALSE(e.hasAltAttribute);
    EXPECT_FALSE(e.checksAltText);
    EXPECT_EQ(content.images[5].altText, QStringLiteral("F"));
    EXPECT_TRUE(content.images[5].checksAltText);
    EXPECT_EQ(content.images[6].originalSource, QStringLiteral("g.png"));
}

TEST(HTMLLinkExtractor, MetadataTitlesDescriptionsHeadingsAndWords)
{
    const auto content = extract(R"X(<html><head><title> </title><title>Second  Title</title>
        <meta name="DESCRIPTION" content="  Hello there  "><meta name="description">
        <meta property="description" content="ignored"></head>
        <body><h1>One</h1><h2>Not</h2><h1></h1>
        <svg><title>drawing</title></svg>
        <p>three  more
        words</p><script>var notCounted = 1;</script></body></html>)X");
    const auto &m = content.metadata;
    EXPECT_EQ(m.titles, QStringList({QString(), QStringLiteral("Second Title")}));
    EXPECT_EQ(m.title(), QStringLiteral("Second Title"));
    EXPECT_EQ(m.descriptions, QStringList({QStringLiteral("Hello there"), QString()}));
    EXPECT_EQ(m.headings, QStringList({QStringLiteral("One"), QString()}));
    EXPECT_EQ(m.heading(), QStringLiteral("One"));
    // "One", "Not", "drawing", "three", "more", "words".
    EXPECT_EQ(m.wordCount, 6);
    EXPECT_EQ(extract("<body></body>").metadata.wordCount, 0);
    EXPECT_EQ(extract("<body>a  b\nc</body>").metadata.wordCount, 3);
}

TEST(HTMLLinkExtractor, CanonicalTargetsAndRobotsMeta)
{
    const auto content = extract(R"X(<head>
        <link rel="CANONICAL" href="https://example.com/main">
        <link rel="alternate canonical" href="https://example.com/main#frag">
        <link rel="canonicalish" href="https://example.com/other">
        <meta name="robots" content="NONE"><meta name="Googlebot" content="noindex, nofollow">
        <meta name="robots"></head>)X");
    EXPECT_EQ(content.indexing.canonicalURLs, QStringList({QStringLiteral("https://example.com/main")}));
    EXPECT_EQ(content.indexing.htmlRobotsDirectives,
              QSet<QString>({QStringLiteral("none"), QStringLiteral("noindex"), QStringLiteral("nofollow")}));
    EXPECT_TRUE(content.indexing.httpRobotsDirectives.isEmpty());
    EXPECT_TRUE(content.indexing.canonicalResults.isEmpty());
}

TEST(HTMLLinkExtractor, RobotsDirectiveTokens)
{
    using HTMLLinkExtractor::robotsDirectives;
    EXPECT_TRUE(robotsDirectives({}).isEmpty());
    EXPECT_EQ(robotsDirectives({QStringLiteral("googlebot: noindex"), QStringLiteral("max-snippet:50;NOARCHIVE")}),
              QSet<QString>({QStringLiteral("googlebot:"), QStringLiteral("noindex"),
                             QStringLiteral("max-snippet:50"), QStringLiteral("noarchive")}));
}

TEST(HTMLLinkExtractor, HostileMarkupIsBounded)
{
    // Nesting far deeper than any real page is cut off where it passes the bound, so the
    // parse stays quick; junk bytes are only text.
    QByteArray deep("<a href='/before'>b</a><ul>");
    for (int i = 0; i < 3000; ++i)
        deep.append("<li><p>");
    deep.append("</ul>");
    for (int i = 0; i < 500000; ++i)
        deep.append("<div>");
    deep.append("<a href='/deep'>x</a>");
    deep.append("\xff\xfe\x00<<<>>");
    const auto content = HTMLLinkExtractor::content(deep, kPage);
    ASSERT_TRUE(content);
    ASSERT_EQ(content->links.size(), 1);
    EXPECT_EQ(content->links[0].url, QStringLiteral("https://example.com/before"));

    QByteArray sloppy("<body>");
    for (int i = 0; i < 3000; ++i)
        sloppy.append("<li>item<p>para<br><img src='/i.png' alt=''>");
    sloppy.append("<a href='/end'>end</a>");
    const auto kept = HTMLLinkExtractor::content(sloppy, kPage);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->links.size(), 1) << "end tags a page may leave out do not count as nesting";
}

} // namespace
