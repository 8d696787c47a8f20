#include "Modules/Network/DNS/DNSServiceResolver.h"

#include "Modules/Network/DNS/DNSRDataParser.h"

#include <QElapsedTimer>
#include <QThreadPool>

#include <arpa/inet.h>
#include <arpa/nameser.h>
#include <netinet/in.h>
#include <resolv.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// res_nquery blocks its thread for up to the whole timeout, so queries get their own bounded
// pool instead of the global one. Never destroyed: a query may still be waiting at exit.
QThreadPool &queryPool()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(16);
        p->setExpiryTimeout(30000);
        return p;
    }();
    return *pool;
}

// One query, never reused; finish() resumes the caller exactly once, from the worker or from a
// cancellation, whichever comes first.
class DNSQueryOperation final : public DNSQueryHandle,
                                public std::enable_shared_from_this<DNSQueryOperation>
{
public:
    DNSQueryOperation(QString name, DNSRecordType type, double timeout,
                      DNSResolving::Completion completion)
        : m_name(std::move(name)), m_type(type), m_timeout(timeout),
          m_completion(std::move(completion))
    {
        m_clock.start();
    }

    void cancel() override
    {
        {
            std::lock_guard lock(m_mutex);
            m_isCancelled = true;
        }
        finish(DNSResolverError::cancelled());
    }

    [[nodiscard]] bool isCancelled()
    {
        std::lock_guard lock(m_mutex);
        return m_isCancelled;
    }

    void finish(const DNSQueryResult &result)
    {
        DNSResolving::Completion completion;
        {
            std::lock_guard lock(m_mutex);
            if (m_isFinished)
                return;
            m_isFinished = true;
            completion = std::move(m_completion);
        }
        if (completion)
            completion(result);
    }

    void run(const QList<DNSServiceResolver::Server> &servers, int bufferSize);

private:
    QString m_name;
    DNSRecordType m_type;
    double m_timeout;
    QElapsedTimer m_clock;
    std::mutex m_mutex;
    DNSResolving::Completion m_completion;
    bool m_isCancelled = false;
    bool m_isFinished = false;
};

// Points the state at SERVERS in place of resolv.conf's; IPv6 entries res_ninit allocated are
// given back first, as res_nclose would, so the copy of nsaddr_list is what gets used.
void overrideServers(res_state state, const QList<DNSServiceResolver::Server> &servers)
{
    for (int i = 0; i < MAXNS; ++i) {
        if (state->_u._ext.nsaddrs[i]) {
            std::free(state->_u._ext.nsaddrs[i]);
            state->_u._ext.nsaddrs[i] = nullptr;
        }
    }
    int count = 0;
    for (const DNSServiceResolver::Server &server : servers) {
        if (count == MAXNS)
            break;
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(server.port);
        if (inet_pton(AF_INET, server.ipv4Address.toLatin1().constData(), &address.sin_addr) != 1)
            continue;
        state->nsaddr_list[count++] = address;
    }
    state->nscount = count;
    state->_u._ext.nscount = 0;
}

quint16 u16(const unsigned char *p) { return quint16((p[0] << 8) | p[1]); }

// The reply's question, so a stray reply left in the buffer is not taken for ours.
bool questionMatches(const unsigned char *message, const unsigned char *end, const QString &name,
                     DNSRecordType type)
{
    if (end - message < HFIXEDSZ || u16(message + 4) < 1)
        return false;
    char expanded[NS_MAXDNAME];
    const int used = dn_expand(message, end, message + HFIXEDSZ, expanded, sizeof expanded);
    if (used < 0 || message + HFIXEDSZ + used + 4 > end)
        return false;
    QString asked = QString::fromUtf8(expanded);
    if (asked.endsWith(u'.'))
        asked.chop(1);
    return asked.compare(name, Qt::CaseInsensitive) == 0
           && u16(message + HFIXEDSZ + used) == code(type);
}

void DNSQueryOperation::run(const QList<DNSServiceResolver::Server> &servers, int bufferSize)
{
    if (isCancelled())
        return; // finished by cancel() already
    const double remaining = m_timeout - double(m_clock.elapsed()) / 1000.0;
    if (remaining <= 0) {
        finish(DNSResolverError::timedOut());
        return;
    }

    struct __res_state state;
    std::memset(&state, 0, sizeof state);
    if (res_ninit(&state) != 0) {
        const int error = errno;
        res_nclose(&state);
        finish(DNSResolverError::serviceError(-(error ? error : EINVAL)));
        return;
    }
    if (!servers.isEmpty())
        overrideServers(&state, servers);
    // glibc waits about retrans seconds per server per try; one try of each server then ends
    // near the timeout.
    const int serverCount = std::max(1, state.nscount);
    state.retry = 1;
    state.retrans = std::max(1, int(std::lround(remaining / serverCount)));

    QByteArray buffer(bufferSize, '\0');
    auto *answer = reinterpret_cast<unsigned char *>(buffer.data());
    const QByteArray name = m_name.toUtf8();
    errno = 0;
    const int length = res_nquery(&state, name.constData(), ns_c_in, code(m_type), answer,
                                  bufferSize);
    const int error = errno;
    res_nclose(&state);
    if (isCancelled())
        return;

    if (length >= 0) {
        finish(DNSServiceResolver::parseReply(buffer, length, m_name, m_type));
        return;
    }
    // On a response code other than NOERROR, or NOERROR without answers, res_nquery fails but
    // leaves the reply in the buffer.
    const unsigned char *end = answer + bufferSize;
    if ((answer[2] & 0x80) && questionMatches(answer, end, m_name, m_type)) {
        const int rcode = answer[3] & 0x0f;
        if (rcode == ns_r_nxdomain)
            finish(DNSResolverError::noSuchName());
        else if (rcode == ns_r_noerror)
            finish(QList<DNSRecord>()); // NODATA
        else
            finish(DNSResolverError::serviceError(rcode));
        return;
    }
    if (error == ETIMEDOUT || error == 0 || error == EAGAIN)
        finish(DNSResolverError::timedOut());
    else
        finish(DNSResolverError::serviceError(-error));
}

// The uncompressed wire form of the name at P (dn_expand, then dn_comp with no compression), so
// the record-data parser never meets a pointer; nothing when the name is bad.
std::optional<QByteArray> uncompressedName(const unsigned char *message, const unsigned char *end,
                                           const unsigned char *p, int *used)
{
    char expanded[NS_MAXDNAME];
    const int n = dn_expand(message, end, p, expanded, sizeof expanded);
    if (n < 0)
        return std::nullopt;
    unsigned char wire[NS_MAXCDNAME];
    const int size = dn_comp(expanded, wire, sizeof wire, nullptr, nullptr);
    if (size < 0)
        return std::nullopt;
    if (used)
        *used = n;
    return QByteArray(reinterpret_cast<const char *>(wire), size);
}

// Record data with every name expanded, for the types that carry names.
std::optional<QByteArray> expandedRData(const unsigned char *message, const unsigned char *end,
                                        const unsigned char *rdata, int rdlength,
                                        DNSRecordType type)
{
    const unsigned char *rdataEnd = rdata + rdlength;
    switch (type) {
    case DNSRecordType::ns:
    case DNSRecordType::cname:
    case DNSRecordType::ptr: {
        return uncompressedName(message, end, rdata, nullptr);
    }
    case DNSRecordType::mx: {
        if (rdlength < 3)
            return std::nullopt;
        const auto exchange = uncompressedName(message, end, rdata + 2, nullptr);
        if (!exchange)
            return std::nullopt;
        return QByteArray(reinterpret_cast<const char *>(rdata), 2) + *exchange;
    }
    case DNSRecordType::soa: {
        int used = 0;
        const auto mname = uncompressedName(message, end, rdata, &used);
        if (!mname)
            return std::nullopt;
        int usedR = 0;
        const auto rname = uncompressedName(message, end, rdata + used, &usedR);
        if (!rname)
            return std::nullopt;
        const unsigned char *numbers = rdata + used + usedR;
        if (numbers > rdataEnd)
            return std::nullopt;
        return *mname + *rname
               + QByteArray(reinterpret_cast<const char *>(numbers), int(rdataEnd - numbers));
    }
    default:
        return QByteArray(reinterpret_cast<const char *>(rdata), rdlength);
    }
}

} // namespace

DNSServiceResolver::DNSServiceResolver(double timeout, QList<Server> servers, int bufferSize)
    : m_timeout(timeout), m_servers(std::move(servers)), m_bufferSize(std::max(HFIXEDSZ, bufferSize))
{
}

std::shared_ptr<DNSQueryHandle> DNSServiceResolver::query(const QString &name, DNSRecordType type,
                                                          Completion completion)
{
    auto operation = std::make_shared<DNSQueryOperation>(name, type, m_timeout,
                                                         std::move(completion));
    const QList<Server> servers = m_servers;
    const int bufferSize = m_bufferSize;
    queryPool().start([operation, servers, bufferSize] { operation->run(servers, bufferSize); });
    return operation;
}

DNSQueryResult DNSServiceResolver::parseReply(const QByteArray &buffer, int length,
                                              const QString &name, DNSRecordType type)
{
    (void)type;
    const auto *message = reinterpret_cast<const unsigned char *>(buffer.constData());
    // A reply longer than the buffer was cut off: over TCP res_nquery then gives the full
    // length, over UDP the datagram just fills the buffer. Read what arrived whole.
    const bool cutOff = length >= buffer.size();
    const unsigned char *end = message + std::min<qsizetype>(length, buffer.size());
    if (end - message < HFIXEDSZ)
        return DNSResolverError::malformedResponse();
    const bool truncated = cutOff || (message[2] & 0x02);
    const int questions = u16(message + 4);
    const int answers = u16(message + 6);

    const unsigned char *p = message + HFIXEDSZ;
    for (int i = 0; i < questions; ++i) {
        const int n = dn_skipname(p, end);
        if (n < 0 || p + n + QFIXEDSZ > end)
            return truncated ? DNSQueryResult(QList<DNSRecord>()) : DNSResolverError::malformedResponse();
        p += n + QFIXEDSZ;
    }

    QList<DNSRecord> records;
    for (int i = 0; i < answers; ++i) {
        int ownerLength = 0;
        const auto owner = uncompressedName(message, end, p, &ownerLength);
        if (!owner || p + ownerLength + RRFIXEDSZ > end) {
            if (truncated)
                break;
            return DNSResolverError::malformedResponse();
        }
        p += ownerLength;
        const quint16 rtype = u16(p);
        const quint16 rclass = u16(p + 2);
        const quint32 ttl = (quint32(u16(p + 4)) << 16) | u16(p + 6);
        const int rdlength = u16(p + 8);
        p += RRFIXEDSZ;
        if (p + rdlength > end) {
            if (truncated)
                break;
            return DNSResolverError::malformedResponse();
        }
        const unsigned char *rdata = p;
        p += rdlength;

        // DNAME, RRSIG and other types the tool does not show are passed over, not fatal.
        const std::optional<DNSRecordType> known = DNSRecordTypes::fromCode(rtype);
        if (!known || rclass != ns_c_in)
            continue;
        const std::optional<QByteArray> data = expandedRData(message, end, rdata, rdlength, *known);
        if (!data)
            return DNSResolverError::malformedResponse();
        const auto value = DNSRDataParser::parse(*data, *known);
        if (!value)
            return value.error();

        DNSByteReader ownerReader(*owner);
        QString ownerName = ownerReader.readDomainName(true).value();
        qsizetype start = 0, stop = ownerName.size();
        while (start < stop && ownerName.at(start) == u'.')
            ++start;
        while (stop > start && ownerName.at(stop - 1) == u'.')
            --stop;
        ownerName = ownerName.mid(start, stop - start);
        if (ownerName.isEmpty())
            ownerName = name;
        records.append(DNSRecord {ownerName, *known, value.value(), ttl});
    }
    return records;
}
