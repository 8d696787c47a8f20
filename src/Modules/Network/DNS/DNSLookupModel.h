#pragma once

#include "Modules/Network/DNS/DNSRecord.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

using DNSQueryResult = ServiceResult<QList<DNSRecord>, DNSResolverError>;

// A running query; cancel() ends it promptly with cancelled (no effect once it has ended).
class DNSQueryHandle
{
public:
    virtual ~DNSQueryHandle() = default;
    virtual void cancel() = 0;
};

// Something that answers the records of one type for one normalised name.
class DNSResolving
{
public:
    // Runs exactly once, on any thread.
    using Completion = std::function<void(DNSQueryResult)>;

    virtual ~DNSResolving() = default;
    // Returns at once; may be called from any thread, any number of times at once.
    virtual std::shared_ptr<DNSQueryHandle> query(const QString &name, DNSRecordType type,
                                                  Completion completion) = 0;
};

// The state the lookup view saves per window and restores.
struct DNSLookupSnapshot
{
    QList<DNSRecord> records;
    std::optional<QString> errorMessage;
    std::optional<qint64> elapsedMilliseconds;

    // {"records": [...], "errorMessage"?, "elapsedMilliseconds"?}: absent values are left out.
    [[nodiscard]] QJsonObject toJson() const;
    // Nothing when "records" is missing or a record is invalid; null counts as absent.
    [[nodiscard]] static std::optional<DNSLookupSnapshot> fromJson(const QJsonObject &object);

    friend bool operator==(const DNSLookupSnapshot &, const DNSLookupSnapshot &) = default;
};

struct DNSLookupJob;

// The state behind the lookup half of the DNS tool in one window: normalises the input, asks the
// resolver for every type of the choice at once, merges the answers into one de-duplicated,
// ordered list and publishes it with a loading flag, a message and the time taken. Owned by the
// lookup view; main thread. Results of a superseded or cancelled lookup are dropped.
class DNSLookupModel final : public QObject
{
    Q_OBJECT
public:
    explicit DNSLookupModel(std::shared_ptr<DNSResolving> resolver, QObject *parent = nullptr);
    ~DNSLookupModel() override;

    [[nodiscard]] const QList<DNSRecord> &records() const { return m_records; }
    [[nodiscard]] bool isLoading() const { return m_isLoading; }
    [[nodiscard]] const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    [[nodiscard]] const std::optional<qint64> &elapsedMilliseconds() const { return m_elapsed; }
    [[nodiscard]] DNSLookupSnapshot snapshot() const;

    // Starts a lookup of INPUT as typed, replacing any running one; returns at once.
    void lookup(const QString &input, DNSQueryScope scope);
    void cancel();
    void restore(const DNSLookupSnapshot &snapshot);

    // The merge of one lookup's outcomes (in completion order): records de-duplicated by
    // identity and sorted by the position of their type in TYPES, then name, then value; the
    // significant error when nothing came back. Runs on any thread.
    [[nodiscard]] static DNSQueryResult mergeOutcomes(const QList<DNSQueryResult> &outcomes,
                                                      const QList<DNSRecordType> &types,
                                                      bool cancelled);

Q_SIGNALS:
    void recordsChanged();
    void isLoadingChanged();
    void errorMessageChanged();
    void elapsedMillisecondsChanged();
    // Once per change of the three saved fields, after all of them are set.
    void snapshotChanged(const DNSLookupSnapshot &snapshot);

private:
    void setState(const QList<DNSRecord> &records, const std::optional<QString> &message,
                  const std::optional<qint64> &elapsed, bool loading);
    void stopJob();
    void finishJob(quint64 generation, const DNSQueryResult &result);

    std::shared_ptr<DNSResolving> m_resolver;
    QList<DNSRecord> m_records;
    bool m_isLoading = false;
    std::optional<QString> m_errorMessage;
    std::optional<qint64> m_elapsed;
    std::shared_ptr<DNSLookupJob> m_job;
    quint64 m_generation = 0;
    QElapsedTimer m_clock;
};

Q_DECLARE_METATYPE(DNSLookupSnapshot)
