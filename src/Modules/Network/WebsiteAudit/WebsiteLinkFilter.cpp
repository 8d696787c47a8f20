#include "Modules/Network/WebsiteAudit/WebsiteLinkFilter.h"

namespace WebsiteLinkFilters {

QString rawValue(WebsiteLinkFilter filter)
{
    switch (filter) {
    case WebsiteLinkFilter::broken: return QStringLiteral("broken");
    case WebsiteLinkFilter::redirected: return QStringLiteral("redirected");
    case WebsiteLinkFilter::blocked: return QStringLiteral("blocked");
    case WebsiteLinkFilter::connectionErrors: break;
    }
    return QStringLiteral("connectionErrors");
}

std::optional<WebsiteLinkFilter> fromRawValue(const QString &raw)
{
    for (WebsiteLinkFilter filter : allCases)
        if (rawValue(filter) == raw)
            return filter;
    return std::nullopt;
}

QString title(WebsiteLinkFilter filter)
{
    switch (filter) {
    case WebsiteLinkFilter::broken: return QStringLiteral("Broken");
    case WebsiteLinkFilter::redirected: return QStringLiteral("Redirected");
    case WebsiteLinkFilter::blocked: return QStringLiteral("Blocked");
    case WebsiteLinkFilter::connectionErrors: break;
    }
    return QStringLiteral("Connection Errors");
}

QString overviewTitle(WebsiteLinkFilter filter)
{
    switch (filter) {
    case WebsiteLinkFilter::broken: return QStringLiteral("Broken Links");
    case WebsiteLinkFilter::redirected: return QStringLiteral("Redirected Links");
    case WebsiteLinkFilter::blocked: return QStringLiteral("Blocked Links");
    case WebsiteLinkFilter::connectionErrors: break;
    }
    return QStringLiteral("Connection Errors");
}

WebsiteIssueSeverity severity(WebsiteLinkFilter filter)
{
    return filter == WebsiteLinkFilter::broken || filter == WebsiteLinkFilter::connectionErrors
               ? WebsiteIssueSeverity::error
               : WebsiteIssueSeverity::warning;
}

std::optional<WebsiteLinkFilter> category(const WebsiteLinkResult &result)
{
    switch (result.state) {
    case WebsiteLinkState::working: return std::nullopt;
    case WebsiteLinkState::httpError: return WebsiteLinkFilter::broken;
    case WebsiteLinkState::redirected: return WebsiteLinkFilter::redirected;
    case WebsiteLinkState::blocked: return WebsiteLinkFilter::blocked;
    case WebsiteLinkState::timedOut:
    case WebsiteLinkState::unreachable:
    case WebsiteLinkState::failed: break;
    }
    return WebsiteLinkFilter::connectionErrors;
}

} // namespace WebsiteLinkFilters
