#pragma once

#include "Modules/Network/DNS/DNSRecord.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Reads big-endian numbers, byte strings and uncompressed domain names from record data. Every
// read fails with malformedResponse when the data runs out.
class DNSByteReader final
{
public:
    explicit DNSByteReader(QByteArrayView data) : m_bytes(data.toByteArray()) { }

    [[nodiscard]] bool isAtEnd() const { return m_offset >= m_bytes.size(); }
    [[nodiscard]] qsizetype offset() const { return m_offset; }

    [[nodiscard]] ServiceResult<quint8, DNSResolverError> readUInt8();
    [[nodiscard]] ServiceResult<quint16, DNSResolverError> readUInt16();
    [[nodiscard]] ServiceResult<quint32, DNSResolverError> readUInt32();
    [[nodiscard]] ServiceResult<QByteArray, DNSResolverError> readBytes(qsizetype count);
    [[nodiscard]] QByteArray readRemainingBytes();
    // Labels joined by "." without a trailing dot. Compression pointers are not followed (a
    // length above 63 fails). The root alone fails unless ROOTALLOWED, when it reads as "".
    [[nodiscard]] ServiceResult<QString, DNSResolverError> readDomainName(bool rootAllowed = false);

private:
    QByteArray m_bytes;
    qsizetype m_offset = 0;
};

// Turns the record data of one answer into the text kept in DNSRecord::value. The system
// resolver uses it for every type, the wire message reader for AAAA data. Stateless.
namespace DNSRDataParser {
[[nodiscard]] ServiceResult<QString, DNSResolverError> parse(QByteArrayView data,
                                                             DNSRecordType type);
} // namespace DNSRDataParser
