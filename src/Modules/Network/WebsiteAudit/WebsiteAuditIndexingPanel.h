#pragma once

#include "Modules/Network/WebsiteAudit/WebsiteAuditPanelText.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// What the Indexing panel shows, derived from the model's lists and the screen's filter set and
// selection at each use.
namespace WebsiteAuditIndexingPanel {

[[nodiscard]] std::optional<WebsiteIndexingFinding>
selectedIndexingFinding(const QList<WebsiteIndexingFinding> &visible,
                        const std::optional<QString> &selection);
// "1 page checked · 3 issues": pages with indexing data, every finding.
[[nodiscard]] QString indexingIssueSummary(const QList<WebsiteCrawledPage> &pages,
                                           const QList<WebsiteIndexingFinding> &findings);
[[nodiscard]] QString indexingFilterTitle(const QSet<WebsiteIndexingIssue> &filters);
[[nodiscard]] QString emptyIndexingMessage(const QList<WebsiteIndexingFinding> &findings,
                                           const QList<WebsiteCrawledPage> &pages);
[[nodiscard]] QString indexingIssueDescription(const WebsiteIndexingFinding &finding);
// Canonical, HTML Robots and HTTP Robots of the finding's page; none when the page is not
// found or has no indexing data.
[[nodiscard]] QList<WebsiteAuditPanelText::DetailFact>
indexingDetailFacts(const WebsiteIndexingFinding &finding, const QList<WebsiteCrawledPage> &pages);

} // namespace WebsiteAuditIndexingPanel
