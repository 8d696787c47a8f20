#include "LoopbackDNSServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <vector>

namespace testing_support {

namespace {

void appendU16(QByteArray &out, quint16 v)
{
    out.append(char(v >> 8));
    out.append(char(v & 0xff));
}

void appendU32(QByteArray &out, quint32 v)
{
    appendU16(out, quint16(v >> 16));
    appendU16(out, quint16(v & 0xffff));
}

quint16 readU16(const QByteArray &bytes, qsizetype at)
{
    return quint16((quint8(bytes.at(at)) << 8) | quint8(bytes.at(at + 1)));
}

sockaddr_in loopback(const char *text, quint16 port)
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    if (inet_pton(AF_INET, text, &address.sin_addr) != 1
        || (ntohl(address.sin_addr.s_addr) >> 24) != 127)
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

using Clock = std::chrono::steady_clock;

// One send that is due at WHEN: a UDP datagram to an address, or bytes on a TCP connection.
struct PendingSend
{
    Clock::time_point when;
    bool udp = true;
    int fd = -1;
    QByteArray address; // sockaddr_in bytes (UDP)
    QByteArray bytes;
    bool closeAfter = false;
};

struct TcpClient
{
    QByteArray buffer;
};

} // namespace

LoopbackDNSServer::LoopbackDNSServer(const char *bindAddress, quint16 bindPort)
{
    // UDP and TCP must share the port; a port free for UDP may be taken for TCP, so try a few.
    for (int attempt = 0; attempt < 20 && m_tcp < 0; ++attempt) {
        m_udp = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in address = loopback(bindAddress, bindPort);
        if (bind(m_udp, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            ::close(m_udp);
            m_udp = -1;
            continue;
        }
        socklen_t length = sizeof address;
        getsockname(m_udp, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_tcp = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        const int yes = 1;
        setsockopt(m_tcp, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (bind(m_tcp, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || listen(m_tcp, 64) != 0) {
            ::close(m_tcp);
            ::close(m_udp);
            m_tcp = m_udp = -1;
        }
    }
    if (pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0)
        m_wake[0] = m_wake[1] = -1;
    if (isListening())
        m_thread = std::thread([this] { run(); });
}

LoopbackDNSServer::LoopbackDNSServer(Script script) : LoopbackDNSServer()
{
    setScript(std::move(script));
}

LoopbackDNSServer::~LoopbackDNSServer()
{
    m_stop = true;
    if (m_wake[1] >= 0)
        (void)!::write(m_wake[1], "x", 1);
    if (m_thread.joinable())
        m_thread.join();
    for (int fd : {m_udp, m_tcp, m_wake[0], m_wake[1]}) {
        if (fd >= 0)
            ::close(fd);
    }
}

void LoopbackDNSServer::addRecord(const Record &record)
{
    std::lock_guard lock(m_mutex);
    Record stored = record;
    stored.name = record.name.toLower();
    if (stored.name.endsWith('.'))
        stored.name.chop(1);
    m_records.push_back(stored);
}

void LoopbackDNSServer::setBehaviour(const QByteArray &name, const Behaviour &behaviour)
{
    std::lock_guard lock(m_mutex);
    m_behaviours[name.toLower()] = behaviour;
}

void LoopbackDNSServer::setHandler(Handler handler)
{
    std::lock_guard lock(m_mutex);
    m_handler = std::move(handler);
}

void LoopbackDNSServer::setScript(Script script)
{
    std::lock_guard lock(m_mutex);
    m_script = std::move(script);
}

int LoopbackDNSServer::queryCount(Transport transport) const
{
    std::lock_guard lock(m_mutex);
    return transport == Transport::udp ? m_udpCount : m_tcpCount;
}

QList<LoopbackDNSServer::Question> LoopbackDNSServer::questions() const
{
    std::lock_guard lock(m_mutex);
    return m_questions;
}

QByteArray LoopbackDNSServer::wireName(const QByteArray &dotted)
{
    QByteArray out;
    for (const QByteArray &label : dotted.split('.')) {
        if (label.isEmpty())
            continue;
        out.append(char(label.size()));
        out.append(label);
    }
    out.append('\0');
    return out;
}

QByteArray LoopbackDNSServer::pointerToQuestion()
{
    return QByteArray("\xc0\x0c", 2);
}

QByteArray LoopbackDNSServer::header(quint16 id, quint16 flags, quint16 qd, quint16 an,
                                     quint16 ns, quint16 ar)
{
    QByteArray out;
    for (quint16 v : {id, flags, qd, an, ns, ar})
        appendU16(out, v);
    return out;
}

QByteArray LoopbackDNSServer::questionSection(const Question &question)
{
    QByteArray out = wireName(question.name);
    appendU16(out, question.type);
    appendU16(out, question.qclass);
    return out;
}

QByteArray LoopbackDNSServer::resourceRecord(const QByteArray &ownerWire, quint16 type,
                                             quint32 ttl, const QByteArray &rdata, quint16 rclass)
{
    QByteArray out = ownerWire;
    appendU16(out, type);
    appendU16(out, rclass);
    appendU32(out, ttl);
    appendU16(out, quint16(rdata.size()));
    out.append(rdata);
    return out;
}

QByteArray LoopbackDNSServer::a(const char *dotted)
{
    QByteArray out(4, '\0');
    inet_pton(AF_INET, dotted, out.data());
    return out;
}

QByteArray LoopbackDNSServer::a(const QString &dotted)
{
    return a(dotted.toLatin1().constData());
}

QByteArray LoopbackDNSServer::aaaa(const char *text)
{
    QByteArray out(16, '\0');
    inet_pton(AF_INET6, text, out.data());
    return out;
}

QByteArray LoopbackDNSServer::mx(quint16 preference, const QByteArray &exchangeWire)
{
    QByteArray out;
    appendU16(out, preference);
    return out + exchangeWire;
}

QByteArray LoopbackDNSServer::txt(const QList<QByteArray> &strings)
{
    QByteArray out;
    for (const QByteArray &s : strings) {
        out.append(char(s.size()));
        out.append(s);
    }
    return out;
}

QByteArray LoopbackDNSServer::soa(const QByteArray &mnameWire, const QByteArray &rnameWire,
                                  quint32 serial, quint32 refresh, quint32 retry, quint32 expire,
                                  quint32 minimum)
{
    QByteArray out = mnameWire + rnameWire;
    for (quint32 v : {serial, refresh, retry, expire, minimum})
        appendU32(out, v);
    return out;
}

QByteArray LoopbackDNSServer::caa(quint8 flags, const QByteArray &tag, const QByteArray &value)
{
    QByteArray out;
    out.append(char(flags));
    out.append(char(tag.size()));
    return out + tag + value;
}

QByteArray LoopbackDNSServer::response(const Question &question, const QList<Record> &answers,
                                       int rcode, bool truncated)
{
    const quint16 flags
        = quint16(0x8000 | 0x0100 | 0x0080 | (truncated ? 0x0200 : 0) | (rcode & 0x0f));
    // The question as it was asked, so its letters keep their case.
    QByteArray asked;
    if (question.message.size() > 12) {
        qsizetype at = 12;
        while (at < question.message.size() && quint8(question.message.at(at)) != 0
               && quint8(question.message.at(at)) <= 63)
            at += 1 + quint8(question.message.at(at));
        if (at + 5 <= question.message.size() && quint8(question.message.at(at)) == 0)
            asked = question.message.mid(12, at + 5 - 12);
    }
    if (asked.isEmpty())
        asked = questionSection(question);
    QByteArray out = header(question.id, flags, 1, quint16(answers.size())) + asked;
    for (const Record &record : answers)
        out += resourceRecord(wireName(record.name), record.type, record.ttl, record.rdata,
                              record.rclass);
    return out;
}

std::optional<LoopbackDNSServer::Question> LoopbackDNSServer::parseQuestion(const QByteArray &message)
{
    if (message.size() < 12 || readU16(message, 4) < 1)
        return std::nullopt;
    Question question;
    question.id = readU16(message, 0);
    question.message = message;
    qsizetype at = 12;
    QList<QByteArray> labels;
    while (true) {
        if (at >= message.size())
            return std::nullopt;
        const int length = quint8(message.at(at++));
        if (length == 0)
            break;
        if (length > 63 || at + length > message.size())
            return std::nullopt;
        labels.append(message.mid(at, length).toLower());
        at += length;
    }
    if (at + 4 > message.size())
        return std::nullopt;
    question.name = labels.join('.');
    question.type = readU16(message, at);
    question.qclass = readU16(message, at + 2);
    return question;
}

QByteArray LoopbackDNSServer::answer(const Question &question) const
{
    std::vector<Record> matches;
    Behaviour behaviour;
    {
        std::lock_guard lock(m_mutex);
        for (const Record &record : m_records) {
            if (record.name == question.name && (record.type == question.type || question.type == 255))
                matches.push_back(record);
        }
        if (const auto it = m_behaviours.find(question.name); it != m_behaviours.end())
            behaviour = it->second;
    }
    // QR, AA, RD copied, RA.
    const quint16 rd = question.message.size() >= 4 ? (readU16(question.message, 2) & 0x0100) : 0;
    quint16 flags = 0x8000 | 0x0400 | rd | 0x0080;
    if (behaviour.rcode) {
        flags |= quint16(*behaviour.rcode & 0x0f);
        return header(question.id, flags, 1, 0) + questionSection(question);
    }
    if (behaviour.truncateOverUdp && question.transport == Transport::udp)
        return header(question.id, flags | 0x0200, 1, 0) + questionSection(question);
    QByteArray body = questionSection(question);
    for (const Record &record : matches) {
        const QByteArray owner = record.name == question.name ? pointerToQuestion()
                                                              : wireName(record.name);
        body += resourceRecord(owner, record.type, record.ttl, record.rdata, record.rclass);
    }
    return header(question.id, flags, 1, quint16(matches.size())) + body;
}

LoopbackDNSServer::Reply LoopbackDNSServer::reply(const Question &question)
{
    Script script;
    Handler handler;
    Reply reply;
    {
        std::lock_guard lock(m_mutex);
        m_questions.append(question);
        (question.transport == Transport::udp ? m_udpCount : m_tcpCount) += 1;
        script = m_script;
        handler = m_handler;
        if (const auto it = m_behaviours.find(question.name); it != m_behaviours.end()) {
            reply.delayMs = it->second.delayMs;
            reply.silent = it->second.silent;
        }
    }
    if (script)
        return script(question);
    if (reply.silent)
        return reply;
    if (handler) {
        std::optional<QByteArray> bytes = handler(question);
        reply.silent = !bytes;
        reply.message = bytes.value_or(QByteArray());
        return reply;
    }
    reply.message = answer(question);
    return reply;
}

void LoopbackDNSServer::run()
{
    std::map<int, TcpClient> clients;
    std::vector<PendingSend> pending;
    const auto schedule = [&](const Reply &reply, int fd, const QByteArray &address) {
        if (reply.silent)
            return;
        const Clock::time_point when = Clock::now() + std::chrono::milliseconds(reply.delayMs);
        if (fd < 0) {
            pending.push_back({when, true, -1, address, reply.message, false});
            return;
        }
        QByteArray framed;
        appendU16(framed, quint16(reply.message.size()));
        framed.append(reply.message);
        bool closeAfter = false;
        if (reply.tcpCloseAfterBytes >= 0) {
            framed = framed.left(reply.tcpCloseAfterBytes);
            closeAfter = true;
        } else {
            framed.append(reply.tcpTrailer);
        }
        int offset = 0;
        int step = 0;
        for (const int size : reply.tcpPieceSizes) {
            pending.push_back({when + std::chrono::milliseconds(5 * step++), false, fd, {},
                               framed.mid(offset, size), false});
            offset += size;
        }
        pending.push_back({when + std::chrono::milliseconds(5 * step), false, fd, {},
                           framed.mid(offset), closeAfter});
    };
    const auto closeClient = [&](int fd) {
        ::close(fd);
        clients.erase(fd);
        // Sends still due on a closed descriptor must not reach a later one of the same number.
        std::erase_if(pending, [fd](const PendingSend &p) { return !p.udp && p.fd == fd; });
    };

    QByteArray buffer(65536, '\0');
    while (!m_stop) {
        // Waits to the microsecond, so delayed replies leave on time (the benchmarks time them).
        std::chrono::microseconds timeout = std::chrono::milliseconds(100);
        const auto now = Clock::now();
        for (const PendingSend &p : pending) {
            const auto wait = std::chrono::duration_cast<std::chrono::microseconds>(p.when - now);
            timeout = std::clamp(wait, std::chrono::microseconds(0), timeout);
        }
        std::vector<pollfd> fds {{m_wake[0], POLLIN, 0}, {m_udp, POLLIN, 0}, {m_tcp, POLLIN, 0}};
        for (const auto &[fd, client] : clients)
            fds.push_back({fd, POLLIN, 0});
        const timespec wait {time_t(timeout.count() / 1000000), long(timeout.count() % 1000000) * 1000};
        ppoll(fds.data(), nfds_t(fds.size()), &wait, nullptr);
        if (m_stop)
            break;

        // Sends that are due, in the order they were scheduled.
        const auto due = Clock::now();
        for (size_t i = 0; i < pending.size();) {
            if (pending[i].when > due) {
                ++i;
                continue;
            }
            const PendingSend p = pending[i];
            pending.erase(pending.begin() + long(i));
            if (p.udp) {
                sendto(m_udp, p.bytes.constData(), size_t(p.bytes.size()), 0,
                       reinterpret_cast<const sockaddr *>(p.address.constData()),
                       socklen_t(p.address.size()));
            } else if (clients.count(p.fd)) {
                if (!p.bytes.isEmpty())
                    (void)!::send(p.fd, p.bytes.constData(), size_t(p.bytes.size()), MSG_NOSIGNAL);
                if (p.closeAfter)
                    closeClient(p.fd);
            }
        }

        if (fds[1].revents & POLLIN) {
            sockaddr_in from {};
            socklen_t fromLength = sizeof from;
            const ssize_t n = recvfrom(m_udp, buffer.data(), size_t(buffer.size()), 0,
                                       reinterpret_cast<sockaddr *>(&from), &fromLength);
            if (n > 0) {
                if (std::optional<Question> question = parseQuestion(buffer.left(n))) {
                    question->transport = Transport::udp;
                    schedule(reply(*question), -1,
                             QByteArray(reinterpret_cast<const char *>(&from), fromLength));
                }
            }
        }
        if (fds[2].revents & POLLIN) {
            const int fd = accept4(m_tcp, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd >= 0)
                clients[fd] = TcpClient {};
        }
        for (size_t i = 3; i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const int fd = fds[i].fd;
            if (!clients.count(fd))
                continue;
            const ssize_t n = ::recv(fd, buffer.data(), size_t(buffer.size()), 0);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                continue;
            if (n <= 0) {
                closeClient(fd);
                continue;
            }
            TcpClient &client = clients[fd];
            client.buffer.append(buffer.constData(), n);
            // Every whole query in the buffer, each behind its two-byte length.
            bool broken = false;
            while (client.buffer.size() >= 2
                   && client.buffer.size() >= 2 + readU16(client.buffer, 0)) {
                const QByteArray message = client.buffer.mid(2, readU16(client.buffer, 0));
                client.buffer.remove(0, 2 + message.size());
                std::optional<Question> question = parseQuestion(message);
                if (!question) {
                    broken = true;
                    break;
                }
                question->transport = Transport::tcp;
                schedule(reply(*question), fd, {});
            }
            if (broken)
                closeClient(fd);
        }
    }
    for (const auto &[fd, client] : clients)
        ::close(fd);
}

} // namespace testing_support
