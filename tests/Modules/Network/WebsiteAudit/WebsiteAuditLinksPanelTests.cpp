// The Links panel's texts: its summary, status colours and the rows of its details.
#include "Modules/Network/WebsiteAudit/WebsiteAuditLinksPanel.h"

#include "Services/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

namespace P = WebsiteAuditLinksPanel;
using Badge = P::BadgeFact;
using S = WebsiteLinkState;
using Severity = WebsiteIssueSeverity;

WebsiteLinkResult link(const char *url, S state, std::optional<qint64> status = std::nullopt,
                       std::optional<QString> finalURL = std::nullopt,
                       std::optional<QString> error = std::nullopt)
{
    WebsiteLinkResult result;
    result.destinationURL = QString::fromUtf8(url);
    result.state = state;
    result.statusCode = status;
    result.finalURL = std::move(finalURL);
    result.errorDescription = std::move(error);
    return result;
}

TEST(WebsiteAuditLinksPanel, SummaryCountsEveryCheckedLinkAndTheOnesNeedingAttention)
{
    EXPECT_EQ(P::linkIssueSummary({}), QStringLiteral("0 links checked \u00b7 0 issues"));
    EXPECT_EQ(P::linkIssueSummary({link("https://e.com/x", S::httpError, 404)}),
              QStringLiteral("1 link checked \u00b7 1 issue"));
    QList<WebsiteLinkResult> twelve;
    for (int i = 0; i < 12; ++i)
        twelve.append(link("https://e.com/", i < 3 ? S::redirected : S::working));
    EXPECT_EQ(P::linkIssueSummary(twelve), QStringLiteral("12 links checked \u00b7 3 issues"));
}

TEST(WebsiteAuditLinksPanel, EmptyMessageDependsOnWhatTheAuditHolds)
{
    WebsiteCrawledPage crawled;
    crawled.requestedURL = QStringLiteral("https://e.com/");
    EXPECT_EQ(P::emptyLinksMessage(2, {}),
              QStringLiteral("No link issues match the selected filters"));
    EXPECT_EQ(P::emptyLinksMessage(0, {crawled}), QStringLiteral("No link issues were found"));
    EXPECT_EQ(P::emptyLinksMessage(0, {}), QStringLiteral("Enter a page URL to check its links"));
}

TEST(WebsiteAuditLinksPanel, DetailBadgesForRedirectsAndErrors)
{
    const QString moved = QStringLiteral("https://e.com/new");
    struct Case
    {
        const char *name;
        WebsiteLinkResult result;
        QList<Badge> expected;
    };
    const Case cases[] = {
        {"rate limited",
         link("https://e.com/a", S::blocked, 429, {}, QStringLiteral("Too many")),
         {{QStringLiteral("Rate Limited"), QStringLiteral("Too many"), Severity::warning}}},
        {"blocked",
         link("https://e.com/a", S::blocked, 403, {}, QStringLiteral("Refused")),
         {{QStringLiteral("Blocked"), QStringLiteral("Refused"), Severity::warning}}},
        {"broken after a redirect",
         link("https://e.com/a", S::httpError, 404, moved, QStringLiteral("Not found")),
         {{QStringLiteral("Redirect to"), moved, Severity::warning},
          {QStringLiteral("Error"), QStringLiteral("Not found"), Severity::error}}},
        {"redirect back to itself",
         link("https://e.com/a", S::redirected, 301, QStringLiteral("https://e.com/a")),
         {}},
        {"working", link("https://e.com/a", S::working, 200), {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(P::resultBadgeFacts(c.result), c.expected) << c.name;
}

TEST(WebsiteAuditLinksPanel, CellTexts)
{
    EXPECT_EQ(P::anchorText({QStringLiteral("https://e.com/"), QString(), QStringLiteral("/x")}),
              QStringLiteral("\u2014"));
    EXPECT_EQ(P::anchorText(
                  {QStringLiteral("https://e.com/"), QStringLiteral("Read"), QStringLiteral("/x")}),
              QStringLiteral("Read"));
    WebsiteLinkResult external = link("https://o.org/", S::working);
    external.kind = WebsiteLinkKind::external;
    EXPECT_EQ(P::linkTypeText(external), QStringLiteral("External"));
    EXPECT_EQ(P::linkTypeText(link("https://e.com/", S::working)), QStringLiteral("Internal"));
}

TEST(WebsiteAuditLinksPanel, SelectionNamesOnlyAListedLink)
{
    const QList<WebsiteLinkResult> visible
        = {link("https://e.com/a", S::failed), link("https://e.com/b", S::failed)};
    EXPECT_EQ(P::selectedResult(visible, QStringLiteral("https://e.com/b")), visible.at(1));
    EXPECT_EQ(P::selectedResult(visible, QStringLiteral("https://e.com/c")), std::nullopt);
    EXPECT_EQ(P::selectedResult(visible, std::nullopt), std::nullopt);
}

} // namespace
