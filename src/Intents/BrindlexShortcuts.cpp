#include "Intents/BrindlexShortcuts.h"

#include "Intents/AppIntent.h"

std::optional<QString> AppShortcut::link() const
{
    const std::optional<AppIntent> intent = AppIntents::find(intentTypeName);
    if (!intent || !intent->link)
        return std::nullopt;
    return intent->link(intent->initialValues());
}

namespace BrindlexShortcuts {

QList<AppShortcut> appShortcuts()
{
    const QString name = applicationName;
    return {
        {QStringLiteral("WhoisIntent"), QStringLiteral("Domain Whois lookup on ") + name,
         QStringLiteral("Domain Whois"), QStringLiteral("magnifyingglass"),
         QStringLiteral("domain-whois"), QStringLiteral("system-search")},
        {QStringLiteral("OpenIPLocationIntent"), QStringLiteral("IP Location lookup on ") + name,
         QStringLiteral("IP Location"), QStringLiteral("location"), QStringLiteral("ip-location"),
         QStringLiteral("find-location")},
        {QStringLiteral("DNSLookupIntent"), QStringLiteral("DNS lookup with ") + name,
         QStringLiteral("DNS Lookup"), QStringLiteral("network"), QStringLiteral("dns-lookup"),
         QStringLiteral("network-workgroup")},
        {QStringLiteral("DNSPropagationIntent"),
         QStringLiteral("Check DNS propagation with ") + name, QStringLiteral("DNS Propagation"),
         QStringLiteral("globe"), QStringLiteral("dns-propagation"),
         QStringLiteral("applications-internet")},
    };
}

} // namespace BrindlexShortcuts
