#pragma once

#include "Modules/Network/Whois/WhoisBulkDomainChecker.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

// The persisted state of one window's bulk check ("whoisBulkResults.<windowID>.json").
struct WhoisBulkCheckSnapshot
{
    QList<WhoisBulkDomainResult> results;
    std::optional<QString> statusMessage;

    // Compact JSON; a message or details that are absent are left out.
    [[nodiscard]] QByteArray toJSON() const;
    // Strict: a missing member, a wrong type or an unknown status refuses the whole file.
    [[nodiscard]] static std::optional<WhoisBulkCheckSnapshot> fromJSON(const QByteArray &json);
    friend bool operator==(const WhoisBulkCheckSnapshot &, const WhoisBulkCheckSnapshot &) = default;
};

// The state behind the Bulk Check panel of one window: the pasted list turned into at most 100
// rows, checked three at a time with a status line, stoppable, and kept in a snapshot file.
// Owned by the tool view; main thread.
//
// Stopping ends the run's work: requests are aborted and running whois programs ended, and a
// stopped run never touches the rows again.
class WhoisBulkCheckModel final : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMaxDomains = 100;
    static constexpr int kConcurrentChecks = 3;

    explicit WhoisBulkCheckModel(
        RDAPService::AddressPolicy policy = RDAPService::AddressPolicy::httpsOnly,
        QObject *parent = nullptr);
    ~WhoisBulkCheckModel() override;

    [[nodiscard]] const QList<WhoisBulkDomainResult> &results() const { return m_results; }
    [[nodiscard]] bool isChecking() const { return m_isChecking; }
    [[nodiscard]] const std::optional<QString> &statusMessage() const { return m_statusMessage; }
    // Rows neither pending nor checking.
    [[nodiscard]] int finishedCount() const;
    // "F of T checked" for the header; empty without rows.
    [[nodiscard]] QString counterText() const;

    void start(const QString &input);
    void stop();
    void restore(const WhoisBulkCheckSnapshot &snapshot);
    [[nodiscard]] WhoisBulkCheckSnapshot snapshot() const;

    // Writes the snapshot atomically to PATH; a failure is ignored.
    void saveSnapshot(const QString &path) const;
    // Restores PATH's snapshot when it reads and decodes; anything else is ignored.
    void restoreSnapshot(const QString &path);

    void setWhoisTimeLimit(std::chrono::milliseconds limit) { m_checker.setWhoisTimeLimit(limit); }

    [[nodiscard]] QString progressMessage(bool wasLimited) const;
    [[nodiscard]] QString completionMessage(bool wasLimited) const;

Q_SIGNALS:
    // Rows or message changed.
    void changed();
    void isCheckingChanged(bool isChecking);

private:
    void startNext();
    void markChecking(const QString &domain);
    void update(const WhoisBulkDomainResult &result);
    void cancelRun();
    void setChecking(bool checking);

    WhoisBulkDomainChecker m_checker;
    QList<WhoisBulkDomainResult> m_results;
    bool m_isChecking = false;
    std::optional<QString> m_statusMessage;
    // The running check's context: deleting it ends its requests and programs.
    QPointer<QObject> m_run;
    WhoisRDAPDirectory m_directory;
    QStringList m_domains;
    qsizetype m_next = 0;
    int m_inFlight = 0;
    bool m_wasLimited = false;
};
