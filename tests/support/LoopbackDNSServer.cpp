#include "LoopbackDNSServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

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

bool readFully(int fd, char *buffer, size_t size, const std::atomic<bool> &stop)
{
    size_t done = 0;
    while (done < size && !stop) {
        pollfd p {fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0)
            continue;
        const ssize_t n = ::read(fd, buffer + done, size - done);
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return done == size;
}

} // namespace

LoopbackDNSServer::LoopbackDNSServer(const char *bindAddress, quint16 bindPort)
{
    // UDP and TCP must share the port; a port free for UDP may be taken for TCP, so try a few.
    for (int attempt = 0; attempt < 20 && m_tcp < 0; ++attempt) {
        m_udp = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = loopback(bindAddress, bindPort);
        if (bind(m_udp, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            ::close(m_udp);
            m_udp = -1;
            continue;
        }
        socklen_t length = sizeof address;
        getsockname(m_udp, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_tcp = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int yes = 1;
        setsockopt(m_tcp, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (bind(m_tcp, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || listen(m_tcp, 16) != 0) {
            ::close(m_tcp);
            ::close(m_udp);
            m_tcp = m_udp = -1;
        }
    }
    if (pipe2(m_wake, O_CLOEXEC) != 0)
        m_wake[0] = m_wake[1] = -1;
    if (isListening())
        m_thread = std::thread([this] { run(); });
}

LoopbackDNSServer::~LoopbackDNSServer()
{
    m_stop = true;
    if (m_wake[1] >= 0)
        (void)!::write(m_wake[1], "x", 1);
    if (m_thread.joinable())
        m_thread.join();
    for (std::thread &thread : m_tcpThreads)
        thread.join();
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

std::optional<QByteArray> LoopbackDNSServer::reply(const Question &question, int *delayMs)
{
    Handler handler;
    {
        std::lock_guard lock(m_mutex);
        m_questions.append(question);
        (question.transport == Transport::udp ? m_udpCount : m_tcpCount) += 1;
        handler = m_handler;
        if (const auto it = m_behaviours.find(question.name); it != m_behaviours.end()) {
            *delayMs = it->second.delayMs;
            if (it->second.silent)
                return std::nullopt;
        }
    }
    if (handler)
        return handler(question);
    return answer(question);
}

void LoopbackDNSServer::run()
{
    std::vector<PendingReply> pending;
    QByteArray buffer(65536, '\0');
    while (!m_stop) {
        int timeout = 100;
        const auto now = std::chrono::steady_clock::now();
        for (const PendingReply &p : pending) {
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(p.due - now);
            timeout = std::clamp(int(wait.count()), 0, timeout);
        }
        pollfd fds[3] = {{m_udp, POLLIN, 0}, {m_tcp, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        poll(fds, 3, timeout);
        if (m_stop)
            break;

        const auto sendDue = std::chrono::steady_clock::now();
        for (auto it = pending.begin(); it != pending.end();) {
            if (it->due <= sendDue) {
                sendto(m_udp, it->bytes.constData(), size_t(it->bytes.size()), 0,
                       reinterpret_cast<const sockaddr *>(it->address.constData()),
                       socklen_t(it->address.size()));
                it = pending.erase(it);
            } else {
                ++it;
            }
        }

        if (fds[0].revents & POLLIN) {
            sockaddr_in from {};
            socklen_t fromLength = sizeof from;
            const ssize_t n = recvfrom(m_udp, buffer.data(), size_t(buffer.size()), 0,
                                       reinterpret_cast<sockaddr *>(&from), &fromLength);
            if (n > 0) {
                std::optional<Question> question = parseQuestion(buffer.left(n));
                if (question) {
                    question->transport = Transport::udp;
                    int delay = 0;
                    if (std::optional<QByteArray> bytes = reply(*question, &delay)) {
                        pending.push_back({std::chrono::steady_clock::now()
                                               + std::chrono::milliseconds(delay),
                                           QByteArray(reinterpret_cast<const char *>(&from),
                                                      fromLength),
                                           *bytes});
                    }
                }
            }
        }
        if (fds[1].revents & POLLIN) {
            const int connection = accept4(m_tcp, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection >= 0)
                m_tcpThreads.emplace_back([this, connection] { serveTcp(connection); });
        }
    }
}

void LoopbackDNSServer::serveTcp(int connection)
{
    // Several queries may share one connection, each behind its two-byte length.
    while (!m_stop) {
        char prefix[2];
        if (!readFully(connection, prefix, 2, m_stop))
            break;
        const size_t length = (size_t(quint8(prefix[0])) << 8) | quint8(prefix[1]);
        QByteArray message(qsizetype(length), '\0');
        if (!readFully(connection, message.data(), length, m_stop))
            break;
        std::optional<Question> question = parseQuestion(message);
        if (!question)
            break;
        question->transport = Transport::tcp;
        int delay = 0;
        const std::optional<QByteArray> bytes = reply(*question, &delay);
        for (int waited = 0; waited < delay && !m_stop; waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!bytes)
            continue;
        QByteArray framed;
        appendU16(framed, quint16(bytes->size()));
        framed += *bytes;
        if (::write(connection, framed.constData(), size_t(framed.size())) != framed.size())
            break;
    }
    ::close(connection);
}

} // namespace testing_support
