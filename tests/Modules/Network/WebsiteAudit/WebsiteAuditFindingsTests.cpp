// Which crawl records become findings, with which values, thresholds and order.
#include "Modules/Network/WebsiteAudit/WebsiteAuditFindings.h"

#include "Services/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

namespace F = WebsiteAuditFindings;
using MI = WebsiteMetadataIssue;
using II = WebsiteIndexingIssue;
using GI = WebsiteImageIssue;

QString repeated(const char *piece, int times)
{
    QString out;
    for (int i = 0; i < times; ++i)
        out.append(QString::fromUtf8(piece));
    return out;
}

WebsiteCrawledPage pageWith(WebsitePageMetadata metadata, const char *url = "https://e.com/p")
{
    WebsiteCrawledPage page;
    page.requestedURL = QString::fromUtf8(url);
    page.metadata = std::move(metadata);
    return page;
}

WebsitePageMetadata goodMetadata()
{
    return {{repeated("t", 50)}, {repeated("d", 160)}, {QStringLiteral("Heading")}, 50};
}

QList<MI> issuesOf(const QList<WebsiteMetadataFinding> &findings)
{
    QList<MI> issues;
    for (const auto &finding : findings)
        issues.append(finding.issue);
    return issues;
}

TEST(MetadataFindings, BoundsAreInOrderAndEachSideOfThemIsAFinding)
{
    EXPECT_TRUE(F::metadataFindings({pageWith(goodMetadata())}).isEmpty());
    WebsitePageMetadata emoji = goodMetadata();
    emoji.titles = {repeated("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", 50)}; // thumbs up, skin tone: one character each
    EXPECT_TRUE(F::metadataFindings({pageWith(emoji)}).isEmpty());

    struct Case
    {
        const char *name;
        void (*edit)(WebsitePageMetadata &);
        MI issue;
        std::optional<qint64> count;
    };
    const Case cases[] = {
        {"title_49", [](WebsitePageMetadata &m) { m.titles = {repeated("t", 49)}; }, MI::shortTitle, 49},
        {"title_71", [](WebsitePageMetadata &m) { m.titles = {repeated("t", 71)}; }, MI::longTitle, 71},
        {"description_109", [](WebsitePageMetadata &m) { m.descriptions = {repeated("d", 109)}; }, MI::shortDescription, 109},
        {"description_161", [](WebsitePageMetadata &m) { m.descriptions = {repeated("d", 161)}; }, MI::longDescription, 161},
        {"words_49", [](WebsitePageMetadata &m) { m.wordCount = 49; }, MI::lowWordCount, 49},
        {"no_heading", [](WebsitePageMetadata &m) { m.headings = {QString()}; }, MI::missingHeading, std::nullopt},
        {"no_description", [](WebsitePageMetadata &m) { m.descriptions = {}; }, MI::missingDescription, std::nullopt},
    };
    for (const Case &c : cases) {
        WebsitePageMetadata metadata = goodMetadata();
        c.edit(metadata);
        const auto findings = F::metadataFindings({pageWith(metadata)});
        ASSERT_EQ(findings.size(), 1) << c.name;
        EXPECT_EQ(findings[0].issue, c.issue) << c.name;
        EXPECT_EQ(findings[0].count, c.count) << c.name;
        EXPECT_EQ(findings[0].pageURL, QStringLiteral("https://e.com/p")) << c.name;
    }
    const auto words = F::metadataFindings({pageWith([] { auto m = goodMetadata(); m.wordCount = 49; return m; }())});
    EXPECT_FALSE(words[0].value);
}

TEST(MetadataFindings, MultipleEntriesAndStepOrder)
{
    WebsitePageMetadata metadata = goodMetadata();
    metadata.titles = {QStringLiteral("Home"), QString()};
    auto findings = F::metadataFindings({pageWith(metadata)});
    ASSERT_EQ(issuesOf(findings), QList<MI>({MI::multipleTitles, MI::shortTitle}));
    EXPECT_EQ(findings[0].value, QStringLiteral("Home"));
    EXPECT_EQ(findings[0].count, 2);
    EXPECT_EQ(findings[1].value, QStringLiteral("Home"));
    EXPECT_EQ(findings[1].count, 4);

    metadata.titles = {QString(), QString()};
    metadata.descriptions = {repeated("a", 120), QStringLiteral("b"), QString()};
    findings = F::metadataFindings({pageWith(metadata)});
    ASSERT_EQ(issuesOf(findings), QList<MI>({MI::multipleDescriptions, MI::multipleTitles, MI::missingTitle}));
    EXPECT_EQ(findings[0].value, repeated("a", 120) + QStringLiteral(" | b"));
    EXPECT_EQ(findings[0].count, 3);
    EXPECT_FALSE(findings[1].value);

    WebsiteCrawledPage failed;
    failed.requestedURL = QStringLiteral("https://e.com/f");
    failed.state = WebsiteCrawledPageState::failed;
    EXPECT_TRUE(F::metadataFindings({failed}).isEmpty());

    WebsiteCrawledPage redirected = pageWith({}, "https://e.com/old");
    redirected.finalURL = QStringLiteral("https://e.com/new");
    EXPECT_EQ(F::metadataFindings({redirected}).front().pageURL, QStringLiteral("https://e.com/new"));
}

WebsiteCrawledPage indexed(const char *url, QStringList canonicals = {},
                           QList<WebsiteCanonicalTargetResult> targets = {}, QSet<QString> html = {},
                           QSet<QString> http = {})
{
    WebsiteCrawledPage page;
    page.requestedURL = QString::fromUtf8(url);
    page.indexing = WebsitePageIndexing{std::move(canonicals), std::move(html), std::move(http), std::move(targets)};
    return page;
}

TEST(IndexingFindings, CanonicalTargetsRobotsAndChains)
{
    const QString a = QStringLiteral("https://e.com/a");
    const QString b = QStringLiteral("https://e.com/b");
    const QString c = QStringLiteral("https://e.com/c");
    const auto targets = QList<WebsiteCanonicalTargetResult>{
        {a, std::nullopt, 404, std::nullopt}, {b, std::nullopt, 410, std::nullopt},
        {c, b, 301, std::nullopt}, {a, b, 404, std::nullopt}};
    auto findings = F::indexingFindings({indexed("https://e.com/p", {}, targets,
                                                 {QStringLiteral("noindex")},
                                                 {QStringLiteral("noindex"), QStringLiteral("nofollow")})});
    ASSERT_EQ(findings.size(), 5);
    EXPECT_EQ(findings[0].issue, II::canonicalTo4XX);
    EXPECT_EQ(findings[0].value, a);
    EXPECT_EQ(findings[0].statusCode, 404);
    EXPECT_EQ(findings[1].issue, II::canonicalToRedirect);
    EXPECT_EQ(findings[1].value, c + QStringLiteral(" \u2192 ") + b);
    EXPECT_EQ(findings[1].statusCode, 301);
    EXPECT_EQ(findings[2].issue, II::noindexInHTMLAndHTTP);
    EXPECT_EQ(findings[3].issue, II::noindexPage);
    EXPECT_EQ(findings[3].value, QStringLiteral("HTML and HTTP header"));
    EXPECT_EQ(findings[4].issue, II::nofollowPage);
    EXPECT_EQ(findings[4].value, QStringLiteral("HTTP header"));

    // A names B; B, crawled, names C: a chain. B naming itself, or not crawled: nothing.
    findings = F::indexingFindings({indexed("https://e.com/a", {b}), indexed("https://e.com/b", {c})});
    ASSERT_EQ(findings.size(), 1);
    EXPECT_EQ(findings[0].issue, II::nonCanonicalPageAsCanonical);
    EXPECT_EQ(findings[0].pageURL, a);
    EXPECT_EQ(findings[0].value, b + QStringLiteral(" \u2192 ") + c);
    EXPECT_TRUE(F::indexingFindings({indexed("https://e.com/a", {b}), indexed("https://e.com/b", {b})}).isEmpty());
    EXPECT_TRUE(F::indexingFindings({indexed("https://e.com/a", {b})}).isEmpty());
    // Naming itself first does not hide a second canonical that leads on.
    findings = F::indexingFindings({indexed("https://e.com/a", {a, b}), indexed("https://e.com/b", {c})});
    ASSERT_EQ(findings.size(), 1);
    EXPECT_EQ(findings[0].value, b + QStringLiteral(" \u2192 ") + c);
}

WebsiteImageOccurrence occurrence(const QString &page, const QString &image, bool hasAlt,
                                  std::optional<QString> alt = std::nullopt)
{
    return {page, image, std::move(alt), hasAlt, true, image};
}

TEST(ImageFindings, BrokenFirstThenIssuesByTitleThenAddress)
{
    const QString img2 = QStringLiteral("https://e.com/img2.png");
    const QString img10 = QStringLiteral("https://e.com/img10.png");
    const QString p1 = QStringLiteral("https://e.com/1"), p2 = QStringLiteral("https://e.com/2"),
                  p3 = QStringLiteral("https://e.com/3");
    WebsiteImageResult redirected{img2, img10, WebsiteLinkState::redirected, 301, std::nullopt,
                                  {occurrence(p1, img2, true, QString())}};
    WebsiteImageResult broken10{img10, std::nullopt, WebsiteLinkState::httpError, 404,
                                QStringLiteral("The requested page was not found."),
                                {occurrence(p1, img10, true, QStringLiteral("ok")),
                                 occurrence(p2, img10, false), occurrence(p3, img10, false)}};
    WebsiteImageResult working2{img2, std::nullopt, WebsiteLinkState::working, 200, std::nullopt,
                                {occurrence(p2, img2, false)}};
    WebsiteImageResult blocked{img2, std::nullopt, WebsiteLinkState::blocked, 403, std::nullopt, {}};
    const auto findings = F::imageFindings({redirected, broken10, working2, blocked});
    QList<std::pair<GI, QString>> got;
    for (const auto &finding : findings)
        got.append({finding.issue, finding.imageURL});
    const QList<std::pair<GI, QString>> expected = {
        {GI::broken, img2},  {GI::broken, img10},  {GI::emptyAlt, img2}, {GI::missingAlt, img2},
        {GI::missingAlt, img10}, {GI::missingAlt, img10}, {GI::redirected, img2}};
    EXPECT_EQ(got, expected);
    EXPECT_FALSE(findings[0].sourceURL);
    EXPECT_EQ(findings[1].sourceURL, p1);
    EXPECT_EQ(findings[1].value, QStringLiteral("The requested page was not found."));
    EXPECT_FALSE(findings[1].occurrenceID);
    EXPECT_EQ(findings[4].sourceURL, p2);
    EXPECT_EQ(findings[5].sourceURL, p3);
    EXPECT_EQ(findings[4].occurrenceID, broken10.occurrences[1].id());
    EXPECT_EQ(findings[4].value, QStringLiteral("Missing attribute"));
    EXPECT_EQ(findings[4].statusCode, 404);
    EXPECT_EQ(findings[2].value, QStringLiteral("Empty"));
    EXPECT_EQ(findings[6].value, img10);
}

TEST(LinkFindings, EveryStateButWorkingInResultOrder)
{
    QList<WebsiteLinkResult> results;
    for (const auto state : {WebsiteLinkState::working, WebsiteLinkState::blocked, WebsiteLinkState::working,
                             WebsiteLinkState::redirected}) {
        WebsiteLinkResult result;
        result.destinationURL = QStringLiteral("https://e.com/%1").arg(results.size());
        result.state = state;
        results.append(result);
    }
    const auto findings = F::linkFindings(results);
    ASSERT_EQ(findings.size(), 2);
    EXPECT_EQ(findings[0].destinationURL, QStringLiteral("https://e.com/1"));
    EXPECT_EQ(F::linkFindingCount(results), 2);
}

} // namespace
