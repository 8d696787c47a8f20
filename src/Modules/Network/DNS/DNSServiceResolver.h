#pragma once

#include "Modules/Network/DNS/DNSLookupModel.h"

#include <QList>
#include <QString>

// Asks the system's resolver (glibc's res_nquery, the servers of /etc/resolv.conf) for the
// records of one type of one name. Each query runs on a small shared pool of worker threads with
// its own resolver state (res_ninit per call), and ends after about the timeout: the resolver's
// retransmission interval and retry count are set from what is left of it.
//
// Statuses: NXDOMAIN gives noSuchName; NODATA (the name exists, no record of the type) an empty
// list; no answer in time timedOut. Every other failure is serviceError, whose number is the
// DNS response code of the server's reply (2 SERVFAIL, 5 REFUSED, 1 FORMERR, 4 NOTIMP), or,
// when no reply came back at all, the negated errno of the failed exchange (-111 when every
// server refused the connection) or of the resolver's set-up.
//
// Answers of types the tool does not know (DNAME, RRSIG...) and of other classes are skipped;
// a reply longer than the buffer, or flagged truncated, gives the records that arrived whole.
class DNSServiceResolver final : public DNSResolving
{
public:
    // Where the queries go instead of the configured servers (tests point it at loopback).
    struct Server
    {
        QString ipv4Address;
        quint16 port = 53;
    };

    explicit DNSServiceResolver(double timeout, QList<Server> servers = {},
                                int bufferSize = 65535);

    [[nodiscard]] double timeout() const { return m_timeout; }

    std::shared_ptr<DNSQueryHandle> query(const QString &name, DNSRecordType type,
                                          Completion completion) override;

    // Turns one reply of the system resolver into records: what the worker does with the bytes
    // res_nquery gave back (LENGTH may exceed the buffer: a truncated reply). Exposed for tests.
    [[nodiscard]] static DNSQueryResult parseReply(const QByteArray &buffer, int length,
                                                   const QString &name, DNSRecordType type);

private:
    double m_timeout;
    QList<Server> m_servers;
    int m_bufferSize;
};
