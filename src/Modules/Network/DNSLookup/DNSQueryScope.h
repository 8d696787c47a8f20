#pragma once

#include <QString>

#include <array>
#include <optional>

// The record-type choice of a DNS query: all types, or one of them.
class DNSQueryScope final
{
public:
    enum Case : quint8 { all, a, aaaa, cname, mx, txt, ns, soa, caa, ptr };
    static constexpr int caseCount = 10;

    constexpr DNSQueryScope() = default;
    constexpr DNSQueryScope(Case value) : m_case(value) { } // NOLINT: a case is a scope

    [[nodiscard]] constexpr Case value() const { return m_case; }
    constexpr operator Case() const { return m_case; } // NOLINT

    // "All", "A", "AAAA", "CNAME", "MX", "TXT", "NS", "SOA", "CAA", "PTR".
    [[nodiscard]] QString rawValue() const;
    [[nodiscard]] static std::optional<DNSQueryScope> fromRawValue(const QString &raw);
    [[nodiscard]] static const std::array<DNSQueryScope, caseCount> &allCases();

private:
    Case m_case = all;
};
