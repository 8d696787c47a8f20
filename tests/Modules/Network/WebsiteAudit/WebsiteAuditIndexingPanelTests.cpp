// The Indexing panel's texts: its summary, filter label, sentences and page facts.
#include "Modules/Network/WebsiteAudit/WebsiteAuditIndexingPanel.h"

#include "Services/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

namespace P = WebsiteAuditIndexingPanel;
using Fact = WebsiteAuditPanelText::DetailFact;
using II = WebsiteIndexingIssue;

WebsiteCrawledPage page(const char *requested, std::optional<WebsitePageIndexing> indexing)
{
    WebsiteCrawledPage page;
    page.requestedURL = QString::fromUtf8(requested);
    page.indexing = std::move(indexing);
    return page;
}

WebsiteIndexingFinding finding(II issue, std::optional<qint64> statusCode = std::nullopt)
{
    return {QStringLiteral("https://e.com/"), issue, {}, statusCode};
}

TEST(WebsiteAuditIndexingPanel, SummaryCountsPagesWithIndexingData)
{
    const QList<WebsiteCrawledPage> pages = {page("https://e.com/", WebsitePageIndexing {}),
                                             page("https://e.com/gone", std::nullopt)};
    const QList<WebsiteIndexingFinding> three
        = {finding(II::noindexPage), finding(II::nofollowPage), finding(II::canonicalTo4XX)};
    EXPECT_EQ(P::indexingIssueSummary(pages, three),
              QStringLiteral("1 page checked \u00b7 3 issues"));
    EXPECT_EQ(P::indexingIssueSummary({}, {}), QStringLiteral("0 pages checked \u00b7 0 issues"));
    EXPECT_EQ(P::indexingIssueSummary(pages, {three.first()}),
              QStringLiteral("1 page checked \u00b7 1 issue"));
}

TEST(WebsiteAuditIndexingPanel, FilterTitleAndEmptyMessage)
{
    const QList<II> all = WebsiteIssues::allIndexingIssues();
    QSet<II> filters(all.cbegin(), all.cend());
    EXPECT_EQ(P::indexingFilterTitle(filters), QStringLiteral("Filter"));
    filters.remove(II::noindexPage);
    EXPECT_EQ(P::indexingFilterTitle(filters), QStringLiteral("Filter (7 of 8)"));
    EXPECT_EQ(P::indexingFilterTitle({}), QStringLiteral("Filter (0 of 8)"));

    EXPECT_EQ(P::emptyIndexingMessage({finding(II::noindexPage)}, {}),
              QStringLiteral("No indexing issues match the selected filters"));
    EXPECT_EQ(P::emptyIndexingMessage({}, {page("https://e.com/", std::nullopt)}),
              QStringLiteral("No indexing issues were found"));
    EXPECT_EQ(P::emptyIndexingMessage({}, {}),
              QStringLiteral("Enter a page URL to check its indexing"));
}

TEST(WebsiteAuditIndexingPanel, EverySentenceOfItsKind)
{
    struct Case
    {
        WebsiteIndexingFinding finding;
        const char *expected;
    };
    const Case cases[] = {
        {finding(II::canonicalTo4XX, 404),
         "The canonical URL returned an HTTP 4XX client error (404)."},
        {finding(II::canonicalTo4XX), "The canonical URL returned an HTTP 4XX client error."},
        {finding(II::canonicalTo5XX, 503),
         "The canonical URL returned an HTTP 5XX server error (503)."},
        {finding(II::canonicalTo5XX), "The canonical URL returned an HTTP 5XX server error."},
        {finding(II::canonicalToRedirect, 301),
         "The canonical URL redirects to another URL. Point directly to the final URL."},
        {finding(II::nofollowInHTMLAndHTTP),
         "The page declares nofollow in both its HTML and X-Robots-Tag HTTP header."},
        {finding(II::nofollowPage), "The page tells search engines not to follow links on it."},
        {finding(II::noindexInHTMLAndHTTP),
         "The page declares noindex in both its HTML and X-Robots-Tag HTTP header."},
        {finding(II::noindexPage),
         "The page tells search engines not to include it in search results."},
        {finding(II::nonCanonicalPageAsCanonical),
         "The selected canonical page points to a different canonical URL. Point directly to the "
         "final "
         "canonical page."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(P::indexingIssueDescription(c.finding), QString::fromUtf8(c.expected));
}

TEST(WebsiteAuditIndexingPanel, DetailFactsListCanonicalsInOrderAndDirectivesSorted)
{
    WebsitePageIndexing indexing;
    indexing.canonicalURLs = {QStringLiteral("https://e.com/b"), QStringLiteral("https://e.com/a")};
    indexing.htmlRobotsDirectives = {QStringLiteral("noindex"), QStringLiteral("nofollow"),
                                     QStringLiteral("googlebot:"), QStringLiteral("Zeta")};
    const QList<WebsiteCrawledPage> pages
        = {page("https://e.com/", indexing), page("https://e.com/", WebsitePageIndexing {})};
    EXPECT_EQ(
        P::indexingDetailFacts(finding(II::noindexPage), pages),
        (QList<Fact> {
            {QStringLiteral("Canonical"), QStringLiteral("https://e.com/b | https://e.com/a")},
            // Plain text order: upper case before lower case.
            {QStringLiteral("HTML Robots"), QStringLiteral("Zeta, googlebot:, nofollow, noindex")},
            {QStringLiteral("HTTP Robots"), QStringLiteral("None")}}));

    const QList<WebsiteCrawledPage> empty = {page("https://e.com/", WebsitePageIndexing {})};
    EXPECT_EQ(P::indexingDetailFacts(finding(II::noindexPage), empty),
              (QList<Fact> {{QStringLiteral("Canonical"), QStringLiteral("None")},
                            {QStringLiteral("HTML Robots"), QStringLiteral("None")},
                            {QStringLiteral("HTTP Robots"), QStringLiteral("None")}}));

    EXPECT_TRUE(
        P::indexingDetailFacts(finding(II::noindexPage), {page("https://e.com/", std::nullopt)})
            .isEmpty());
    EXPECT_TRUE(
        P::indexingDetailFacts(finding(II::noindexPage), {page("https://e.com/x", indexing)})
            .isEmpty());
}

} // namespace
