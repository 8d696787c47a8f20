#include "Intents/AppIntent.h"

#include "Intents/BrindlexDeepLink.h"
#include "Modules/Network/DNS/DNSRecord.h"

namespace {

// The record-type menus: the DNS scopes' raw values, which are also what they show. The lookup
// offers "All"; a propagation check asks one type.
QStringList recordTypeChoices(bool includeAll)
{
    QStringList choices;
    for (DNSQueryScope scope : DNSQueryScope::allCases()) {
        if (includeAll || scope != DNSQueryScope::all)
            choices.append(scope.rawValue());
    }
    return choices;
}

AppIntent dnsIntent(QString typeName, QString title, QString mode, QString summaryPrefix,
                    bool includeAll)
{
    const QStringList choices = recordTypeChoices(includeAll);
    AppIntent intent;
    intent.typeName = std::move(typeName);
    intent.title = std::move(title);
    intent.parameters = {
        IntentParameter {QStringLiteral("hostname"), QStringLiteral("Domain or Hostname"), {}, {}},
        IntentParameter {QStringLiteral("recordType"), QStringLiteral("Record Type"), choices,
                         choices.first()},
    };
    // The record type first, the name last.
    intent.parameterSummary = [summaryPrefix](const QStringList &values) -> QString {
        return summaryPrefix + values.value(1) + QStringLiteral(" records for ") + values.value(0);
    };
    intent.link = [mode](const QStringList &values) {
        return BrindlexDeepLink::url(QStringLiteral("dns-inspector"),
                                     {{QStringLiteral("mode"), mode},
                                      {QStringLiteral("query"), values.value(0)},
                                      {QStringLiteral("type"), values.value(1)}});
    };
    return intent;
}

} // namespace

QList<AppIntent> dnsIntents()
{
    return {
        dnsIntent(QStringLiteral("DNSLookupIntent"), QStringLiteral("DNS Lookup"),
                  QStringLiteral("lookup"), QStringLiteral("Look up "), true),
        dnsIntent(QStringLiteral("DNSPropagationIntent"), QStringLiteral("DNS Propagation Check"),
                  QStringLiteral("propagation"), QStringLiteral("Check propagation of "), false),
    };
}
