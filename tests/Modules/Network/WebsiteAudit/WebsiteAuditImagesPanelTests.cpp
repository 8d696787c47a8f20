// The Images panel's texts: its summary, filter label, sentences and image facts.
#include "Modules/Network/WebsiteAudit/WebsiteAuditImagesPanel.h"

#include "Services/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

namespace P = WebsiteAuditImagesPanel;
using Fact = WebsiteAuditPanelText::DetailFact;
using GI = WebsiteImageIssue;

const QString kImage = QStringLiteral("https://e.com/a.png");
const QString kPage = QStringLiteral("https://e.com/page");

WebsiteImageFinding finding(GI issue, std::optional<qint64> statusCode = std::nullopt,
                            std::optional<QString> source = kPage)
{
    return {kImage, std::move(source), std::nullopt, issue, std::nullopt, statusCode};
}

WebsiteImageResult result(WebsiteLinkState state, std::optional<QString> finalURL = std::nullopt,
                          std::optional<QString> error = std::nullopt, int occurrences = 1)
{
    WebsiteImageResult result;
    result.imageURL = kImage;
    result.finalURL = std::move(finalURL);
    result.state = state;
    result.errorDescription = std::move(error);
    for (int i = 0; i < occurrences; ++i)
        result.occurrences.append(
            {kPage, kImage, std::nullopt, false, true, QStringLiteral("a%1.png").arg(i)});
    return result;
}

TEST(WebsiteAuditImagesPanel, SummaryCountsCheckedImagesAndEveryFinding)
{
    EXPECT_EQ(P::imageIssueSummary({}, {}), QStringLiteral("0 images checked \u00b7 0 issues"));
    EXPECT_EQ(P::imageIssueSummary({result(WebsiteLinkState::httpError)}, {finding(GI::broken)}),
              QStringLiteral("1 image checked \u00b7 1 issue"));
    EXPECT_EQ(
        P::imageIssueSummary({result(WebsiteLinkState::working), result(WebsiteLinkState::working)},
                             {finding(GI::missingAlt), finding(GI::emptyAlt)}),
        QStringLiteral("2 images checked \u00b7 2 issues"));
}

TEST(WebsiteAuditImagesPanel, FilterTitleAndEmptyMessage)
{
    EXPECT_EQ(P::imageFilterTitle({GI::broken, GI::redirected, GI::missingAlt, GI::emptyAlt}),
              QStringLiteral("Filter"));
    EXPECT_EQ(P::imageFilterTitle({GI::broken, GI::redirected, GI::emptyAlt}),
              QStringLiteral("Filter (3 of 4)"));
    EXPECT_EQ(P::imageFilterTitle({}), QStringLiteral("Filter (0 of 4)"));

    WebsiteCrawledPage crawled;
    crawled.requestedURL = kPage;
    EXPECT_EQ(P::emptyImageMessage({finding(GI::broken)}, {}),
              QStringLiteral("No image issues match the selected filters"));
    EXPECT_EQ(P::emptyImageMessage({}, {crawled}), QStringLiteral("No image issues were found"));
    EXPECT_EQ(P::emptyImageMessage({}, {}), QStringLiteral("Enter a page URL to check its images"));
}

TEST(WebsiteAuditImagesPanel, DescriptionFallsBackFromStatusToErrorToAFixedText)
{
    const WebsiteImageResult withError
        = result(WebsiteLinkState::timedOut, {}, QStringLiteral("The request timed out."));
    const WebsiteImageResult withoutError = result(WebsiteLinkState::failed);
    struct Case
    {
        WebsiteImageFinding finding;
        const WebsiteImageResult *result;
        const char *expected;
    };
    const Case cases[] = {
        {finding(GI::broken, 404), &withError, "The image returned HTTP status 404."},
        {finding(GI::broken), &withError, "The request timed out."},
        {finding(GI::broken), &withoutError, "The image could not be loaded."},
        {finding(GI::broken), nullptr, "The image could not be loaded."},
        {finding(GI::redirected, 301), nullptr,
         "The image URL redirects to another URL. Use the final image URL directly."},
        {finding(GI::missingAlt), nullptr, "The image does not have an alt attribute."},
        {finding(GI::emptyAlt), nullptr,
         "The image has an empty alt attribute. This may be intentional for decorative images."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(P::imageIssueDescription(c.finding, c.result), QString::fromUtf8(c.expected));
}

TEST(WebsiteAuditImagesPanel, DetailFactsAppearWhereTheyApply)
{
    const WebsiteImageResult redirected
        = result(WebsiteLinkState::redirected, QStringLiteral("https://cdn.e.com/a.png"), {}, 3);
    const WebsiteImageResult sameFinal = result(WebsiteLinkState::working, kImage, {}, 1);
    struct Case
    {
        const char *name;
        WebsiteImageFinding finding;
        const WebsiteImageResult *result;
        QList<Fact> expected;
    };
    const Case cases[] = {
        {"alt problem on an image that redirected",
         finding(GI::missingAlt),
         &redirected,
         {{QStringLiteral("Redirect To"), QStringLiteral("https://cdn.e.com/a.png")},
          {QStringLiteral("Found On"), kPage},
          {QStringLiteral("Alt"), QStringLiteral("Missing attribute")},
          {QStringLiteral("Occurrences"), QStringLiteral("3")}}},
        {"final address equal to the image's",
         finding(GI::emptyAlt),
         &sameFinal,
         {{QStringLiteral("Found On"), kPage},
          {QStringLiteral("Alt"), QStringLiteral("Empty")},
          {QStringLiteral("Occurrences"), QStringLiteral("1")}}},
        {"broken image without source page or result",
         finding(GI::broken, 404, std::nullopt),
         nullptr,
         {}},
        {"redirected image",
         finding(GI::redirected),
         &redirected,
         {{QStringLiteral("Redirect To"), QStringLiteral("https://cdn.e.com/a.png")},
          {QStringLiteral("Found On"), kPage},
          {QStringLiteral("Occurrences"), QStringLiteral("3")}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(P::imageDetailFacts(c.finding, c.result), c.expected) << c.name;
}

TEST(WebsiteAuditImagesPanel, ResultIsTheFirstCheckOfTheImageAddress)
{
    WebsiteImageResult other = result(WebsiteLinkState::working);
    other.imageURL = QStringLiteral("https://e.com/b.png");
    const QList<WebsiteImageResult> results
        = {other, result(WebsiteLinkState::httpError), result(WebsiteLinkState::working)};
    const WebsiteImageResult *found = P::imageResult(finding(GI::broken), results);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, &results.at(1));
    EXPECT_EQ(P::imageResult(finding(GI::broken), {other}), nullptr);
}

} // namespace
