#pragma once

#include <QString>

#include <optional>

// The audit screen's five panels, in picker order. The raw value is also the tab title.
enum class WebsiteAuditPanel { overview, links, metadata, indexing, images };

namespace WebsiteAuditPanels {
inline constexpr WebsiteAuditPanel allCases[] = {WebsiteAuditPanel::overview, WebsiteAuditPanel::links,
                                                 WebsiteAuditPanel::metadata, WebsiteAuditPanel::indexing,
                                                 WebsiteAuditPanel::images};
// "Overview", "Links", "Metadata", "Indexing", "Images".
[[nodiscard]] QString rawValue(WebsiteAuditPanel panel);
// Exactly the five raw values; none for any other text.
[[nodiscard]] std::optional<WebsiteAuditPanel> fromRawValue(const QString &raw);
} // namespace WebsiteAuditPanels
