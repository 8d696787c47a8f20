#pragma once

#include "Modules/Network/DNS/DNSPropagationResolving.h"
#include "Modules/Network/DNS/DNSRecord.h"
#include "Services/ServiceResult.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

// The DNS message format of RFC 1035 as the propagation check speaks it: a standard query with
// one question and recursion desired, and a reader of the answers that takes hostile input
// (bounded reads, compression loops refused). Pure functions.
namespace DNSMessage {
// Fails with invalidName for a label outside 1 to 63 UTF-8 bytes.
[[nodiscard]] ServiceResult<QByteArray, DNSResolverError> makeQuery(const QString &name,
                                                                    DNSRecordType type,
                                                                    quint16 identifier);
// Whether the TC bit is set; malformedResponse for a short header, another identifier or QR 0.
[[nodiscard]] ServiceResult<bool, DNSResolverError> isTruncated(const QByteArray &data,
                                                                quint16 identifier);
// The usable answers, de-duplicated and in display order.
[[nodiscard]] ServiceResult<QList<DNSRecord>, DNSResolverError>
parseResponse(const QByteArray &data, quint16 identifier);
} // namespace DNSMessage

void appendUInt16(QByteArray &buffer, quint16 value);
// The caller guarantees two bytes at INDEX.
[[nodiscard]] quint16 readUInt16(const QByteArray &buffer, qsizetype index);

// A read cursor over one received message; every read past the end fails with
// malformedResponse.
class DNSPacketReader final
{
public:
    explicit DNSPacketReader(const QByteArray &message) : m_bytes(message) { }

    [[nodiscard]] qsizetype offset() const { return m_offset; }
    void setOffset(qsizetype offset) { m_offset = offset; }
    [[nodiscard]] qsizetype count() const { return m_bytes.size(); }

    [[nodiscard]] ServiceResult<quint8, DNSResolverError> readUInt8();
    [[nodiscard]] ServiceResult<quint16, DNSResolverError> readUInt16();
    [[nodiscard]] ServiceResult<quint32, DNSResolverError> readUInt32();
    // Follows compression pointers anywhere in the message; a position visited twice fails.
    [[nodiscard]] ServiceResult<QString, DNSResolverError> readDomainName();
    [[nodiscard]] ServiceResult<QString, DNSResolverError> readRecordValue(DNSRecordType type,
                                                                           qsizetype dataEnd);

private:
    QByteArray m_bytes;
    qsizetype m_offset = 0;
};

// Asks one server directly, over a connected UDP socket and, when that answer is truncated,
// exactly once more over TCP with the same message. Each exchange has its own socket and its
// own timeout. Used on one thread with an event loop; keeps no state between queries.
class DNSWireResolver final : public DNSPropagationResolving
{
public:
    explicit DNSWireResolver(double timeout) : m_timeout(timeout) { }

    [[nodiscard]] double timeout() const { return m_timeout; }

    std::shared_ptr<DNSQueryHandle> query(const QString &name, DNSRecordType type,
                                          const DNSResolverEndpoint &server,
                                          Completion completion) override;

    // Sockets of exchanges still open in this process, for the benchmarks' window check.
    [[nodiscard]] static int openSockets();
    [[nodiscard]] static int peakOpenSockets();
    static void resetPeakOpenSockets();

private:
    double m_timeout;
};
