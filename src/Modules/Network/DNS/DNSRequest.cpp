#include "Modules/Network/DNS/DNSRequest.h"

QString rawValue(DNSInspectorMode mode)
{
    return mode == DNSInspectorMode::propagation ? QStringLiteral("propagation")
                                                 : QStringLiteral("lookup");
}

std::optional<DNSInspectorMode> dnsInspectorModeFromRawValue(const QString &raw)
{
    if (raw == QLatin1String("lookup"))
        return DNSInspectorMode::lookup;
    if (raw == QLatin1String("propagation"))
        return DNSInspectorMode::propagation;
    return std::nullopt;
}

QString title(DNSInspectorMode mode)
{
    return mode == DNSInspectorMode::propagation ? QStringLiteral("Propagation")
                                                 : QStringLiteral("Lookup");
}
