#include "Modules/Network/DNS/DNSRecord.h"

#include "Platform/URLComponents.h"

#include <QHashFunctions>
#include <QJsonValue>

#include <arpa/inet.h>

#include <cmath>

namespace {

constexpr std::array<const char *, DNSQueryScope::caseCount> kScopeNames {
    "All", "A", "AAAA", "CNAME", "MX", "TXT", "NS", "SOA", "CAA", "PTR"};

// "192.0.2.1" → "1.2.0.192.in-addr.arpa"; only four canonical decimal pieces of 0 to 255.
std::optional<QString> reverseIPv4Name(QStringView text)
{
    const QList<QStringView> pieces = text.split(u'.');
    if (pieces.size() != 4)
        return std::nullopt;
    QStringList reversed;
    for (auto it = pieces.crbegin(); it != pieces.crend(); ++it) {
        const QStringView piece = *it;
        if (piece.isEmpty() || piece.size() > 3)
            return std::nullopt;
        int number = 0;
        for (QChar c : piece) {
            if (c < u'0' || c > u'9')
                return std::nullopt;
            number = number * 10 + (c.unicode() - u'0');
        }
        if (number > 255 || QString::number(number) != piece)
            return std::nullopt;
        reversed.append(piece.toString());
    }
    return QString(reversed.join(u'.') + QStringLiteral(".in-addr.arpa"));
}

// "2001:db8::1" → thirty-two nibble labels, lowest first, then ".ip6.arpa".
std::optional<QString> reverseIPv6Name(QStringView text)
{
    const QByteArray utf8 = text.toUtf8();
    unsigned char bytes[16];
    if (utf8.contains('\0') || inet_pton(AF_INET6, utf8.constData(), bytes) != 1)
        return std::nullopt;
    static constexpr char kHex[] = "0123456789abcdef";
    QString name;
    name.reserve(64 + 9);
    for (int i = 15; i >= 0; --i) {
        name.append(QLatin1Char(kHex[bytes[i] & 0x0f]));
        name.append(u'.');
        name.append(QLatin1Char(kHex[bytes[i] >> 4]));
        name.append(u'.');
    }
    name.append(QStringLiteral("ip6.arpa"));
    return name;
}

std::optional<QString> reverseName(QStringView text)
{
    if (auto name = reverseIPv4Name(text))
        return name;
    return reverseIPv6Name(text);
}

bool containsSpace(QStringView text)
{
    for (QChar c : text) {
        if (c.isSpace())
            return true;
    }
    return false;
}

// The host of a URL that has one; an empty or undecodable host counts as none.
std::optional<QString> hostOf(const URLComponents &url)
{
    const std::optional<QString> host = url.host();
    if (!host || host->isEmpty())
        return std::nullopt;
    return host;
}

} // namespace

const std::array<DNSRecordType, DNSRecordTypes::caseCount> &DNSRecordTypes::allCases()
{
    using T = DNSRecordType;
    static const std::array<DNSRecordType, caseCount> cases {T::a,   T::ns,  T::cname,
                                                             T::soa, T::ptr, T::mx,
                                                             T::txt, T::aaaa, T::caa};
    return cases;
}

const std::array<DNSRecordType, DNSRecordTypes::caseCount> &DNSRecordTypes::displayOrder()
{
    using T = DNSRecordType;
    static const std::array<DNSRecordType, caseCount> order {T::a,  T::aaaa, T::cname,
                                                             T::mx, T::txt,  T::ns,
                                                             T::soa, T::caa, T::ptr};
    return order;
}

std::optional<DNSRecordType> DNSRecordTypes::fromCode(quint16 code)
{
    for (DNSRecordType type : allCases()) {
        if (::code(type) == code)
            return type;
    }
    return std::nullopt;
}

QString title(DNSRecordType type)
{
    switch (type) {
    case DNSRecordType::a: return QStringLiteral("A");
    case DNSRecordType::ns: return QStringLiteral("NS");
    case DNSRecordType::cname: return QStringLiteral("CNAME");
    case DNSRecordType::soa: return QStringLiteral("SOA");
    case DNSRecordType::ptr: return QStringLiteral("PTR");
    case DNSRecordType::mx: return QStringLiteral("MX");
    case DNSRecordType::txt: return QStringLiteral("TXT");
    case DNSRecordType::aaaa: return QStringLiteral("AAAA");
    case DNSRecordType::caa: return QStringLiteral("CAA");
    }
    return QString();
}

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

QList<DNSRecordType> DNSQueryScope::recordTypes() const
{
    using T = DNSRecordType;
    switch (m_case) {
    case all: return {T::a, T::aaaa, T::cname, T::mx, T::txt, T::ns, T::soa, T::caa};
    case a: return {T::a};
    case aaaa: return {T::aaaa};
    case cname: return {T::cname};
    case mx: return {T::mx};
    case txt: return {T::txt};
    case ns: return {T::ns};
    case soa: return {T::soa};
    case caa: return {T::caa};
    case ptr: return {T::ptr};
    }
    return {};
}

QString DNSRecord::id() const
{
    return QString::number(code(type)) + u'|' + name + u'|' + value;
}

QJsonObject DNSRecord::toJson() const
{
    return QJsonObject {{QStringLiteral("name"), name},
                        {QStringLiteral("type"), int(code(type))},
                        {QStringLiteral("value"), value},
                        {QStringLiteral("ttl"), double(ttl)}};
}

std::optional<DNSRecord> DNSRecord::fromJson(const QJsonObject &object)
{
    const QJsonValue name = object.value(QStringLiteral("name"));
    const QJsonValue type = object.value(QStringLiteral("type"));
    const QJsonValue value = object.value(QStringLiteral("value"));
    const QJsonValue ttl = object.value(QStringLiteral("ttl"));
    if (!name.isString() || !type.isDouble() || !value.isString() || !ttl.isDouble())
        return std::nullopt;
    const double typeNumber = type.toDouble();
    const double ttlNumber = ttl.toDouble();
    if (typeNumber != std::floor(typeNumber) || typeNumber < 0 || typeNumber > 65535)
        return std::nullopt;
    if (ttlNumber != std::floor(ttlNumber) || ttlNumber < 0 || ttlNumber > 4294967295.0)
        return std::nullopt;
    const std::optional<DNSRecordType> recordType
        = DNSRecordTypes::fromCode(static_cast<quint16>(typeNumber));
    if (!recordType)
        return std::nullopt;
    return DNSRecord {name.toString(), *recordType, value.toString(),
                      static_cast<quint32>(ttlNumber)};
}

size_t qHash(const DNSRecord &record, size_t seed)
{
    return qHashMulti(seed, record.name, code(record.type), record.value, record.ttl);
}

DNSResolverError DNSResolverError::serviceError(qint32 status)
{
    DNSResolverError error(Kind::serviceError);
    error.m_status = status;
    return error;
}

DNSResolverError DNSResolverError::other(const QString &message)
{
    DNSResolverError error(Kind::other);
    error.m_message = message;
    return error;
}

QString DNSResolverError::description() const
{
    switch (m_kind) {
    case Kind::serviceError:
        return QStringLiteral("The system DNS resolver returned error ") + QString::number(m_status)
               + u'.';
    case Kind::other: return m_message;
    case Kind::invalidName: return QStringLiteral("Enter a valid domain or hostname.");
    case Kind::noSuchName: return QStringLiteral("The domain or hostname does not exist.");
    case Kind::timedOut: return QStringLiteral("The DNS query timed out.");
    case Kind::cancelled: return QStringLiteral("The DNS query was cancelled.");
    case Kind::malformedResponse:
        return QStringLiteral("The DNS server returned a malformed response.");
    }
    return QString();
}

ServiceResult<QString, DNSResolverError> DNSInputNormalizer::normalize(const QString &input,
                                                                       DNSQueryScope scope)
{
    const QString trimmed = input.trimmed();
    if (trimmed.isEmpty())
        return DNSResolverError::invalidName();
    const bool reverse = scope == DNSQueryScope::ptr;
    if (reverse) {
        if (std::optional<QString> name = reverseName(trimmed))
            return QString(*name);
    }

    // A URL with a scheme gives its host or nothing; otherwise the text is read as what follows
    // "https://", so "user@host:port/path" yields the host too.
    QString candidate;
    const std::optional<URLComponents> url = URLComponents::fromString(trimmed);
    if (url && url->scheme()) {
        const std::optional<QString> host = hostOf(*url);
        if (!host)
            return DNSResolverError::invalidName();
        candidate = *host;
    } else {
        const std::optional<URLComponents> web
            = URLComponents::fromString(QString(QStringLiteral("https://") + trimmed));
        const std::optional<QString> host = web ? hostOf(*web) : std::nullopt;
        candidate = host.value_or(trimmed);
    }

    qsizetype start = 0;
    qsizetype end = candidate.size();
    while (start < end && candidate.at(start) == u'.')
        ++start;
    while (end > start && candidate.at(end - 1) == u'.')
        --end;
    candidate = candidate.mid(start, end - start);

    if (reverse) {
        // An IP literal keeps its brackets in the URL's host.
        QStringView bare(candidate);
        if (bare.startsWith(u'[') && bare.endsWith(u']'))
            bare = bare.mid(1, bare.size() - 2);
        if (std::optional<QString> name = reverseName(bare))
            return QString(*name);
    }

    const QByteArray utf8 = candidate.toUtf8();
    if (utf8.isEmpty() || utf8.size() > 253 || containsSpace(candidate))
        return DNSResolverError::invalidName();
    for (QChar forbidden : {u'/', u':', u'?', u'#', u'@'}) {
        if (candidate.contains(forbidden))
            return DNSResolverError::invalidName();
    }
    if (candidate.contains(QStringLiteral("..")))
        return DNSResolverError::invalidName();
    for (const QByteArray &label : utf8.split('.')) {
        if (label.size() > 63)
            return DNSResolverError::invalidName();
    }
    return QString(candidate.toLower());
}
