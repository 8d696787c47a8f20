#include "Modules/Network/DNSLookup/DNSLookupRequest.h"

namespace {
constexpr std::array<const char *, DNSQueryScope::caseCount> kScopeNames {
    "All", "A", "AAAA", "CNAME", "MX", "TXT", "NS", "SOA", "CAA", "PTR"};
} // namespace

QString DNSQueryScope::rawValue() const
{
    return QString::fromLatin1(kScopeNames[static_cast<size_t>(m_case)]);
}

std::optional<DNSQueryScope> DNSQueryScope::fromRawValue(const QString &raw)
{
    for (DNSQueryScope scope : allCases()) {
        if (scope.rawValue() == raw)
            return scope;
    }
    return std::nullopt;
}

const std::array<DNSQueryScope, DNSQueryScope::caseCount> &DNSQueryScope::allCases()
{
    static const std::array<DNSQueryScope, caseCount> cases {all, a,  aaaa, cname, mx,
                                                             txt, ns, soa,  caa,   ptr};
    return cases;
}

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
