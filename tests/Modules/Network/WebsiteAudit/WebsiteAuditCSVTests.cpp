// The panels' CSV files: fields, quoting, formula neutralising, line ends and file names.
#include "Modules/Network/WebsiteAudit/WebsiteAuditCSV.h"

#include "Services/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

namespace C = WebsiteAuditCSV;

TEST(WebsiteAuditCSV, FieldsAreQuotedOnlyWhenTheyMustBe)
{
    const std::pair<const char *, const char *> cases[] = {
        {"plain text; with tab\tinside", "plain text; with tab\tinside"},
        {"", ""},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"two\r\nlines", "\"two\r\nlines\""},
        // What a spreadsheet would run as a formula becomes text.
        {"=HYPERLINK(\"http://x\")", "\"'=HYPERLINK(\"\"http://x\"\")\""},
        {"+1", "'+1"},
        {"-2", "'-2"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\tcmd", "'\tcmd"},
        {"\rcmd", "\"'\rcmd\""},
        {"a=b", "a=b"},
    };
    for (const auto &[value, expected] : cases)
        EXPECT_EQ(C::field(QString::fromUtf8(value)), QString::fromUtf8(expected)) << value;
}

TEST(WebsiteAuditCSV, RowsEndWithCRLFAndAbsentValuesAreEmpty)
{
    WebsiteCrawledPage crawled{QStringLiteral("https://www.Example.com/"), {}, WebsiteCrawledPageState::crawled, 200, 12, {}, {}, {}};
    WebsiteCrawledPage failed{QStringLiteral("https://www.example.com/down"), {}, WebsiteCrawledPageState::failed, {}, {}, QStringLiteral("x"), {}, {}};
    const auto overview = C::overview(u"https://WWW.Example.com/start"_qs, {crawled, failed});
    ASSERT_TRUE(overview);
    EXPECT_EQ(overview->fileName, QStringLiteral("brindlex-www-example-com-overview.csv"));
    EXPECT_EQ(overview->contents, QStringLiteral("Status,URL,HTTP,Links Found\r\n"
                                                 "Crawled,https://www.Example.com/,200,12\r\n"
                                                 "Failed,https://www.example.com/down,,\r\n"));
    EXPECT_FALSE(C::overview(QString(), {}));

    WebsiteLinkResult limited{QStringLiteral("https://e.com/x"), std::nullopt, WebsiteLinkKind::external,
                              WebsiteLinkState::blocked, 429, {}, {}};
    WebsiteLinkResult missing{QStringLiteral("https://e.com/y"), QStringLiteral("https://e.com/y"), WebsiteLinkKind::internal,
                              WebsiteLinkState::httpError, 404, {}, {}};
    const auto links = C::links(u"not a url"_qs, {crawled}, {limited, missing});
    ASSERT_TRUE(links);
    EXPECT_EQ(links->fileName, QStringLiteral("brindlex-www-example-com-links.csv"));
    EXPECT_EQ(links->contents, QStringLiteral("Status,URL,Final URL,HTTP,Type\r\n"
                                              "Rate Limited,https://e.com/x,,429,External\r\n"
                                              "404,https://e.com/y,https://e.com/y,404,Internal\r\n"));

    const auto images = C::images(QString(), {}, {WebsiteImageFinding{QStringLiteral("https://e.com/i.png"), std::nullopt, std::nullopt,
                                                                       WebsiteImageIssue::broken, QStringLiteral("a, b"), 404}});
    ASSERT_TRUE(images);
    EXPECT_EQ(images->fileName, QStringLiteral("brindlex-website-images.csv"));
    EXPECT_EQ(images->contents, QStringLiteral("Issue,Image URL,Page URL,Value,HTTP\r\n"
                                               "Broken Images,https://e.com/i.png,,\"a, b\",404\r\n"));

    const auto metadata = C::metadata(QString(), {}, {WebsiteMetadataFinding{QStringLiteral("https://e.com/"), WebsiteMetadataIssue::shortTitle,
                                                                             QStringLiteral("=cmd|' /C calc'!A0"), 17}});
    ASSERT_TRUE(metadata);
    EXPECT_EQ(metadata->contents, QStringLiteral("Issue,URL,Value,Count\r\nTitle Too Short,https://e.com/,'=cmd|' /C calc'!A0,17\r\n"));
    const auto indexing = C::indexing(QString(), {}, {WebsiteIndexingFinding{QStringLiteral("https://e.com/"), WebsiteIndexingIssue::noindexPage,
                                                                             QStringLiteral("HTML"), {}}});
    ASSERT_TRUE(indexing);
    EXPECT_EQ(indexing->contents, QStringLiteral("Issue,URL,Value,HTTP\r\nNoindex Page,https://e.com/,HTML,\r\n"));
}

} // namespace
