#pragma once

#include "Modules/Network/WebsiteAudit/WebsiteAuditPanelText.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// What the Images panel shows, derived from the model's lists and the screen's filter set and
// selection at each use.
namespace WebsiteAuditImagesPanel {

[[nodiscard]] std::optional<WebsiteImageFinding>
selectedImageFinding(const QList<WebsiteImageFinding> &visible,
                     const std::optional<QString> &selection);
// "12 images checked · 3 issues": every checked image, every finding.
[[nodiscard]] QString imageIssueSummary(const QList<WebsiteImageResult> &results,
                                        const QList<WebsiteImageFinding> &findings);
[[nodiscard]] QString imageFilterTitle(const QSet<WebsiteImageIssue> &filters);
[[nodiscard]] QString emptyImageMessage(const QList<WebsiteImageFinding> &findings,
                                        const QList<WebsiteCrawledPage> &pages);
// The check of the finding's image address; null when there is none.
[[nodiscard]] const WebsiteImageResult *imageResult(const WebsiteImageFinding &finding,
                                                    const QList<WebsiteImageResult> &results);
[[nodiscard]] QString imageIssueDescription(const WebsiteImageFinding &finding,
                                            const WebsiteImageResult *result);
// The rows under "Issue": Redirect To, Found On, Alt and Occurrences, each where it applies.
[[nodiscard]] QList<WebsiteAuditPanelText::DetailFact>
imageDetailFacts(const WebsiteImageFinding &finding, const WebsiteImageResult *result);

} // namespace WebsiteAuditImagesPanel
