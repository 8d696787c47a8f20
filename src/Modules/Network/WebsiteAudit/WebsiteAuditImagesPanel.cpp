#include "Modules/Network/WebsiteAudit/WebsiteAuditImagesPanel.h"

namespace WebsiteAuditImagesPanel {

namespace T = WebsiteAuditPanelText;
using Issue = WebsiteImageIssue;

std::optional<WebsiteImageFinding> selectedImageFinding(const QList<WebsiteImageFinding> &visible,
                                                        const std::optional<QString> &selection)
{
    return T::selected(visible, selection);
}

QString imageIssueSummary(const QList<WebsiteImageResult> &results,
                          const QList<WebsiteImageFinding> &findings)
{
    return T::checkedSummary(results.size(), QStringLiteral("image"), findings.size());
}

QString imageFilterTitle(const QSet<Issue> &filters)
{
    return T::filterTitle(filters.size(), WebsiteIssues::allImageIssues().size());
}

QString emptyImageMessage(const QList<WebsiteImageFinding> &findings,
                          const QList<WebsiteCrawledPage> &pages)
{
    if (!findings.isEmpty())
        return QStringLiteral("No image issues match the selected filters");
    if (!pages.isEmpty())
        return QStringLiteral("No image issues were found");
    return QStringLiteral("Enter a page URL to check its images");
}

const WebsiteImageResult *imageResult(const WebsiteImageFinding &finding,
                                      const QList<WebsiteImageResult> &results)
{
    for (const WebsiteImageResult &result : results) {
        if (result.imageURL == finding.imageURL)
            return &result;
    }
    return nullptr;
}

QString imageIssueDescription(const WebsiteImageFinding &finding, const WebsiteImageResult *result)
{
    switch (finding.issue) {
    case Issue::broken:
        if (finding.statusCode)
            return QStringLiteral("The image returned HTTP status %1.").arg(*finding.statusCode);
        if (result && result->errorDescription)
            return *result->errorDescription;
        return QStringLiteral("The image could not be loaded.");
    case Issue::redirected:
        return QStringLiteral(
            "The image URL redirects to another URL. Use the final image URL directly.");
    case Issue::missingAlt:
        return QStringLiteral("The image does not have an alt attribute.");
    case Issue::emptyAlt:
        break;
    }
    return QStringLiteral(
        "The image has an empty alt attribute. This may be intentional for decorative images.");
}

QList<T::DetailFact> imageDetailFacts(const WebsiteImageFinding &finding,
                                      const WebsiteImageResult *result)
{
    QList<T::DetailFact> facts;
    if (result && result->finalURL && *result->finalURL != finding.imageURL)
        facts.append({QStringLiteral("Redirect To"), *result->finalURL});
    if (finding.sourceURL)
        facts.append({QStringLiteral("Found On"), *finding.sourceURL});
    if (finding.issue == Issue::missingAlt)
        facts.append({QStringLiteral("Alt"), QStringLiteral("Missing attribute")});
    else if (finding.issue == Issue::emptyAlt)
        facts.append({QStringLiteral("Alt"), QStringLiteral("Empty")});
    if (result)
        facts.append({QStringLiteral("Occurrences"), QString::number(result->occurrences.size())});
    return facts;
}

} // namespace WebsiteAuditImagesPanel
