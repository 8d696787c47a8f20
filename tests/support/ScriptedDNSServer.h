#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace testing_support {

// A small DNS server on 127.0.0.1 for tests of DNS clients: UDP and TCP on one free port, on a
// thread of its own. Every query goes to a handler that says what to send back (a message built
// with the helpers, or any bytes), after how long, and whether to stay silent or hang up.
class ScriptedDNSServer final
{
public:
    struct Query
    {
        QByteArray message;
        quint16 id = 0;
        QString name; // the question's name, labels joined by "."
        quint16 type = 0;
        bool overTCP = false;
    };

    struct Reply
    {
        QByteArray message; // the DNS message (TCP framing is added by the server)
        int delayMs = 0;
        bool silent = false; // send nothing (UDP), or keep the connection open and say nothing (TCP)
        // TCP only: send the framed message in these pieces, a few milliseconds apart.
        QList<int> tcpPieceSizes;
        // TCP only: close after sending this many bytes of the framed message.
        int tcpCloseAfterBytes = -1;
        // TCP only: bytes sent after the framed message.
        QByteArray tcpTrailer;
    };

    struct Record
    {
        QString name;
        quint16 type = 1;
        quint16 recordClass = 1;
        quint32 ttl = 300;
        QByteArray data;
    };

    using Handler = std::function<Reply(const Query &)>;

    explicit ScriptedDNSServer(Handler handler);
    ~ScriptedDNSServer();
    ScriptedDNSServer(const ScriptedDNSServer &) = delete;
    ScriptedDNSServer &operator=(const ScriptedDNSServer &) = delete;

    [[nodiscard]] quint16 port() const { return m_port; }
    [[nodiscard]] int udpQueries() const { return m_udpQueries; }
    [[nodiscard]] int tcpQueries() const { return m_tcpQueries; }

    // A response to QUERY: its header with QR and RD, RA set, the given RCODE and TC, its
    // question copied, and ANSWERS with uncompressed names.
    [[nodiscard]] static QByteArray response(const Query &query, const QList<Record> &answers,
                                             int rcode = 0, bool truncated = false);
    [[nodiscard]] static QByteArray encodeName(const QString &name);
    [[nodiscard]] static QByteArray ipv4(const QString &address);

private:
    void run();

    Handler m_handler;
    int m_udp = -1;
    int m_tcp = -1;
    int m_wake[2] = { -1, -1 };
    quint16 m_port = 0;
    std::atomic<int> m_udpQueries { 0 };
    std::atomic<int> m_tcpQueries { 0 };
    std::atomic<bool> m_stop { false };
    std::thread m_thread;
};

} // namespace testing_support
