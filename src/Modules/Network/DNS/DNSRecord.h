#pragma once

#include "Services/ServiceResult.h"

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>

#include <array>
#include <optional>

// The value types every part of the DNS tool shares: record types, the user's record-type
// choice, one answer, the resolver error with its shown texts, and the input normaliser.
// All are immutable values, safe to hand between threads.

// A record type the tool can ask for; the value is the DNS TYPE code.
enum class DNSRecordType : quint16 {
    a = 1,
    ns = 2,
    cname = 5,
    soa = 6,
    ptr = 12,
    mx = 15,
    txt = 16,
    aaaa = 28,
    caa = 257,
};

namespace DNSRecordTypes {
inline constexpr int caseCount = 9;
// Declaration order: A, NS, CNAME, SOA, PTR, MX, TXT, AAAA, CAA.
[[nodiscard]] const std::array<DNSRecordType, caseCount> &allCases();
// The order of the lookup view's groups and of sorted wire answers:
// A, AAAA, CNAME, MX, TXT, NS, SOA, CAA, PTR.
[[nodiscard]] const std::array<DNSRecordType, caseCount> &displayOrder();
// Nothing for a code outside the table.
[[nodiscard]] std::optional<DNSRecordType> fromCode(quint16 code);
} // namespace DNSRecordTypes

[[nodiscard]] constexpr quint16 code(DNSRecordType type) { return static_cast<quint16>(type); }
// "A", "NS", "CNAME", "SOA", "PTR", "MX", "TXT", "AAAA", "CAA".
[[nodiscard]] QString title(DNSRecordType type);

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

    // "All", "A", "AAAA", "CNAME", "MX", "TXT", "NS", "SOA", "CAA", "PTR"; also the picker text.
    [[nodiscard]] QString rawValue() const;
    // Exact, case-sensitive.
    [[nodiscard]] static std::optional<DNSQueryScope> fromRawValue(const QString &raw);
    [[nodiscard]] static const std::array<DNSQueryScope, caseCount> &allCases();

    // The types asked for, in query and sort order. "All" leaves PTR out: a reverse lookup is
    // only made when PTR is chosen.
    [[nodiscard]] QList<DNSRecordType> recordTypes() const;

private:
    Case m_case = all;
};

// One answer record.
struct DNSRecord
{
    QString name;
    DNSRecordType type = DNSRecordType::a;
    QString value;
    quint32 ttl = 0;

    // Type code, name and value joined by "|"; the TTL is not part of it.
    [[nodiscard]] QString id() const;

    // {"name", "type" (the code), "value", "ttl"}.
    [[nodiscard]] QJsonObject toJson() const;
    // Nothing when a key is missing or of the wrong kind, the type is not in the table, or the
    // TTL is not a whole number from 0 to 4294967295. Other keys are ignored.
    [[nodiscard]] static std::optional<DNSRecord> fromJson(const QJsonObject &object);

    friend bool operator==(const DNSRecord &, const DNSRecord &) = default;
};

[[nodiscard]] size_t qHash(const DNSRecord &record, size_t seed = 0);

// The error of every DNS query; description() is the text shown to the user. Deliberately not
// comparable: callers look at kind().
class DNSResolverError final
{
public:
    enum class Kind : quint8 {
        serviceError,
        other,
        invalidName,
        noSuchName,
        timedOut,
        cancelled,
        malformedResponse,
    };

    [[nodiscard]] static DNSResolverError serviceError(qint32 status);
    [[nodiscard]] static DNSResolverError other(const QString &message);
    [[nodiscard]] static DNSResolverError invalidName() { return DNSResolverError(Kind::invalidName); }
    [[nodiscard]] static DNSResolverError noSuchName() { return DNSResolverError(Kind::noSuchName); }
    [[nodiscard]] static DNSResolverError timedOut() { return DNSResolverError(Kind::timedOut); }
    [[nodiscard]] static DNSResolverError cancelled() { return DNSResolverError(Kind::cancelled); }
    [[nodiscard]] static DNSResolverError malformedResponse()
    {
        return DNSResolverError(Kind::malformedResponse);
    }

    [[nodiscard]] Kind kind() const { return m_kind; }
    // The status of serviceError; 0 otherwise.
    [[nodiscard]] qint32 status() const { return m_status; }
    [[nodiscard]] QString description() const;

private:
    explicit DNSResolverError(Kind kind) : m_kind(kind) { }

    Kind m_kind;
    qint32 m_status = 0;
    QString m_message;
};

// Turns what the user typed or pasted (a name, a URL, an IPv4 or IPv6 address) into the query
// name: lower case, no trailing dot; for PTR an address becomes its reverse name.
namespace DNSInputNormalizer {
// Fails only with invalidName.
[[nodiscard]] ServiceResult<QString, DNSResolverError> normalize(const QString &input,
                                                                 DNSQueryScope scope);
} // namespace DNSInputNormalizer

Q_DECLARE_METATYPE(DNSRecord)
