#include "support/ScriptedDNSServer.h"

#include <QStringList>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <stdexcept>
#include <vector>

namespace testing_support {

namespace {

using Clock = std::chrono::steady_clock;

void put16(QByteArray &b, quint16 v)
{
    b.append(char(v >> 8));
    b.append(char(v & 0xFF));
}

quint16 get16(const QByteArray &b, int i)
{
    return quint16((quint8(b[i]) << 8) | quint8(b[i + 1]));
}

// The question's name and where the question ends; nothing for a message we cannot read.
bool readQuestion(const QByteArray &m, QString *name, quint16 *type, int *end)
{
    if (m.size() < 12)
        return false;
    int i = 12;
    QStringList labels;
    while (i < m.size()) {
        const int len = quint8(m[i]);
        if (len == 0) {
            ++i;
            if (i + 4 > m.size())
                return false;
            *name = labels.join(QLatin1Char('.'));
            *type = get16(m, i);
            *end = i + 4;
            return true;
        }
        if (len > 63 || i + 1 + len > m.size())
            return false;
        labels.append(QString::fromUtf8(m.constData() + i + 1, len));
        i += 1 + len;
    }
    return false;
}

struct PendingSend
{
    Clock::time_point when;
    int fd;
    bool udp;
    sockaddr_in to {};
    QByteArray bytes;
    bool closeAfter = false;
};

struct TCPClient
{
    QByteArray buffer;
    bool answered = false;
};

} // namespace

QByteArray ScriptedDNSServer::encodeName(const QString &name)
{
    QByteArray out;
    for (const QString &label : name.split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
        const QByteArray bytes = label.toUtf8();
        out.append(char(bytes.size()));
        out.append(bytes);
    }
    out.append('\0');
    return out;
}

QByteArray ScriptedDNSServer::ipv4(const QString &address)
{
    QByteArray out(4, '\0');
    inet_pton(AF_INET, address.toLatin1().constData(), out.data());
    return out;
}

QByteArray ScriptedDNSServer::response(const Query &query, const QList<Record> &answers,
                                       int rcode, bool truncated)
{
    QByteArray m;
    put16(m, query.id);
    put16(m, quint16(0x8000 | 0x0100 | 0x0080 | (truncated ? 0x0200 : 0) | (rcode & 0xF)));
    put16(m, 1);
    put16(m, quint16(answers.size()));
    put16(m, 0);
    put16(m, 0);
    m.append(encodeName(query.name));
    put16(m, query.type);
    put16(m, 1);
    for (const Record &r : answers) {
        m.append(encodeName(r.name));
        put16(m, r.type);
        put16(m, r.recordClass);
        put16(m, quint16(r.ttl >> 16));
        put16(m, quint16(r.ttl & 0xFFFF));
        put16(m, quint16(r.data.size()));
        m.append(r.data);
    }
    return m;
}

ScriptedDNSServer::ScriptedDNSServer(Handler handler) : m_handler(std::move(handler))
{
    for (int attempt = 0; attempt < 50 && m_port == 0; ++attempt) {
        m_udp = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in addr {};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        if (::bind(m_udp, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0)
            throw std::runtime_error("cannot bind UDP");
        socklen_t len = sizeof addr;
        ::getsockname(m_udp, reinterpret_cast<sockaddr *>(&addr), &len);
        m_tcp = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        int one = 1;
        ::setsockopt(m_tcp, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (::bind(m_tcp, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0
            && ::listen(m_tcp, 64) == 0) {
            m_port = ntohs(addr.sin_port);
        } else {
            ::close(m_udp);
            ::close(m_tcp);
        }
    }
    if (m_port == 0)
        throw std::runtime_error("no free port for UDP and TCP");
    if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("pipe");
    m_thread = std::thread([this] { run(); });
}

ScriptedDNSServer::~ScriptedDNSServer()
{
    m_stop = true;
    const char byte = 0;
    (void)!::write(m_wake[1], &byte, 1);
    m_thread.join();
    ::close(m_udp);
    ::close(m_tcp);
    ::close(m_wake[0]);
    ::close(m_wake[1]);
}

void ScriptedDNSServer::run()
{
    std::map<int, TCPClient> clients;
    std::vector<PendingSend> pending;
    auto schedule = [&](const Reply &reply, int fd, bool udp, const sockaddr_in &to) {
        if (reply.silent)
            return;
        const Clock::time_point when = Clock::now() + std::chrono::milliseconds(reply.delayMs);
        if (udp) {
            pending.push_back({ when, fd, true, to, reply.message, false });
            return;
        }
        QByteArray framed;
        put16(framed, quint16(reply.message.size()));
        framed.append(reply.message);
        bool closeAfter = false;
        if (reply.tcpCloseAfterBytes >= 0) {
            framed = framed.left(reply.tcpCloseAfterBytes);
            closeAfter = true;
        } else {
            framed.append(reply.tcpTrailer);
        }
        if (reply.tcpPieceSizes.isEmpty()) {
            pending.push_back({ when, fd, false, {}, framed, closeAfter });
            return;
        }
        int offset = 0, step = 0;
        for (int size : reply.tcpPieceSizes) {
            pending.push_back({ when + std::chrono::milliseconds(5 * step++), fd, false, {},
                                framed.mid(offset, size), false });
            offset += size;
        }
        pending.push_back({ when + std::chrono::milliseconds(5 * step), fd, false, {},
                            framed.mid(offset), closeAfter });
    };

    while (!m_stop) {
        int timeout = 200;
        const auto now = Clock::now();
        for (const PendingSend &p : pending)
            timeout = std::min<int>(
                timeout, std::max<int>(0, int(std::chrono::duration_cast<std::chrono::milliseconds>(p.when - now).count())));
        std::vector<pollfd> fds { { m_wake[0], POLLIN, 0 }, { m_udp, POLLIN, 0 }, { m_tcp, POLLIN, 0 } };
        for (const auto &[fd, client] : clients)
            fds.push_back({ fd, POLLIN, 0 });
        ::poll(fds.data(), fds.size(), timeout);
        if (m_stop)
            break;
        // Sends that are due, in order.
        const auto due = Clock::now();
        for (size_t i = 0; i < pending.size();) {
            if (pending[i].when > due) {
                ++i;
                continue;
            }
            PendingSend p = pending[i];
            pending.erase(pending.begin() + long(i));
            if (p.udp) {
                ::sendto(p.fd, p.bytes.constData(), size_t(p.bytes.size()), 0,
                         reinterpret_cast<const sockaddr *>(&p.to), sizeof p.to);
            } else if (clients.count(p.fd)) {
                if (!p.bytes.isEmpty())
                    (void)!::send(p.fd, p.bytes.constData(), size_t(p.bytes.size()), MSG_NOSIGNAL);
                if (p.closeAfter) {
                    ::close(p.fd);
                    clients.erase(p.fd);
                }
            }
        }
        if (fds[1].revents & POLLIN) {
            char buffer[65536];
            sockaddr_in from {};
            socklen_t len = sizeof from;
            const ssize_t n = ::recvfrom(m_udp, buffer, sizeof buffer, 0,
                                         reinterpret_cast<sockaddr *>(&from), &len);
            if (n > 0) {
                Query q;
                q.message = QByteArray(buffer, int(n));
                int end = 0;
                if (readQuestion(q.message, &q.name, &q.type, &end)) {
                    q.id = get16(q.message, 0);
                    ++m_udpQueries;
                    schedule(m_handler(q), m_udp, true, from);
                }
            }
        }
        if (fds[2].revents & POLLIN) {
            const int fd = ::accept4(m_tcp, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd >= 0)
                clients[fd] = TCPClient {};
        }
        for (size_t i = 3; i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const int fd = fds[i].fd;
            char buffer[65536];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                ::close(fd);
                clients.erase(fd);
                continue;
            }
            TCPClient &client = clients[fd];
            client.buffer.append(buffer, int(n));
            if (!client.answered && client.buffer.size() >= 2
                && client.buffer.size() >= 2 + get16(client.buffer, 0)) {
                client.answered = true;
                Query q;
                q.message = client.buffer.mid(2, get16(client.buffer, 0));
                q.overTCP = true;
                int end = 0;
                if (readQuestion(q.message, &q.name, &q.type, &end)) {
                    q.id = get16(q.message, 0);
                    ++m_tcpQueries;
                    schedule(m_handler(q), fd, false, {});
                }
            }
        }
    }
    for (const auto &[fd, client] : clients)
        ::close(fd);
}

} // namespace testing_support
