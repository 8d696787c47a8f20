#pragma once

#include "Modules/Network/WebsiteAudit/WebsiteAuditPanelText.h"
#include "Modules/Network/WebsiteAudit/WebsiteLinkFilter.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// What the Links panel shows, derived from the model's lists and the screen's filter set and
// selection at each use.
namespace WebsiteAuditLinksPanel {

// A badge row of the link details: the badge's word, the value and the badge's colour.
struct BadgeFact
{
    QString label;
    QString value;
    WebsiteIssueSeverity severity = WebsiteIssueSeverity::warning;
    friend bool operator==(const BadgeFact &, const BadgeFact &) = default;
};

[[nodiscard]] std::optional<WebsiteLinkResult>
selectedResult(const QList<WebsiteLinkResult> &visible, const std::optional<QString> &selection);
// "12 links checked · 3 issues": every checked link, working ones included.
[[nodiscard]] QString linkIssueSummary(const QList<WebsiteLinkResult> &results);
[[nodiscard]] QString linkFilterTitle(const QSet<WebsiteLinkFilter> &filters);
[[nodiscard]] QString emptyLinksMessage(qint64 linkFindingCount,
                                        const QList<WebsiteCrawledPage> &pages);
// "External" or "Internal".
[[nodiscard]] QString linkTypeText(const WebsiteLinkResult &result);
// The "Redirect to" and error rows under the link's address, each where it applies.
[[nodiscard]] QList<BadgeFact> resultBadgeFacts(const WebsiteLinkResult &result);
// An anchor cell: the text, or "—" when the link had none.
[[nodiscard]] QString anchorText(const WebsiteLinkOccurrence &occurrence);
[[nodiscard]] QString noSourcePagesMessage();

} // namespace WebsiteAuditLinksPanel
