// The audit records' derived texts and identities, the issue catalogues, the error messages and
// the HTTP status sentences.
#include "Modules/Network/WebsiteAudit/WebsiteAuditRecords.h"

#include "Services/QtPrinters.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using State = WebsiteLinkState;

WebsiteLinkResult link(State state, std::optional<qint64> status)
{
    WebsiteLinkResult result;
    result.destinationURL = QStringLiteral("https://example.com/x");
    result.state = state;
    result.statusCode = status;
    return result;
}

TEST(WebsiteLinkResult, StatusTextFollowsStateThenCode)
{
    const std::tuple<State, std::optional<qint64>, const char *> cases[] = {
        {State::blocked, 429, "Rate Limited"},  {State::blocked, 403, "Blocked"},
        {State::blocked, std::nullopt, "Blocked"}, {State::redirected, 301, "Redirected"},
        {State::working, 200, "200"},           {State::httpError, 404, "404"},
        {State::httpError, std::nullopt, "HTTP Error"}, {State::working, std::nullopt, "Working"},
        {State::timedOut, std::nullopt, "Timed Out"}, {State::unreachable, std::nullopt, "Unreachable"},
        {State::failed, std::nullopt, "Failed"},  {State::failed, 502, "502"},
    };
    for (const auto &[state, status, expected] : cases)
        EXPECT_EQ(link(state, status).statusText(), QString::fromUtf8(expected)) << expected;
}

TEST(WebsiteLinkResult, AttentionAndErrorPredicates)
{
    for (int i = 0; i <= static_cast<int>(State::failed); ++i) {
        const auto state = static_cast<State>(i);
        const WebsiteLinkResult result = link(state, std::nullopt);
        EXPECT_EQ(result.requiresAttention(), state != State::working) << i;
        EXPECT_EQ(result.isError(), state != State::working && state != State::redirected
                                        && state != State::blocked) << i;
    }
}

TEST(WebsiteLinkResult, FoundOnTextCountsDistinctPages)
{
    WebsiteLinkResult result = link(State::working, 200);
    EXPECT_EQ(result.foundOnText(), QStringLiteral("\u2014"));
    const QString a = QStringLiteral("https://example.com/a");
    const QString b = QStringLiteral("https://example.com/b");
    for (int i = 0; i < 3; ++i)
        result.occurrences.append({a, QStringLiteral("t%1").arg(i), QStringLiteral("/x")});
    EXPECT_EQ(result.foundOnText(), a);
    result.occurrences.append({b, QString(), QStringLiteral("x")});
    EXPECT_EQ(result.foundOnText(), QStringLiteral("2 pages"));

    WebsiteLinkResult other = result;
    other.statusCode = 500;
    EXPECT_EQ(other.id(), result.id());
    EXPECT_FALSE(other == result);
}

TEST(WebsiteOccurrences, IdentitiesJoinFieldsWithNul)
{
    const WebsiteLinkOccurrence one{QStringLiteral("https://e.com/"), QStringLiteral("Home"), QStringLiteral("/")};
    WebsiteLinkOccurrence two = one;
    EXPECT_EQ(one, two);
    EXPECT_EQ(qHash(one), qHash(two));
    EXPECT_EQ(one.id(), QStringLiteral("https://e.com/") + QChar(0) + u"/" + QChar(0) + u"Home");
    two.anchorText = QStringLiteral("Start");
    EXPECT_NE(one.id(), two.id());
    EXPECT_FALSE(one == two);

    WebsiteImageOccurrence missing{QStringLiteral("https://e.com/"), QStringLiteral("https://e.com/i.png"),
                                   std::nullopt, false, true, QStringLiteral("i.png")};
    WebsiteImageOccurrence empty = missing;
    empty.hasAltAttribute = true;
    empty.altText = QString();
    const QString prefix = QStringLiteral("https://e.com/") + QChar(0) + u"https://e.com/i.png" + QChar(0)
        + u"i.png" + QChar(0) + u"true" + QChar(0);
    EXPECT_EQ(missing.id(), prefix + u"<missing>");
    EXPECT_EQ(empty.id(), prefix);
}

TEST(WebsiteCrawlPageLimit, TitlesCountsAndRawValues)
{
    using L = WebsiteCrawlPageLimit;
    namespace P = WebsiteCrawlPageLimits;
    EXPECT_EQ(P::maximumPages(L::unlimited), 9223372036854775807LL);
    EXPECT_EQ(P::maximumPages(L::fiveHundred), 500);
    EXPECT_EQ(P::title(L::unlimited), QStringLiteral("Unlimited"));
    EXPECT_EQ(P::title(L::oneThousand), QStringLiteral("1,000"));
    EXPECT_EQ(P::fromRawValue(QStringLiteral("unlimited")), L::unlimited);
    EXPECT_FALSE(P::fromRawValue(QStringLiteral("Unlimited")));
    EXPECT_FALSE(P::fromRawValue(QStringLiteral("1000")));
    for (const L limit : P::allCases)
        EXPECT_EQ(P::fromRawValue(P::rawValue(limit)), limit);
    EXPECT_EQ(rawValue(WebsiteLinkKind::external), QStringLiteral("External"));
}

TEST(WebsiteIssues, CataloguesTitlesAndSeverities)
{
    namespace I = WebsiteIssues;
    EXPECT_EQ(I::title(WebsiteMetadataIssue::multipleDescriptions), QStringLiteral("Multiple Meta Descriptions"));
    EXPECT_EQ(I::overviewTitle(WebsiteMetadataIssue::multipleDescriptions), QStringLiteral("Multiple Descriptions"));
    EXPECT_EQ(I::overviewTitle(WebsiteMetadataIssue::lowWordCount), QStringLiteral("Low Word Count"));
    EXPECT_EQ(I::overviewTitle(WebsiteIndexingIssue::nonCanonicalPageAsCanonical), QStringLiteral("Canonical Chain"));
    EXPECT_EQ(I::title(WebsiteIndexingIssue::nofollowInHTMLAndHTTP), QStringLiteral("Nofollow in HTML and HTTP Header"));
    EXPECT_EQ(I::title(WebsiteImageIssue::emptyAlt), QStringLiteral("Empty Alt"));
    EXPECT_FALSE(I::metadataIssue(QStringLiteral("Missing Title")));
    EXPECT_FALSE(I::metadataIssue(QStringLiteral("MissingHeading")));
    EXPECT_EQ(I::metadataIssue(QStringLiteral("missingHeading")), WebsiteMetadataIssue::missingHeading);
    const auto all = I::allMetadataIssues();
    ASSERT_EQ(all.size(), 10);
    EXPECT_EQ(all.front(), WebsiteMetadataIssue::multipleDescriptions);
    EXPECT_EQ(all.back(), WebsiteMetadataIssue::longTitle);
    EXPECT_EQ(I::severity(WebsiteMetadataIssue::missingTitle), WebsiteIssueSeverity::error);
    EXPECT_EQ(I::severity(WebsiteMetadataIssue::missingDescription), WebsiteIssueSeverity::warning);
    EXPECT_EQ(I::severity(WebsiteIndexingIssue::canonicalToRedirect), WebsiteIssueSeverity::error);
    EXPECT_EQ(I::severity(WebsiteIndexingIssue::noindexPage), WebsiteIssueSeverity::warning);
    EXPECT_EQ(I::severity(WebsiteImageIssue::broken), WebsiteIssueSeverity::error);
    EXPECT_EQ(I::severity(WebsiteImageIssue::missingAlt), WebsiteIssueSeverity::warning);
}

TEST(WebsiteFindings, IdentitiesAndEquality)
{
    WebsiteImageFinding finding{QStringLiteral("https://e.com/i.png"), std::nullopt, std::nullopt,
                                WebsiteImageIssue::broken, QStringLiteral("404"), 404};
    EXPECT_EQ(finding.id(), QStringLiteral("https://e.com/i.png") + QChar(0) + u"resource" + QChar(0) + u"broken");
    WebsiteImageFinding other = finding;
    other.value = QStringLiteral("500");
    EXPECT_EQ(other.id(), finding.id());
    EXPECT_FALSE(other == finding);
    const WebsiteMetadataFinding metadata{QStringLiteral("https://e.com/"), WebsiteMetadataIssue::longTitle, {}, {}};
    EXPECT_EQ(metadata.id(), QStringLiteral("https://e.com/") + QChar(0) + u"longTitle");

    WebsiteCrawledPage page;
    page.state = WebsiteCrawledPageState::skipped;
    page.statusCode = 200;
    EXPECT_EQ(page.statusText(), QStringLiteral("Skipped"));
}

TEST(WebsiteAuditError, Messages)
{
    EXPECT_EQ(WebsiteAuditError::pageRequestFailed(503).message(), QStringLiteral("The page returned HTTP status 503."));
    EXPECT_EQ(WebsiteAuditError::invalidURL().message(), QStringLiteral("Enter a valid website URL."));
    EXPECT_EQ(WebsiteAuditError::unsupportedScheme().message(), QStringLiteral("Website Audit supports HTTP and HTTPS URLs."));
    EXPECT_EQ(WebsiteAuditError::invalidResponse().message(), QStringLiteral("The website returned an invalid response."));
    EXPECT_EQ(WebsiteAuditError::pageIsNotHTML().message(), QStringLiteral("The URL did not return an HTML page."));
}

TEST(WebsiteHTTPStatusDescription, FixedAndBuiltSentences)
{
    const std::pair<qint64, const char *> cases[] = {
        {404, "The requested page was not found."},
        {418, "The server rejected the request with HTTP status 418."},
        {419, "The server rejected the request with HTTP status 419."},
        {429, "The server is receiving too many requests. Try again later."},
        {511, "Network authentication is required."},
        {509, "The server could not complete the request and returned HTTP status 509."},
        {103, "The server returned an unexpected informational HTTP status (103)."},
        {200, "The server returned a nonstandard HTTP status code (200)."},
        {302, "The server returned a nonstandard HTTP status code (302)."},
        {99, "The server returned a nonstandard HTTP status code (99)."},
        {600, "The server returned a nonstandard HTTP status code (600)."},
        {-1, "The server returned a nonstandard HTTP status code (-1)."},
    };
    for (const auto &[code, sentence] : cases)
        EXPECT_EQ(WebsiteHTTPStatusDescription::message(code), QString::fromUtf8(sentence)) << code;
}

} // namespace
