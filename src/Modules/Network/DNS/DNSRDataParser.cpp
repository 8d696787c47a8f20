#include "Modules/Network/DNS/DNSRDataParser.h"

#include <QStringList>

#include <arpa/inet.h>

namespace {

using TextResult = ServiceResult<QString, DNSResolverError>;

QString utf8Repaired(const QByteArray &bytes)
{
    // fromUtf8 replaces invalid sequences with U+FFFD.
    return QString::fromUtf8(bytes);
}

TextResult addressString(int family, const QByteArray &address, socklen_t capacity)
{
    char buffer[INET6_ADDRSTRLEN] = {};
    if (capacity > sizeof buffer || !inet_ntop(family, address.constData(), buffer, capacity))
        return DNSResolverError::malformedResponse();
    return QString::fromLatin1(buffer);
}

TextResult parseIPv4(QByteArrayView data)
{
    if (data.size() != 4)
        return DNSResolverError::malformedResponse();
    return addressString(AF_INET, data.toByteArray(), INET_ADDRSTRLEN);
}

TextResult parseIPv6(QByteArrayView data)
{
    if (data.size() != 16)
        return DNSResolverError::malformedResponse();
    return addressString(AF_INET6, data.toByteArray(), INET6_ADDRSTRLEN);
}

TextResult parseTXT(QByteArrayView data)
{
    if (data.isEmpty())
        return DNSResolverError::malformedResponse();
    DNSByteReader reader(data);
    QStringList pieces;
    while (!reader.isAtEnd()) {
        const auto length = reader.readUInt8();
        const auto bytes = reader.readBytes(length.value());
        if (!bytes)
            return bytes.error();
        // Quotes and backslashes inside stay as they are.
        pieces.append(QString(u'"' + utf8Repaired(bytes.value()) + u'"'));
    }
    return pieces.join(u' ');
}

TextResult parseSOA(QByteArrayView data)
{
    DNSByteReader reader(data);
    const auto primary = reader.readDomainName();
    if (!primary)
        return primary.error();
    const auto mailbox = reader.readDomainName();
    if (!mailbox)
        return mailbox.error();
    QStringList fields {primary.value(), mailbox.value()};
    for (int i = 0; i < 5; ++i) {
        const auto number = reader.readUInt32();
        if (!number)
            return number.error();
        fields.append(QString::number(number.value()));
    }
    return fields.join(u' ');
}

TextResult parseMX(QByteArrayView data)
{
    DNSByteReader reader(data);
    const auto preference = reader.readUInt16();
    if (!preference)
        return preference.error();
    // A null MX (RFC 7505) names the root: "no mail here", a valid record. Its exchange reads as
    // the empty name, as the wire message reader writes it.
    const auto exchange = reader.readDomainName(true);
    if (!exchange)
        return exchange.error();
    return QString(QString::number(preference.value()) + u' ' + exchange.value());
}

TextResult parseCAA(QByteArrayView data)
{
    DNSByteReader reader(data);
    const auto flags = reader.readUInt8();
    const auto tagLength = reader.readUInt8();
    if (!tagLength)
        return DNSResolverError::malformedResponse();
    const auto tag = reader.readBytes(tagLength.value());
    if (!tag || tag.value().isEmpty())
        return DNSResolverError::malformedResponse();
    // An empty value is valid (for example `0 issue ""` forbids every issuer).
    const QByteArray value = reader.readRemainingBytes();
    return QString(QString::number(flags.value()) + u' ' + utf8Repaired(tag.value()) + u' ' + u'"'
                   + utf8Repaired(value) + u'"');
}

TextResult parseName(QByteArrayView data)
{
    DNSByteReader reader(data);
    return reader.readDomainName();
}

} // namespace

ServiceResult<quint8, DNSResolverError> DNSByteReader::readUInt8()
{
    if (m_offset + 1 > m_bytes.size())
        return DNSResolverError::malformedResponse();
    return static_cast<quint8>(m_bytes.at(m_offset++));
}

ServiceResult<quint16, DNSResolverError> DNSByteReader::readUInt16()
{
    // A failed read leaves the position where it was.
    if (m_offset + 2 > m_bytes.size())
        return DNSResolverError::malformedResponse();
    const auto high = readUInt8();
    if (!high)
        return high.error();
    const auto low = readUInt8();
    if (!low)
        return low.error();
    return static_cast<quint16>((high.value() << 8) | low.value());
}

ServiceResult<quint32, DNSResolverError> DNSByteReader::readUInt32()
{
    if (m_offset + 4 > m_bytes.size())
        return DNSResolverError::malformedResponse();
    const auto high = readUInt16();
    if (!high)
        return high.error();
    const auto low = readUInt16();
    if (!low)
        return low.error();
    return (quint32(high.value()) << 16) | low.value();
}

ServiceResult<QByteArray, DNSResolverError> DNSByteReader::readBytes(qsizetype count)
{
    if (count < 0 || count > m_bytes.size() - m_offset)
        return DNSResolverError::malformedResponse();
    QByteArray bytes = m_bytes.mid(m_offset, count);
    m_offset += count;
    return bytes;
}

QByteArray DNSByteReader::readRemainingBytes()
{
    QByteArray bytes = m_bytes.mid(m_offset);
    m_offset = m_bytes.size();
    return bytes;
}

ServiceResult<QString, DNSResolverError> DNSByteReader::readDomainName(bool rootAllowed)
{
    QStringList labels;
    for (;;) {
        const auto length = readUInt8();
        if (!length)
            return length.error();
        if (length.value() == 0)
            break;
        if (length.value() > 63)
            return DNSResolverError::malformedResponse();
        const auto label = readBytes(length.value());
        if (!label)
            return label.error();
        labels.append(utf8Repaired(label.value()));
    }
    if (labels.isEmpty() && !rootAllowed)
        return DNSResolverError::malformedResponse();
    return labels.join(u'.');
}

ServiceResult<QString, DNSResolverError> DNSRDataParser::parse(QByteArrayView data,
                                                               DNSRecordType type)
{
    switch (type) {
    case DNSRecordType::a: return parseIPv4(data);
    case DNSRecordType::aaaa: return parseIPv6(data);
    case DNSRecordType::ns:
    case DNSRecordType::cname:
    case DNSRecordType::ptr: return parseName(data);
    case DNSRecordType::mx: return parseMX(data);
    case DNSRecordType::txt: return parseTXT(data);
    case DNSRecordType::soa: return parseSOA(data);
    case DNSRecordType::caa: return parseCAA(data);
    }
    return DNSResolverError::malformedResponse();
}
