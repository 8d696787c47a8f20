#include "Modules/Network/DNS/DNSWireResolver.h"

#include "Modules/Network/DNS/DNSRDataParser.h"

#include <QCollator>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QPointer>
#include <QRandomGenerator>
#include <QSet>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>

#include <algorithm>
#include <atomic>
#include <vector>

namespace {

template<typename T> using Result = ServiceResult<T, DNSResolverError>;

constexpr quint16 flagQR = 0x8000;
constexpr quint16 flagTC = 0x0200;
constexpr quint16 rcodeMask = 0x000F;
constexpr int maximumTCPMessage = 65535 + 2;

std::atomic<int> g_openSockets { 0 };
std::atomic<int> g_peakOpenSockets { 0 };

void socketOpened()
{
    const int now = ++g_openSockets;
    int peak = g_peakOpenSockets.load();
    while (now > peak && !g_peakOpenSockets.compare_exchange_weak(peak, now)) { }
}

DNSResolverError malformed()
{
    return DNSResolverError::malformedResponse();
}

} // namespace

void appendUInt16(QByteArray &buffer, quint16 value)
{
    buffer.append(char(value >> 8));
    buffer.append(char(value & 0xFF));
}

quint16 readUInt16(const QByteArray &buffer, qsizetype index)
{
    return quint16((quint8(buffer[index]) << 8) | quint8(buffer[index + 1]));
}

// ---- reader

Result<quint8> DNSPacketReader::readUInt8()
{
    if (m_offset < 0 || m_offset + 1 > m_bytes.size())
        return malformed();
    return quint8(m_bytes[m_offset++]);
}

Result<quint16> DNSPacketReader::readUInt16()
{
    if (m_offset < 0 || m_offset + 2 > m_bytes.size())
        return malformed();
    const quint16 value = ::readUInt16(m_bytes, m_offset);
    m_offset += 2;
    return value;
}

Result<quint32> DNSPacketReader::readUInt32()
{
    auto high = readUInt16();
    if (!high)
        return high.error();
    auto low = readUInt16();
    if (!low)
        return low.error();
    return (quint32(high.value()) << 16) | low.value();
}

Result<QString> DNSPacketReader::readDomainName()
{
    const qsizetype count = m_bytes.size();
    qsizetype position = m_offset;
    if (position < 0 || position >= count)
        return malformed();
    std::vector<bool> visited(size_t(count), false);
    QStringList labels;
    bool followedPointer = false;
    qsizetype returnPosition = 0;
    while (true) {
        if (visited[size_t(position)])
            return malformed();
        visited[size_t(position)] = true;
        const quint8 length = quint8(m_bytes[position]);
        switch (length & 0xC0) {
        case 0x00: {
            if (length == 0) {
                m_offset = followedPointer ? returnPosition : position + 1;
                return labels.join(QLatin1Char('.'));
            }
            const qsizetype start = position + 1;
            if (start + length > count)
                return malformed();
            labels.append(QString::fromUtf8(m_bytes.constData() + start, length));
            position = start + length;
            if (position >= count)
                return malformed();
            break;
        }
        case 0xC0: {
            if (position + 1 >= count)
                return malformed();
            const qsizetype target = qsizetype(length & 0x3F) * 256 + quint8(m_bytes[position + 1]);
            if (target >= count)
                return malformed();
            if (!followedPointer) {
                returnPosition = position + 2;
                followedPointer = true;
            }
            position = target;
            break;
        }
        default:
            return malformed();
        }
    }
}

Result<QString> DNSPacketReader::readRecordValue(DNSRecordType type, qsizetype dataEnd)
{
    switch (type) {
    case DNSRecordType::a: {
        if (dataEnd - m_offset != 4 || dataEnd > m_bytes.size())
            return malformed();
        QStringList parts;
        for (int i = 0; i < 4; ++i)
            parts.append(QString::number(quint8(m_bytes[m_offset + i])));
        return parts.join(QLatin1Char('.'));
    }
    case DNSRecordType::aaaa: {
        if (dataEnd < m_offset || dataEnd > m_bytes.size())
            return malformed();
        auto text = DNSRDataParser::parse(
            QByteArrayView(m_bytes.constData() + m_offset, dataEnd - m_offset), DNSRecordType::aaaa);
        if (!text)
            return malformed();
        return text.value();
    }
    case DNSRecordType::ns:
    case DNSRecordType::cname:
    case DNSRecordType::ptr:
        return readDomainName();
    case DNSRecordType::mx: {
        auto preference = readUInt16();
        if (!preference)
            return preference.error();
        auto exchange = readDomainName();
        if (!exchange)
            return exchange.error();
        return QString(QString::number(preference.value()) + QLatin1Char(' ') + exchange.value());
    }
    case DNSRecordType::soa: {
        QStringList items;
        for (int i = 0; i < 2; ++i) {
            auto name = readDomainName();
            if (!name)
                return name.error();
            items.append(name.value());
        }
        for (int i = 0; i < 5; ++i) {
            auto number = readUInt32();
            if (!number)
                return number.error();
            items.append(QString::number(number.value()));
        }
        return items.join(QLatin1Char(' '));
    }
    case DNSRecordType::txt: {
        QStringList strings;
        while (m_offset < dataEnd) {
            auto length = readUInt8();
            if (!length)
                return length.error();
            if (m_offset + length.value() > dataEnd || m_offset + length.value() > m_bytes.size())
                return malformed();
            strings.append(QLatin1Char('"')
                           + QString::fromUtf8(m_bytes.constData() + m_offset, length.value())
                           + QLatin1Char('"'));
            m_offset += length.value();
        }
        return strings.join(QLatin1Char(' '));
    }
    case DNSRecordType::caa: {
        auto flags = readUInt8();
        if (!flags)
            return flags.error();
        auto tagLength = readUInt8();
        if (!tagLength)
            return tagLength.error();
        if (m_offset + tagLength.value() > dataEnd || dataEnd > m_bytes.size())
            return malformed();
        const QString tag = QString::fromUtf8(m_bytes.constData() + m_offset, tagLength.value());
        m_offset += tagLength.value();
        const QString value = QString::fromUtf8(m_bytes.constData() + m_offset, dataEnd - m_offset);
        return QString(QString::number(flags.value()) + QLatin1Char(' ') + tag
                       + QStringLiteral(" \"") + value + QLatin1Char('"'));
    }
    }
    return malformed();
}

// ---- message

namespace DNSMessage {

Result<QByteArray> makeQuery(const QString &name, DNSRecordType type, quint16 identifier)
{
    QByteArray message;
    message.reserve(18 + name.size() + 2);
    appendUInt16(message, identifier);
    appendUInt16(message, 0x0100);
    appendUInt16(message, 1);
    appendUInt16(message, 0);
    appendUInt16(message, 0);
    appendUInt16(message, 0);
    for (const QString &label : name.split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
        const QByteArray bytes = label.toUtf8();
        if (bytes.isEmpty() || bytes.size() > 63)
            return DNSResolverError::invalidName();
        message.append(char(bytes.size()));
        message.append(bytes);
    }
    message.append('\0');
    appendUInt16(message, code(type));
    appendUInt16(message, 1);
    return message;
}

Result<bool> isTruncated(const QByteArray &data, quint16 identifier)
{
    if (data.size() < 4 || readUInt16(data, 0) != identifier)
        return malformed();
    const quint16 flags = readUInt16(data, 2);
    if (!(flags & flagQR))
        return malformed();
    return bool(flags & flagTC);
}

Result<QList<DNSRecord>> parseResponse(const QByteArray &data, quint16 identifier)
{
    DNSPacketReader reader(data);
    auto id = reader.readUInt16();
    if (!id || id.value() != identifier)
        return malformed();
    auto flags = reader.readUInt16();
    if (!flags || !(flags.value() & flagQR))
        return malformed();
    const int rcode = flags.value() & rcodeMask;
    if (rcode == 3)
        return DNSResolverError::noSuchName();
    if (rcode != 0)
        return DNSResolverError::other(
            QStringLiteral("The DNS server returned response code %1.").arg(rcode));
    auto questions = reader.readUInt16();
    auto answers = reader.readUInt16();
    auto authority = reader.readUInt16();
    auto additional = reader.readUInt16();
    if (!questions || !answers || !authority || !additional)
        return malformed();
    for (int i = 0; i < questions.value(); ++i) {
        auto name = reader.readDomainName();
        if (!name)
            return name.error();
        auto qtype = reader.readUInt16();
        auto qclass = reader.readUInt16();
        if (!qtype || !qclass)
            return malformed();
    }
    QList<DNSRecord> records;
    QSet<QString> seen;
    for (int i = 0; i < answers.value(); ++i) {
        auto owner = reader.readDomainName();
        if (!owner)
            return owner.error();
        auto rtype = reader.readUInt16();
        auto rclass = reader.readUInt16();
        auto ttl = reader.readUInt32();
        auto length = reader.readUInt16();
        if (!rtype || !rclass || !ttl || !length)
            return malformed();
        const qsizetype dataEnd = reader.offset() + length.value();
        if (dataEnd > reader.count())
            return malformed();
        const auto type = DNSRecordTypes::fromCode(rtype.value());
        if (rclass.value() == 1 && type) {
            auto value = reader.readRecordValue(*type, dataEnd);
            if (!value)
                return value.error();
            if (reader.offset() > dataEnd)
                return malformed();
            DNSRecord record { owner.value(), *type, value.value(), ttl.value() };
            const QString recordID = record.id();
            if (!seen.contains(recordID)) {
                seen.insert(recordID);
                records.append(std::move(record));
            }
        }
        reader.setOffset(dataEnd);
    }
    const auto &order = DNSRecordTypes::displayOrder();
    auto rank = [&order](DNSRecordType t) {
        return int(std::find(order.begin(), order.end(), t) - order.begin());
    };
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(false);
    std::stable_sort(records.begin(), records.end(),
                     [&](const DNSRecord &a, const DNSRecord &b) {
                         if (a.type != b.type)
                             return rank(a.type) < rank(b.type);
                         return collator.compare(a.value, b.value) < 0;
                     });
    return records;
}

} // namespace DNSMessage

// ---- exchanges

namespace {

enum class Transport { udp, tcp };

// One network exchange over its own socket, ended exactly once by the answer, a failure, the
// timeout or a cancellation. Lives on the thread that made it; deletes itself when done.
class DNSNetworkOperation final : public QObject
{
public:
    using Done = std::function<void(Result<QByteArray>)>;

    DNSNetworkOperation(QByteArray query, QString address, quint16 port, Transport transport,
                        double timeout, Done done)
        : m_query(std::move(query)), m_address(std::move(address)), m_port(port),
          m_transport(transport), m_timeout(timeout), m_done(std::move(done))
    {
    }

    void start()
    {
        const QHostAddress host(m_address);
        if (m_port == 0) {
            finishLater(DNSResolverError::other(QStringLiteral("The DNS server port is invalid.")));
            return;
        }
        if (host.isNull()) {
            finishLater(DNSResolverError::other(QStringLiteral("The DNS server address is invalid.")));
            return;
        }
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, this,
                         [this] { finish(DNSResolverError::timedOut()); });
        m_timer.start(int(m_timeout * 1000));
        if (m_transport == Transport::udp) {
            auto *udp = new QUdpSocket(this);
            m_socket = udp;
            QObject::connect(udp, &QUdpSocket::readyRead, this, [this, udp] {
                while (udp->hasPendingDatagrams()) {
                    const QNetworkDatagram datagram = udp->receiveDatagram();
                    if (datagram.data().isEmpty())
                        finish(malformed());
                    else
                        finish(datagram.data());
                    return;
                }
            });
        } else {
            auto *tcp = new QTcpSocket(this);
            m_socket = tcp;
            QObject::connect(tcp, &QTcpSocket::readyRead, this, [this, tcp] {
                m_tcpBuffer.append(tcp->read(maximumTCPMessage - m_tcpBuffer.size() + 1));
                checkTCPBuffer(false);
            });
            QObject::connect(tcp, &QTcpSocket::disconnected, this, [this] { checkTCPBuffer(true); });
        }
        socketOpened();
        m_socketCounted = true;
        QObject::connect(m_socket, &QAbstractSocket::connected, this, [this] { sendQuery(); });
        QObject::connect(m_socket, &QAbstractSocket::errorOccurred, this,
                         [this](QAbstractSocket::SocketError error) {
                             if (error == QAbstractSocket::RemoteHostClosedError)
                                 checkTCPBuffer(true);
                             else
                                 finish(DNSResolverError::other(m_socket->errorString()));
                         });
        // A connected UDP socket takes datagrams from the server's address and port alone.
        m_socket->connectToHost(host, m_port);
    }

    void cancel()
    {
        QMetaObject::invokeMethod(this, [this] { finish(DNSResolverError::cancelled()); },
                                  Qt::QueuedConnection);
    }

private:
    void sendQuery()
    {
        if (!m_socket || m_finished)
            return;
        QByteArray payload;
        if (m_transport == Transport::tcp) {
            payload.reserve(m_query.size() + 2);
            appendUInt16(payload, quint16(m_query.size()));
        }
        payload.append(m_query);
        if (m_socket->write(payload) != payload.size())
            finish(DNSResolverError::other(m_socket->errorString()));
    }

    void checkTCPBuffer(bool streamEnded)
    {
        if (m_finished || m_transport != Transport::tcp)
            return;
        if (m_tcpBuffer.size() >= 2) {
            const qsizetype length = readUInt16(m_tcpBuffer, 0);
            if (m_tcpBuffer.size() >= length + 2) {
                finish(m_tcpBuffer.mid(2, length));
                return;
            }
        }
        if (streamEnded)
            finish(malformed());
    }

    void finishLater(Result<QByteArray> result)
    {
        QMetaObject::invokeMethod(this, [this, result] { finish(result); }, Qt::QueuedConnection);
    }

    void finish(Result<QByteArray> result)
    {
        if (m_finished)
            return;
        m_finished = true;
        m_timer.stop();
        if (m_socket) {
            m_socket->disconnect(this);
            m_socket->abort();
            m_socket->deleteLater();
            m_socket = nullptr;
        }
        if (m_socketCounted) {
            --g_openSockets;
            m_socketCounted = false;
        }
        Done done = std::move(m_done);
        m_done = nullptr;
        deleteLater();
        if (done)
            done(std::move(result));
    }

    const QByteArray m_query;
    const QString m_address;
    const quint16 m_port;
    const Transport m_transport;
    const double m_timeout;
    Done m_done;
    QAbstractSocket *m_socket = nullptr;
    QTimer m_timer;
    QByteArray m_tcpBuffer;
    bool m_finished = false;
    bool m_socketCounted = false;
};

// One query: the UDP exchange and, for a truncated answer, one TCP exchange.
class WireQuery final : public DNSQueryHandle, public std::enable_shared_from_this<WireQuery>
{
public:
    WireQuery(DNSResolverEndpoint server, double timeout, DNSPropagationResolving::Completion completion)
        : m_server(std::move(server)), m_timeout(timeout), m_completion(std::move(completion))
    {
    }

    void start(const QString &name, DNSRecordType type)
    {
        m_identifier = quint16(QRandomGenerator::system()->bounded(65536));
        auto message = DNSMessage::makeQuery(name, type, m_identifier);
        if (!message) {
            QTimer::singleShot(0, [self = shared_from_this(), error = message.error()] {
                self->deliver(error);
            });
            return;
        }
        m_message = message.value();
        exchange(Transport::udp);
    }

    void cancel() override
    {
        m_cancelled = true;
        if (m_operation)
            m_operation->cancel();
        else if (!m_delivered)
            QTimer::singleShot(0, [self = shared_from_this()] {
                self->deliver(DNSResolverError::cancelled());
            });
    }

private:
    void exchange(Transport transport)
    {
        auto *operation = new DNSNetworkOperation(
            m_message, m_server.address, m_server.port, transport, m_timeout,
            [self = shared_from_this(), transport](Result<QByteArray> result) {
                self->exchanged(transport, std::move(result));
            });
        m_operation = operation;
        operation->start();
    }

    void exchanged(Transport transport, Result<QByteArray> result)
    {
        m_operation = nullptr;
        if (!result) {
            deliver(result.error());
            return;
        }
        if (transport == Transport::udp) {
            auto truncated = DNSMessage::isTruncated(result.value(), m_identifier);
            if (!truncated) {
                deliver(truncated.error());
                return;
            }
            if (truncated.value()) {
                if (m_cancelled) {
                    deliver(DNSResolverError::cancelled());
                    return;
                }
                exchange(Transport::tcp);
                return;
            }
        }
        auto records = DNSMessage::parseResponse(result.value(), m_identifier);
        if (records)
            deliver(records.value());
        else
            deliver(records.error());
    }

    void deliver(DNSPropagationResolving::Result result)
    {
        if (m_delivered)
            return;
        m_delivered = true;
        auto completion = std::move(m_completion);
        m_completion = nullptr;
        if (completion)
            completion(std::move(result));
    }

    const DNSResolverEndpoint m_server;
    const double m_timeout;
    DNSPropagationResolving::Completion m_completion;
    quint16 m_identifier = 0;
    QByteArray m_message;
    QPointer<DNSNetworkOperation> m_operation;
    bool m_cancelled = false;
    bool m_delivered = false;
};

} // namespace

std::shared_ptr<DNSQueryHandle> DNSWireResolver::query(const QString &name, DNSRecordType type,
                                                       const DNSResolverEndpoint &server,
                                                       Completion completion)
{
    auto query = std::make_shared<WireQuery>(server, m_timeout, std::move(completion));
    query->start(name, type);
    return query;
}

int DNSWireResolver::openSockets()
{
    return g_openSockets.load();
}

int DNSWireResolver::peakOpenSockets()
{
    return g_peakOpenSockets.load();
}

void DNSWireResolver::resetPeakOpenSockets()
{
    g_peakOpenSockets.store(g_openSockets.load());
}
