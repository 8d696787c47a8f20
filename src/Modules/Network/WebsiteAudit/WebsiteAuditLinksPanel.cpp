#include "Modules/Network/WebsiteAudit/WebsiteAuditLinksPanel.h"

#include "Modules/Network/WebsiteAudit/WebsiteAuditFindings.h"

#include <iterator>

namespace WebsiteAuditLinksPanel {

namespace T = WebsiteAuditPanelText;

std::optional<WebsiteLinkResult> selectedResult(const QList<WebsiteLinkResult> &visible,
                                                const std::optional<QString> &selection)
{
    return T::selected(visible, selection);
}

QString linkIssueSummary(const QList<WebsiteLinkResult> &results)
{
    return T::checkedSummary(results.size(), QStringLiteral("link"),
                             WebsiteAuditFindings::linkFindingCount(results));
}

QString linkFilterTitle(const QSet<WebsiteLinkFilter> &filters)
{
    return T::filterTitle(filters.size(), std::size(WebsiteLinkFilters::allCases));
}

QString emptyLinksMessage(qint64 linkFindingCount, const QList<WebsiteCrawledPage> &pages)
{
    if (linkFindingCount > 0)
        return QStringLiteral("No link issues match the selected filters");
    if (!pages.isEmpty())
        return QStringLiteral("No link issues were found");
    return QStringLiteral("Enter a page URL to check its links");
}

QString linkTypeText(const WebsiteLinkResult &result)
{
    return result.kind == WebsiteLinkKind::external ? QStringLiteral("External")
                                                    : QStringLiteral("Internal");
}

QList<BadgeFact> resultBadgeFacts(const WebsiteLinkResult &result)
{
    QList<BadgeFact> facts;
    if (result.finalURL && *result.finalURL != result.destinationURL)
        facts.append(
            {QStringLiteral("Redirect to"), *result.finalURL, WebsiteIssueSeverity::warning});
    if (result.errorDescription) {
        if (result.state == WebsiteLinkState::blocked)
            facts.append(
                {result.statusText(), *result.errorDescription, WebsiteIssueSeverity::warning});
        else
            facts.append(
                {QStringLiteral("Error"), *result.errorDescription, WebsiteIssueSeverity::error});
    }
    return facts;
}

QString anchorText(const WebsiteLinkOccurrence &occurrence)
{
    return occurrence.anchorText.isEmpty() ? T::absent() : occurrence.anchorText;
}

QString noSourcePagesMessage()
{
    return QStringLiteral("No source pages were recorded for this link.");
}

} // namespace WebsiteAuditLinksPanel
