#pragma once

#include "Modules/Network/WebsiteAudit/WebsiteAuditRecords.h"

#include <QList>
#include <QString>

#include <optional>

// The four categories of link findings, in menu order. Raw value and id are the case name.
enum class WebsiteLinkFilter { broken, redirected, blocked, connectionErrors };

namespace WebsiteLinkFilters {
inline constexpr WebsiteLinkFilter allCases[] = {WebsiteLinkFilter::broken, WebsiteLinkFilter::redirected,
                                                 WebsiteLinkFilter::blocked, WebsiteLinkFilter::connectionErrors};
[[nodiscard]] QString rawValue(WebsiteLinkFilter filter);
[[nodiscard]] std::optional<WebsiteLinkFilter> fromRawValue(const QString &raw);
// "Broken", "Redirected", "Blocked", "Connection Errors".
[[nodiscard]] QString title(WebsiteLinkFilter filter);
// "Broken Links", "Redirected Links", "Blocked Links", "Connection Errors".
[[nodiscard]] QString overviewTitle(WebsiteLinkFilter filter);
[[nodiscard]] WebsiteIssueSeverity severity(WebsiteLinkFilter filter);
// The category of a link finding by its state. A working link belongs to none; findings never
// hold one.
[[nodiscard]] std::optional<WebsiteLinkFilter> category(const WebsiteLinkResult &result);
} // namespace WebsiteLinkFilters

// One occurrence of a link on one page.
struct WebsitePageLinkRow
{
    WebsiteLinkResult result;
    WebsiteLinkOccurrence occurrence;

    // The result's id, U+0000, the occurrence's id.
    [[nodiscard]] QString id() const { return result.id() + QChar(u'\0') + occurrence.id(); }
};
