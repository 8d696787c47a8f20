#pragma once

#include <QByteArray>
#include <QList>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace testing_support {

// A small authoritative DNS server on 127.0.0.1, UDP and TCP on the same free port, for tests of
// DNS clients (the system resolver pointed at it, the wire resolver). It runs on a thread of its
// own, so blocking and asynchronous clients can both use it. Answers come from records added per
// name and type, with per-name behaviours (response code, silence, delay, truncation over UDP),
// or from a handler that may return any bytes at all (hostile replies). Every query is counted.
class LoopbackDNSServer final
{
public:
    enum class Transport { udp, tcp };

    struct Question
    {
        quint16 id = 0;
        QByteArray name; // lower case, dotted, no trailing dot ("" for the root)
        quint16 type = 0;
        quint16 qclass = 1;
        Transport transport = Transport::udp;
        QByteArray message; // the whole query as received
    };

    struct Record
    {
        QByteArray name; // owner, dotted
        quint16 type = 1;
        quint32 ttl = 300;
        QByteArray rdata; // wire form; names inside may use compressedName()
        quint16 rclass = 1;
    };

    // Per-name behaviour, for every type asked of that name.
    struct Behaviour
    {
        std::optional<int> rcode; // answer with this code and no records
        bool silent = false; // never answer
        int delayMs = 0; // wait before answering
        bool truncateOverUdp = false; // UDP answer is the header with TC set; TCP gives all
    };

    // Returns the reply bytes, or nothing to stay silent; called on the server's thread.
    using Handler = std::function<std::optional<QByteArray>(const Question &)>;

    // ADDRESS must be a loopback IPv4 address; PORT 0 picks a free one.
    explicit LoopbackDNSServer(const char *address = "127.0.0.1", quint16 port = 0);
    ~LoopbackDNSServer();
    LoopbackDNSServer(const LoopbackDNSServer &) = delete;
    LoopbackDNSServer &operator=(const LoopbackDNSServer &) = delete;

    [[nodiscard]] bool isListening() const { return m_udp >= 0 && m_tcp >= 0; }
    [[nodiscard]] quint16 port() const { return m_port; }

    void addRecord(const Record &record);
    void setBehaviour(const QByteArray &name, const Behaviour &behaviour);
    // Consulted first; a handler returning nothing for a query leaves it silent.
    void setHandler(Handler handler);

    [[nodiscard]] int queryCount(Transport transport) const;
    [[nodiscard]] QList<Question> questions() const;

    // The reply the records and behaviours give for QUESTION (what the server sends unless a
    // handler takes over). Owner names equal to the question are compressed to a pointer at it.
    [[nodiscard]] QByteArray answer(const Question &question) const;

    // Helpers for building messages and record data.
    [[nodiscard]] static QByteArray wireName(const QByteArray &dotted);
    // A pointer to the question name (offset 12 of every reply built here).
    [[nodiscard]] static QByteArray pointerToQuestion();
    [[nodiscard]] static QByteArray header(quint16 id, quint16 flags, quint16 qd, quint16 an,
                                           quint16 ns = 0, quint16 ar = 0);
    [[nodiscard]] static QByteArray questionSection(const Question &question);
    [[nodiscard]] static QByteArray resourceRecord(const QByteArray &ownerWire, quint16 type,
                                                   quint32 ttl, const QByteArray &rdata,
                                                   quint16 rclass = 1);
    [[nodiscard]] static QByteArray a(const char *dotted);
    [[nodiscard]] static QByteArray aaaa(const char *text);
    [[nodiscard]] static QByteArray mx(quint16 preference, const QByteArray &exchangeWire);
    [[nodiscard]] static QByteArray txt(const QList<QByteArray> &strings);
    [[nodiscard]] static QByteArray soa(const QByteArray &mnameWire, const QByteArray &rnameWire,
                                        quint32 serial, quint32 refresh, quint32 retry,
                                        quint32 expire, quint32 minimum);
    [[nodiscard]] static QByteArray caa(quint8 flags, const QByteArray &tag, const QByteArray &value);
    [[nodiscard]] static std::optional<Question> parseQuestion(const QByteArray &message);

private:
    struct PendingReply
    {
        std::chrono::steady_clock::time_point due;
        QByteArray address; // sockaddr_in bytes
        QByteArray bytes;
    };

    void run();
    void serveTcp(int connection);
    std::optional<QByteArray> reply(const Question &question, int *delayMs);

    int m_udp = -1;
    int m_tcp = -1;
    int m_wake[2] = {-1, -1};
    quint16 m_port = 0;
    std::atomic<bool> m_stop {false};
    std::thread m_thread;
    std::vector<std::thread> m_tcpThreads;

    mutable std::mutex m_mutex;
    std::vector<Record> m_records;
    std::map<QByteArray, Behaviour> m_behaviours;
    Handler m_handler;
    QList<Question> m_questions;
    int m_udpCount = 0;
    int m_tcpCount = 0;
};

} // namespace testing_support
