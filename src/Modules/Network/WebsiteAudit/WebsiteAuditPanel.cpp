#include "Modules/Network/WebsiteAudit/WebsiteAuditPanel.h"

namespace WebsiteAuditPanels {

QString rawValue(WebsiteAuditPanel panel)
{
    switch (panel) {
    case WebsiteAuditPanel::overview: return QStringLiteral("Overview");
    case WebsiteAuditPanel::links: return QStringLiteral("Links");
    case WebsiteAuditPanel::metadata: return QStringLiteral("Metadata");
    case WebsiteAuditPanel::indexing: return QStringLiteral("Indexing");
    case WebsiteAuditPanel::images: break;
    }
    return QStringLiteral("Images");
}

std::optional<WebsiteAuditPanel> fromRawValue(const QString &raw)
{
    for (WebsiteAuditPanel panel : allCases)
        if (rawValue(panel) == raw)
            return panel;
    return std::nullopt;
}

} // namespace WebsiteAuditPanels
