#pragma once

#include "Services/RDAPService.h"

#include <QHash>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class QObject;

// The state of one row of the bulk check; the raw value is what snapshots hold.
enum class WhoisBulkDomainStatus { pending, checking, registered, available, unknown };

namespace WhoisBulkDomainStatuses {
[[nodiscard]] QString rawValue(WhoisBulkDomainStatus status);
[[nodiscard]] std::optional<WhoisBulkDomainStatus> fromRawValue(const QString &raw);
[[nodiscard]] QString title(WhoisBulkDomainStatus status);
} // namespace WhoisBulkDomainStatuses

// One row of the bulk check, identified by its domain.
struct WhoisBulkDomainResult
{
    QString domain;
    WhoisBulkDomainStatus status = WhoisBulkDomainStatus::pending;
    std::optional<QString> details;
    friend bool operator==(const WhoisBulkDomainResult &, const WhoisBulkDomainResult &) = default;
};

// RDAP base addresses by lower-case top-level label; empty means whois decides everything.
struct WhoisRDAPDirectory
{
    QHash<QString, QString> serversByTLD;
};

// Decides whether one domain is registered, available or undecided: the registry's RDAP
// server by status code when the bootstrap file names one, else the whois program's text read
// with fixed phrase lists. No state; the bulk check model runs up to three checks at once.
//
// Every asynchronous operation answers once on the calling thread, unless CONTEXT is destroyed
// first: that drops the answer, aborts the request and ends the whois program (how a stopped
// run ends its work).
class WhoisBulkDomainChecker final
{
public:
    using ResultHandler = std::function<void(WhoisBulkDomainResult)>;

    explicit WhoisBulkDomainChecker(
        RDAPService::AddressPolicy policy = RDAPService::AddressPolicy::httpsOnly);

    // The bootstrap file from the rdap.bootstrapBaseURL host; an empty directory on any failure.
    void loadRDAPDirectory(QObject *context, std::function<void(WhoisRDAPDirectory)> completion) const;
    // The directory of a bootstrap file's body; empty when it is not one. Only addresses the
    // policy allows are kept (https; loopback http in tests).
    [[nodiscard]] WhoisRDAPDirectory directory(const QByteArray &bootstrapBody) const;

    void check(const QString &domain, const WhoisRDAPDirectory &directory, QObject *context,
               ResultHandler completion) const;
    // Nothing when RDAP gave no usable answer (the whois program is asked then).
    void checkRDAP(const QString &domain, const QString &baseURL, QObject *context,
                   std::function<void(std::optional<WhoisBulkDomainResult>)> completion) const;
    void checkWhois(const QString &domain, QObject *context, ResultHandler completion) const;

    // The verdict on a whois program's OUTPUT for DOMAIN (any case).
    [[nodiscard]] static WhoisBulkDomainResult classifyWhoisText(const QString &domain,
                                                                 const QString &output);
    // TEXT already lower-cased.
    [[nodiscard]] static bool containsDomainRecord(const QString &domain, const QString &text);
    [[nodiscard]] static bool containsExactDomain(const QString &domain, const QString &line);

    // Texts of the rows.
    static inline const QString kStopped = QStringLiteral("The check was stopped.");
    static inline const QString kRateLimited = QStringLiteral("The RDAP server is rate limiting requests.");
    static inline const QString kNoResponse = QStringLiteral("No response was received from the WHOIS server.");
    static inline const QString kInconclusive
        = QStringLiteral("The WHOIS server did not provide a conclusive response.");
    static inline const QString kUnconfirmed
        = QStringLiteral("The WHOIS response did not confirm this domain's registration status.");
    [[nodiscard]] QString timedOutText() const;

    // How long a whois run may take before it is stopped (tests shorten it).
    void setWhoisTimeLimit(std::chrono::milliseconds limit) { m_timeLimit = limit; }

private:
    RDAPService::AddressPolicy m_policy;
    std::chrono::milliseconds m_timeLimit;
};
