#pragma once

#include "Modules/Network/DNS/DNSPropagationResolving.h"
#include "Modules/Network/DNS/DNSRecord.h"
#include "Modules/Network/DNS/DNSResolverEndpoint.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

// The state of one resolver's row in a propagation check.
struct DNSPropagationStatus
{
    enum Kind { pending, success, failure, cancelled };

    Kind kind = pending;
    QList<DNSRecord> records; // success
    QString message; // failure

    [[nodiscard]] static DNSPropagationStatus makeSuccess(QList<DNSRecord> records);
    [[nodiscard]] static DNSPropagationStatus makeFailure(QString message);
    [[nodiscard]] static DNSPropagationStatus make(Kind kind) { return { kind, {}, {} }; }

    // {"success": {"_0": [records]}}, {"failure": {"_0": text}}, {"pending": {}}, {"cancelled": {}}.
    [[nodiscard]] QJsonObject toJson() const;
    [[nodiscard]] static std::optional<DNSPropagationStatus> fromJson(const QJsonValue &value,
                                                                      QString *error = nullptr);

    friend bool operator==(const DNSPropagationStatus &a, const DNSPropagationStatus &b);
};

// One resolver's row: who was asked, what came back, and how long it took.
struct DNSPropagationResult
{
    DNSResolverEndpoint endpoint;
    DNSPropagationStatus status;
    std::optional<qint64> elapsedMilliseconds; // absent while pending and when cancelled

    [[nodiscard]] QString id() const { return endpoint.id; }
    [[nodiscard]] QJsonObject toJson() const;
    [[nodiscard]] static std::optional<DNSPropagationResult> fromJson(const QJsonValue &value,
                                                                      QString *error = nullptr);

    friend bool operator==(const DNSPropagationResult &, const DNSPropagationResult &) = default;
};

// What a window keeps of a settled check: its rows and the check's message. Also the JSON of
// the window's "dnsInspectorPropagationResults.<windowID>.json".
struct DNSPropagationSnapshot
{
    QList<DNSPropagationResult> results;
    std::optional<QString> errorMessage;

    [[nodiscard]] QByteArray encode() const;
    [[nodiscard]] static std::optional<DNSPropagationSnapshot> decode(const QByteArray &data,
                                                                      QString *error = nullptr);

    friend bool operator==(const DNSPropagationSnapshot &, const DNSPropagationSnapshot &) = default;
};

// The engine of the propagation screen: normalises the name, takes the resolver list from the
// catalogue (or a fixed list), shows one waiting row per resolver and asks them at most six at
// a time, each finished query starting the next, replacing each row in place as it answers.
// Owned by the propagation view; used on the main thread.
class DNSPropagationModel final : public QObject
{
    Q_OBJECT
public:
    static constexpr int window = 6;

    DNSPropagationModel(std::shared_ptr<DNSPropagationResolving> resolver,
                        std::optional<QList<DNSResolverEndpoint>> endpoints,
                        DNSResolverCatalogStore *catalogStore, QObject *parent = nullptr);
    ~DNSPropagationModel() override;

    [[nodiscard]] const QList<DNSPropagationResult> &results() const { return m_results; }
    [[nodiscard]] bool isLoading() const { return m_isLoading; }
    [[nodiscard]] const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    // The rows and message when nothing runs and no row waits; nothing otherwise.
    [[nodiscard]] std::optional<DNSPropagationSnapshot> snapshot() const;

    // Starts a check of the typed text (a running one is cancelled first).
    void check(const QString &hostname, DNSQueryScope scope);
    // Ends a running check; resolvers that have not answered become cancelled.
    void stop();
    // Ends a running check silently, leaving the rows as they are.
    void cancel();
    void restore(const DNSPropagationSnapshot &snapshot);

Q_SIGNALS:
    // The list was replaced (a new check, the rows appearing, a restore).
    void resultsReset();
    // One row changed in place.
    void resultChanged(int index);
    void isLoadingChanged(bool isLoading);
    void errorMessageChanged();
    // snapshot() took a new value (emitted only when it differs from the last one).
    void snapshotChanged(const std::optional<DNSPropagationSnapshot> &snapshot);

private:
    struct CheckTask;

    void setLoading(bool loading);
    void setErrorMessage(const std::optional<QString> &message);
    void setResults(QList<DNSPropagationResult> results);
    void cancelTask();
    void startNextQuery(const std::shared_ptr<CheckTask> &task);
    void queryFinished(const std::shared_ptr<CheckTask> &task, const DNSPropagationResult &row);
    void catalogueLoaded(const std::shared_ptr<CheckTask> &task, DNSResolverCatalogStore::Result result);
    void updateSnapshot();

    std::shared_ptr<DNSPropagationResolving> m_resolver;
    std::optional<QList<DNSResolverEndpoint>> m_providedEndpoints;
    DNSResolverCatalogStore *m_catalogStore;
    std::shared_ptr<CheckTask> m_task;

    QList<DNSPropagationResult> m_results;
    bool m_isLoading = false;
    std::optional<QString> m_errorMessage;
    std::optional<DNSPropagationSnapshot> m_lastSnapshot;
};
