#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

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

// A small DNS server on a loopback address, UDP and TCP on the same (free) port, for tests and
// benchmarks of DNS clients (the system resolver pointed at it, the wire resolver). It runs on a
// thread of its own, so blocking and asynchronous clients can both use it. Every query is counted
// and kept. Three ways to answer, consulted in this order:
// - a script (setScript, or the constructor taking one) decides every reply: the message (built
//   with response() or any bytes), a delay, silence, and over TCP pieces, a hang-up after some
//   bytes or junk after the message;
// - a handler (setHandler) returns any bytes, or nothing to stay silent (hostile replies);
// - records added per name and type, with per-name behaviours (response code, silence, delay,
//   truncation over UDP), as an authoritative server would answer.
// TCP connections may carry several queries, each behind its two-byte length.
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

    // What a script sends back for one query.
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
    // Called on the server's thread for every query.
    using Script = std::function<Reply(const Question &)>;

    // ADDRESS must be a loopback IPv4 address; PORT 0 picks a free one.
    explicit LoopbackDNSServer(const char *address = "127.0.0.1", quint16 port = 0);
    // On 127.0.0.1 and a free port, answering through SCRIPT.
    explicit LoopbackDNSServer(Script script);
    ~LoopbackDNSServer();
    LoopbackDNSServer(const LoopbackDNSServer &) = delete;
    LoopbackDNSServer &operator=(const LoopbackDNSServer &) = delete;

    [[nodiscard]] bool isListening() const { return m_udp >= 0 && m_tcp >= 0; }
    [[nodiscard]] quint16 port() const { return m_port; }

    void addRecord(const Record &record);
    void setBehaviour(const QByteArray &name, const Behaviour &behaviour);
    // Consulted first; a handler returning nothing for a query leaves it silent.
    void setHandler(Handler handler);
    // Consulted before the handler and the records.
    void setScript(Script script);

    [[nodiscard]] int queryCount(Transport transport) const;
    [[nodiscard]] QList<Question> questions() const;

    // The reply the records and behaviours give for QUESTION (what the server sends unless a
    // handler takes over). Owner names equal to the question are compressed to a pointer at it.
    [[nodiscard]] QByteArray answer(const Question &question) const;

    // A reply to QUESTION for scripts: its header with QR, RD and RA set, the given RCODE and TC,
    // its question as asked (case kept), and ANSWERS with uncompressed owner names.
    [[nodiscard]] static QByteArray response(const Question &question,
                                             const QList<Record> &answers, int rcode = 0,
                                             bool truncated = false);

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
    [[nodiscard]] static QByteArray a(const QString &dotted);
    [[nodiscard]] static QByteArray aaaa(const char *text);
    [[nodiscard]] static QByteArray mx(quint16 preference, const QByteArray &exchangeWire);
    [[nodiscard]] static QByteArray txt(const QList<QByteArray> &strings);
    [[nodiscard]] static QByteArray soa(const QByteArray &mnameWire, const QByteArray &rnameWire,
                                        quint32 serial, quint32 refresh, quint32 retry,
                                        quint32 expire, quint32 minimum);
    [[nodiscard]] static QByteArray caa(quint8 flags, const QByteArray &tag, const QByteArray &value);
    [[nodiscard]] static std::optional<Question> parseQuestion(const QByteArray &message);

private:
    void run();
    Reply reply(const Question &question);

    int m_udp = -1;
    int m_tcp = -1;
    int m_wake[2] = {-1, -1};
    quint16 m_port = 0;
    std::atomic<bool> m_stop {false};
    std::thread m_thread;

    mutable std::mutex m_mutex;
    std::vector<Record> m_records;
    std::map<QByteArray, Behaviour> m_behaviours;
    Handler m_handler;
    Script m_script;
    QList<Question> m_questions;
    int m_udpCount = 0;
    int m_tcpCount = 0;
};

} // namespace testing_support
