// The Metadata panel's texts: its summary, filter label, sentences and page facts.
#include "Modules/Network/WebsiteAudit/WebsiteAuditFindings.h"
#include "Modules/Network/WebsiteAudit/WebsiteAuditMetadataPanel.h"

#include "Services/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

namespace P = WebsiteAuditMetadataPanel;
using Fact = WebsiteAuditPanelText::DetailFact;
using MI = WebsiteMetadataIssue;

WebsiteCrawledPage page(const char *requested, std::optional<WebsitePageMetadata> metadata,
                        std::optional<QString> finalURL = std::nullopt)
{
    WebsiteCrawledPage page;
    page.requestedURL = QString::fromUtf8(requested);
    page.finalURL = std::move(finalURL);
    page.metadata = std::move(metadata);
    return page;
}

QSet<MI> allBut(int dropped)
{
    const QList<MI> all = WebsiteIssues::allMetadataIssues();
    QSet<MI> set(all.cbegin(), all.cend());
    for (int i = 0; i < dropped; ++i)
        set.remove(all.at(i));
    return set;
}

TEST(WebsiteAuditMetadataPanel, SummaryCountsPagesWithMetadataAndEveryFinding)
{
    const WebsitePageMetadata some {{QStringLiteral("T")}, {}, {}, 3};
    const WebsiteMetadataFinding finding {
        QStringLiteral("https://e.com/"), MI::missingHeading, {}, {}};
    struct Case
    {
        QList<WebsiteCrawledPage> pages;
        QList<WebsiteMetadataFinding> findings;
        const char *expected;
    };
    const Case cases[] = {
        {{}, {}, "0 pages checked \u00b7 0 issues"},
        {{page("https://e.com/", some)}, {finding}, "1 page checked \u00b7 1 issue"},
        {{page("https://e.com/a", some), page("https://e.com/b", some)},
         {},
         "2 pages checked \u00b7 0 issues"},
        // A page that never yielded metadata (skipped, failed) is not a checked page.
        {{page("https://e.com/a", some), page("https://e.com/b", std::nullopt)},
         {finding, finding, finding},
         "1 page checked \u00b7 3 issues"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(P::metadataIssueSummary(c.pages, c.findings), QString::fromUtf8(c.expected));
}

TEST(WebsiteAuditMetadataPanel, FilterTitleNamesTheShareOfKindsShown)
{
    EXPECT_EQ(P::metadataFilterTitle(allBut(0)), QStringLiteral("Filter"));
    EXPECT_EQ(P::metadataFilterTitle(allBut(1)), QStringLiteral("Filter (9 of 10)"));
    EXPECT_EQ(P::metadataFilterTitle({}), QStringLiteral("Filter (0 of 10)"));
    EXPECT_EQ(WebsiteAuditPanelText::filterItemTitle(WebsiteIssues::title(MI::missingHeading), 0),
              QStringLiteral("Missing H1 (0)"));
}

TEST(WebsiteAuditMetadataPanel, EmptyMessageDependsOnWhatTheAuditHolds)
{
    const WebsiteMetadataFinding finding {
        QStringLiteral("https://e.com/"), MI::missingTitle, {}, {}};
    EXPECT_EQ(P::emptyMetadataMessage({finding}, {}),
              QStringLiteral("No metadata issues match the selected filters"));
    EXPECT_EQ(P::emptyMetadataMessage({}, {page("https://e.com/", std::nullopt)}),
              QStringLiteral("No metadata issues were found"));
    EXPECT_EQ(P::emptyMetadataMessage({}, {}),
              QStringLiteral("Enter a page URL to check its metadata"));
}

TEST(WebsiteAuditMetadataPanel, EverySentenceOfItsKind)
{
    struct Case
    {
        MI issue;
        std::optional<qint64> count;
        const char *expected;
    };
    const Case cases[] = {
        {MI::multipleDescriptions, 3, "The page has 3 meta description tags."},
        {MI::multipleTitles, 2, "The page has 2 title tags."},
        {MI::missingTitle, {}, "The page does not have a title."},
        {MI::longDescription, 200,
         "The description has 200 characters; the recommended maximum is 160."},
        {MI::shortDescription, 12,
         "The description has 12 characters; the recommended minimum is 110."},
        {MI::shortTitle, 12, "The title has 12 characters; the recommended minimum is 50."},
        {MI::missingHeading, {}, "The page does not have a non-empty H1 heading."},
        {MI::lowWordCount, 7, "The page has 7 words; the recommended minimum is 50."},
        {MI::missingDescription, {}, "The page does not have a meta description."},
        {MI::longTitle, 12345, "The title has 12345 characters; the recommended maximum is 70."},
        // Without a count the sentence still reads, with 0.
        {MI::shortTitle, {}, "The title has 0 characters; the recommended minimum is 50."},
    };
    for (const Case &c : cases) {
        const WebsiteMetadataFinding finding {
            QStringLiteral("https://e.com/"), c.issue, {}, c.count};
        EXPECT_EQ(P::metadataIssueDescription(finding), QString::fromUtf8(c.expected))
            << WebsiteIssues::rawValue(c.issue).toStdString();
    }
}

// The sentence quotes the bound the rule crossed: a page just past each bound gets its finding
// from the model's rules, and the sentence names the next allowed length.
TEST(WebsiteAuditMetadataPanel, SentencesQuoteTheBoundsTheRulesApply)
{
    const QString title49(49, u't'), title71(71, u't');
    const QString description109(109, u'd'), description161(161, u'd');
    const QList<WebsiteCrawledPage> pages = {
        page("https://e.com/a",
             WebsitePageMetadata {{title49}, {description109}, {QStringLiteral("H")}, 49}),
        page("https://e.com/b",
             WebsitePageMetadata {{title71}, {description161}, {QStringLiteral("H")}, 50}),
    };
    QStringList sentences;
    for (const WebsiteMetadataFinding &finding : WebsiteAuditFindings::metadataFindings(pages))
        sentences.append(P::metadataIssueDescription(finding));
    EXPECT_EQ(
        sentences,
        (QStringList {
            QStringLiteral("The title has 49 characters; the recommended minimum is 50."),
            QStringLiteral("The description has 109 characters; the recommended minimum is 110."),
            QStringLiteral("The page has 49 words; the recommended minimum is 50."),
            QStringLiteral("The title has 71 characters; the recommended maximum is 70."),
            QStringLiteral("The description has 161 characters; the recommended maximum is 160."),
        }));
}

TEST(WebsiteAuditMetadataPanel, DetailFactsComeFromTheFirstPageEndingAtTheFindingsAddress)
{
    const WebsitePageMetadata first {
        {QString(), QStringLiteral("First title")}, {}, {QStringLiteral("Head")}, 12345};
    const WebsitePageMetadata second {{QStringLiteral("Second")}, {QStringLiteral("Desc")}, {}, 1};
    const QList<WebsiteCrawledPage> pages = {
        page("https://e.com/other", WebsitePageMetadata {}),
        // Reached through a redirect: matched on its final address, not the requested one.
        page("https://e.com/old", first, QStringLiteral("https://e.com/new")),
        page("https://e.com/new", second),
    };
    const WebsiteMetadataFinding finding {
        QStringLiteral("https://e.com/new"), MI::missingDescription, {}, {}};
    EXPECT_EQ(P::metadataDetailFacts(finding, pages),
              (QList<Fact> {{QStringLiteral("Title"), QStringLiteral("First title")},
                            {QStringLiteral("Description"), QStringLiteral("Missing")},
                            {QStringLiteral("H1"), QStringLiteral("Head")},
                            {QStringLiteral("Word Count"), QStringLiteral("12345")}}));

    const WebsiteMetadataFinding elsewhere {
        QStringLiteral("https://e.com/old"), MI::missingTitle, {}, {}};
    EXPECT_TRUE(P::metadataDetailFacts(elsewhere, pages).isEmpty())
        << "no page ends at a requested address that redirected";

    const QList<WebsiteCrawledPage> bare = {page("https://e.com/new", std::nullopt)};
    EXPECT_TRUE(P::metadataDetailFacts(finding, bare).isEmpty());
}

TEST(WebsiteAuditMetadataPanel, SelectionNamesOnlyAListedFinding)
{
    const WebsiteMetadataFinding a {QStringLiteral("https://e.com/a"), MI::missingTitle, {}, {}};
    const WebsiteMetadataFinding b {QStringLiteral("https://e.com/b"), MI::missingTitle, {}, {}};
    EXPECT_EQ(P::selectedMetadataFinding({a, b}, b.id()), b);
    EXPECT_EQ(P::selectedMetadataFinding({a, b}, std::nullopt), std::nullopt);
    // A finding the filters hide is not in the visible list and is never the selected one.
    EXPECT_EQ(P::selectedMetadataFinding({a}, b.id()), std::nullopt);
}

} // namespace
