#include "Modules/Network/DNS/DNSLookupModel.h"

#include <QCollator>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonValue>
#include <QPointer>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

// One lookup's queries and their outcomes, shared by the query callbacks.
struct DNSLookupJob
{
    std::mutex mutex;
    QList<std::shared_ptr<DNSQueryHandle>> handles;
    QList<DNSQueryResult> outcomes; // in completion order
    int pending = 0;
    bool cancelled = false;

    void cancelAll()
    {
        QList<std::shared_ptr<DNSQueryHandle>> running;
        {
            std::lock_guard lock(mutex);
            cancelled = true;
            running = handles;
        }
        for (const auto &handle : running)
            handle->cancel();
    }
};

QJsonObject DNSLookupSnapshot::toJson() const
{
    QJsonArray array;
    for (const DNSRecord &record : records)
        array.append(record.toJson());
    QJsonObject object {{QStringLiteral("records"), array}};
    if (errorMessage)
        object.insert(QStringLiteral("errorMessage"), *errorMessage);
    if (elapsedMilliseconds)
        object.insert(QStringLiteral("elapsedMilliseconds"), double(*elapsedMilliseconds));
    return object;
}

std::optional<DNSLookupSnapshot> DNSLookupSnapshot::fromJson(const QJsonObject &object)
{
    const QJsonValue records = object.value(QStringLiteral("records"));
    if (!records.isArray())
        return std::nullopt;
    DNSLookupSnapshot snapshot;
    for (const QJsonValue &value : records.toArray()) {
        if (!value.isObject())
            return std::nullopt;
        const std::optional<DNSRecord> record = DNSRecord::fromJson(value.toObject());
        if (!record)
            return std::nullopt;
        snapshot.records.append(*record);
    }
    const QJsonValue message = object.value(QStringLiteral("errorMessage"));
    if (message.isString())
        snapshot.errorMessage = message.toString();
    else if (!message.isUndefined() && !message.isNull())
        return std::nullopt;
    const QJsonValue elapsed = object.value(QStringLiteral("elapsedMilliseconds"));
    if (elapsed.isDouble()) {
        const double number = elapsed.toDouble();
        if (number != std::floor(number) || std::abs(number) > 9.0e15)
            return std::nullopt;
        snapshot.elapsedMilliseconds = qint64(number);
    } else if (!elapsed.isUndefined() && !elapsed.isNull()) {
        return std::nullopt;
    }
    return snapshot;
}

DNSLookupModel::DNSLookupModel(std::shared_ptr<DNSResolving> resolver, QObject *parent)
    : QObject(parent), m_resolver(std::move(resolver))
{
}

DNSLookupModel::~DNSLookupModel()
{
    stopJob();
}

DNSLookupSnapshot DNSLookupModel::snapshot() const
{
    return DNSLookupSnapshot {m_records, m_errorMessage, m_elapsed};
}

void DNSLookupModel::setState(const QList<DNSRecord> &records,
                              const std::optional<QString> &message,
                              const std::optional<qint64> &elapsed, bool loading)
{
    const DNSLookupSnapshot before = snapshot();
    if (records != m_records) {
        m_records = records;
        Q_EMIT recordsChanged();
    }
    if (message != m_errorMessage) {
        m_errorMessage = message;
        Q_EMIT errorMessageChanged();
    }
    if (elapsed != m_elapsed) {
        m_elapsed = elapsed;
        Q_EMIT elapsedMillisecondsChanged();
    }
    if (loading != m_isLoading) {
        m_isLoading = loading;
        Q_EMIT isLoadingChanged();
    }
    const DNSLookupSnapshot after = snapshot();
    if (after != before)
        Q_EMIT snapshotChanged(after);
}

void DNSLookupModel::stopJob()
{
    ++m_generation;
    if (m_job) {
        m_job->cancelAll();
        m_job.reset();
    }
}

void DNSLookupModel::lookup(const QString &input, DNSQueryScope scope)
{
    stopJob();
    const auto name = DNSInputNormalizer::normalize(input, scope);
    if (!name) {
        setState({}, name.error().description(), std::nullopt, false);
        return;
    }
    setState({}, std::nullopt, std::nullopt, true);

    const QList<DNSRecordType> types = scope.recordTypes();
    auto job = std::make_shared<DNSLookupJob>();
    job->pending = int(types.size());
    m_job = job;
    const quint64 generation = m_generation;
    m_clock.start();

    // The callbacks hold the model only weakly and hand the merged result to the main thread.
    const QPointer<DNSLookupModel> model(this);
    for (DNSRecordType type : types) {
        auto completion = [job, model, generation, types](DNSQueryResult result) {
            QList<DNSQueryResult> outcomes;
            bool cancelled = false;
            {
                std::lock_guard lock(job->mutex);
                job->outcomes.append(std::move(result));
                if (--job->pending > 0)
                    return;
                outcomes = job->outcomes;
                cancelled = job->cancelled;
            }
            if (cancelled)
                return;
            DNSQueryResult merged = mergeOutcomes(outcomes, types, cancelled);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [model, generation, merged = std::move(merged)] {
                    if (model)
                        model->finishJob(generation, merged);
                },
                Qt::QueuedConnection);
        };
        std::shared_ptr<DNSQueryHandle> handle = m_resolver->query(name.value(), type, completion);
        std::lock_guard lock(job->mutex);
        job->handles.append(std::move(handle));
    }
}

void DNSLookupModel::finishJob(quint64 generation, const DNSQueryResult &result)
{
    if (generation != m_generation)
        return; // superseded or cancelled
    m_job.reset();
    const qint64 elapsed = m_clock.elapsed();
    if (result)
        setState(result.value(),
                 result.value().isEmpty() ? std::optional<QString>(QStringLiteral("No records found."))
                                          : std::nullopt,
                 elapsed, false);
    else
        setState({}, result.error().description(), elapsed, false);
}

void DNSLookupModel::cancel()
{
    stopJob();
    setState(m_records, m_errorMessage, m_elapsed, false);
}

void DNSLookupModel::restore(const DNSLookupSnapshot &snapshot)
{
    stopJob();
    setState(snapshot.records, snapshot.errorMessage, snapshot.elapsedMilliseconds, false);
}

DNSQueryResult DNSLookupModel::mergeOutcomes(const QList<DNSQueryResult> &outcomes,
                                             const QList<DNSRecordType> &types, bool cancelled)
{
    if (cancelled)
        return DNSResolverError::cancelled();
    QList<DNSRecord> collected;
    QList<DNSResolverError> errors;
    for (const DNSQueryResult &outcome : outcomes) {
        if (outcome)
            collected += outcome.value();
        else
            errors.append(outcome.error());
    }

    QList<DNSRecord> unique;
    QSet<QString> seen;
    for (const DNSRecord &record : collected) {
        if (!seen.contains(record.id())) {
            seen.insert(record.id());
            unique.append(record);
        }
    }

    const auto position = [&types](DNSRecordType type) {
        const qsizetype index = types.indexOf(type);
        return index < 0 ? std::numeric_limits<qsizetype>::max() : index;
    };
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(unique.begin(), unique.end(), [&](const DNSRecord &l, const DNSRecord &r) {
        const qsizetype lp = position(l.type), rp = position(r.type);
        if (lp != rp)
            return lp < rp;
        // Names that differ only in case tie on the name; their values then decide, which keeps
        // the order a strict one.
        if (l.name != r.name) {
            if (const int byName = collator.compare(l.name, r.name); byName != 0)
                return byName < 0;
        }
        return collator.compare(l.value, r.value) < 0;
    });

    if (!unique.isEmpty())
        return unique;
    for (const DNSResolverError &error : errors) {
        if (error.kind() == DNSResolverError::Kind::noSuchName)
            return error;
    }
    for (const DNSResolverError &error : errors) {
        if (error.kind() != DNSResolverError::Kind::cancelled)
            return error;
    }
    return QList<DNSRecord>();
}
