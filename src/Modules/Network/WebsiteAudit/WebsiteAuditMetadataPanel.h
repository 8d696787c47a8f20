#pragma once

#include "Modules/Network/WebsiteAudit/WebsiteAuditPanelText.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// What the Metadata panel shows, derived from the model's lists and the screen's filter set and
// selection at each use.
namespace WebsiteAuditMetadataPanel {

[[nodiscard]] std::optional<WebsiteMetadataFinding>
selectedMetadataFinding(const QList<WebsiteMetadataFinding> &visible,
                        const std::optional<QString> &selection);
// "1 page checked · 1 issue": pages with metadata, every finding.
[[nodiscard]] QString metadataIssueSummary(const QList<WebsiteCrawledPage> &pages,
                                           const QList<WebsiteMetadataFinding> &findings);
[[nodiscard]] QString metadataFilterTitle(const QSet<WebsiteMetadataIssue> &filters);
// A filter item's label: the kind's title and its count, "Missing H1 (3)".
[[nodiscard]] QString emptyMetadataMessage(const QList<WebsiteMetadataFinding> &findings,
                                           const QList<WebsiteCrawledPage> &pages);
// The sentence of the details pane's "Issue" row.
[[nodiscard]] QString metadataIssueDescription(const WebsiteMetadataFinding &finding);
// Title, Description, H1 and Word Count of the finding's page; none when the page is not
// found or has no metadata.
[[nodiscard]] QList<WebsiteAuditPanelText::DetailFact>
metadataDetailFacts(const WebsiteMetadataFinding &finding, const QList<WebsiteCrawledPage> &pages);

} // namespace WebsiteAuditMetadataPanel
