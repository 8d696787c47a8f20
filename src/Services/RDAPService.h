#pragma once

#include "Services/ServiceResult.h"

#include <QJsonObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class QObject;

// The two network steps of an RDAP lookup for the WHOIS tool: finding the server responsible
// for a top-level domain in IANA's bootstrap registry for DNS (RFC 9224; its host is the setting
// ServiceHosts::kRDAPBootstrapKey, path "/rdap/dns.json", fetched anew on every call), and
// fetching a domain's record from that server. Raw results only; reading the record and falling
// back to whois belong to the WHOIS tool. No state: any number of lookups may run at once.
//
// Only https registry addresses are followed, so a registry entry cannot send the lookup over
// plain text; the domain always travels as one percent-encoded path segment.
class RDAPService
{
public:
    // Why no server was found.
    struct RDAPError
    {
        enum class Kind {
            networkError, // the bootstrap download failed in transport
            invalidURL, // the bootstrap address cannot be formed
            noRDAPServerFound, // no entry serves the top-level domain
            dataParsingError, // no body, or not a bootstrap registry
        };
        Kind kind = Kind::dataParsingError;
        QString networkDescription; // for networkError: the network's own text

        [[nodiscard]] QString description() const;
    };

    // Why a domain query failed: the network's error, the JSON parser's, or one of the
    // service's own (domain "RDAPService": 0 "No data received", 1 "Failed to parse JSON",
    // 2 "Invalid RDAP server address", 3 "Invalid domain name").
    struct QueryError
    {
        enum class Domain { Network, JSON, RDAPService };
        Domain domain = Domain::RDAPService;
        int code = 0;
        QString text;

        [[nodiscard]] QString description() const { return text; }
    };

    // Which registry addresses may be followed. Tests of the client allow plain HTTP to
    // loopback addresses, where their server runs; the application never does.
    enum class AddressPolicy { httpsOnly, httpsOrLoopbackHTTP };

    using ServerCompletion = std::function<void(ServiceResult<QString, RDAPError>)>;
    using QueryCompletion = std::function<void(ServiceResult<QJsonObject, QueryError>)>;

    // Each request (the bootstrap download, a domain query) ends after DEADLINE at the latest,
    // reported as a network time-out, however slowly the server keeps sending.
    static constexpr std::chrono::milliseconds kRequestDeadline {30000};

    explicit RDAPService(AddressPolicy policy = AddressPolicy::httpsOnly,
                         std::chrono::milliseconds deadline = kRequestDeadline);
    virtual ~RDAPService();

    // TLD is a label without dots (compared in lower case). The completion runs once on the
    // calling thread, always after this returns, unless CONTEXT is gone first.
    virtual void findRDAPServer(const QString &tld, QObject *context, ServerCompletion completion);
    // BASE_URL from findRDAPServer(), DOMAIN the full name. An RDAP error object arrives as
    // success whatever the status; the caller reads its members.
    virtual void queryRDAPServer(const QString &baseURL, const QString &domain, QObject *context,
                                 QueryCompletion completion);

    // The query address: the base, a slash unless it ends in one, "domain/" and the domain as
    // one encoded segment; nothing for an empty or dots-only domain.
    [[nodiscard]] static std::optional<QString> queryAddress(const QString &baseURL,
                                                             const QString &domain);
    // Whether ADDRESS may be followed under the policy.
    [[nodiscard]] bool isFollowable(const QString &address) const;

    static constexpr qint64 kMaxBodyBytes = qint64(16) << 20;

private:
    [[nodiscard]] static bool followable(AddressPolicy policy, const QString &address);

    const AddressPolicy m_policy;
    const std::chrono::milliseconds m_deadline;
};
