#include "Modules/Network/DNS/DNSPropagationModel.h"

#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace {

const QLatin1String kPayload("_0");

const std::array<std::pair<DNSPropagationStatus::Kind, QLatin1String>, 4> kCaseNames { {
    { DNSPropagationStatus::pending, QLatin1String("pending") },
    { DNSPropagationStatus::success, QLatin1String("success") },
    { DNSPropagationStatus::failure, QLatin1String("failure") },
    { DNSPropagationStatus::cancelled, QLatin1String("cancelled") },
} };

} // namespace

DNSPropagationStatus DNSPropagationStatus::makeSuccess(QList<DNSRecord> records)
{
    return { success, std::move(records), {} };
}

DNSPropagationStatus DNSPropagationStatus::makeFailure(QString message)
{
    return { failure, {}, std::move(message) };
}

bool operator==(const DNSPropagationStatus &a, const DNSPropagationStatus &b)
{
    if (a.kind != b.kind)
        return false;
    if (a.kind == DNSPropagationStatus::success)
        return a.records == b.records;
    if (a.kind == DNSPropagationStatus::failure)
        return a.message == b.message;
    return true;
}

QJsonObject DNSPropagationStatus::toJson() const
{
    QJsonObject payload;
    if (kind == success) {
        QJsonArray list;
        for (const DNSRecord &r : records)
            list.append(r.toJson());
        payload.insert(kPayload, list);
    } else if (kind == failure) {
        payload.insert(kPayload, message);
    }
    QJsonObject o;
    for (const auto &[k, name] : kCaseNames)
        if (k == kind)
            o.insert(name, payload);
    return o;
}

std::optional<DNSPropagationStatus> DNSPropagationStatus::fromJson(const QJsonValue &value,
                                                                   QString *error)
{
    auto fail = [&](const QString &text) -> std::optional<DNSPropagationStatus> {
        if (error)
            *error = text;
        return std::nullopt;
    };
    if (!value.isObject())
        return fail(QStringLiteral("A status is not an object."));
    const QJsonObject o = value.toObject();
    int found = 0;
    Kind kind = pending;
    for (const auto &[k, name] : kCaseNames)
        if (o.contains(name)) {
            ++found;
            kind = k;
        }
    if (found != 1)
        return fail(QStringLiteral("Invalid number of keys found, expected one."));
    QString name;
    for (const auto &[k, n] : kCaseNames)
        if (k == kind)
            name = n;
    const QJsonValue inner = o.value(name);
    if (!inner.isObject())
        return fail(QStringLiteral("A status case is not an object."));
    const QJsonObject payload = inner.toObject();
    if (kind == success) {
        const QJsonValue list = payload.value(kPayload);
        if (!list.isArray())
            return fail(QStringLiteral("A success status has no record list."));
        QList<DNSRecord> records;
        for (const QJsonValue &r : list.toArray()) {
            auto record = r.isObject() ? DNSRecord::fromJson(r.toObject()) : std::nullopt;
            if (!record)
                return fail(QStringLiteral("A record of a success status is not valid."));
            records.append(*record);
        }
        return makeSuccess(std::move(records));
    }
    if (kind == failure) {
        const QJsonValue message = payload.value(kPayload);
        if (!message.isString())
            return fail(QStringLiteral("A failure status has no message."));
        return makeFailure(message.toString());
    }
    return make(kind);
}

QJsonObject DNSPropagationResult::toJson() const
{
    QJsonObject o;
    o.insert(QLatin1String("endpoint"), endpoint.toJson());
    o.insert(QLatin1String("status"), status.toJson());
    if (elapsedMilliseconds)
        o.insert(QLatin1String("elapsedMilliseconds"), double(*elapsedMilliseconds));
    return o;
}

std::optional<DNSPropagationResult> DNSPropagationResult::fromJson(const QJsonValue &value,
                                                                   QString *error)
{
    if (!value.isObject()) {
        if (error)
            *error = QStringLiteral("A row is not an object.");
        return std::nullopt;
    }
    const QJsonObject o = value.toObject();
    auto endpoint = DNSResolverEndpoint::fromJson(o.value(QLatin1String("endpoint")), error);
    if (!endpoint)
        return std::nullopt;
    auto status = DNSPropagationStatus::fromJson(o.value(QLatin1String("status")), error);
    if (!status)
        return std::nullopt;
    DNSPropagationResult row { std::move(*endpoint), std::move(*status), std::nullopt };
    const QJsonValue elapsed = o.value(QLatin1String("elapsedMilliseconds"));
    if (!elapsed.isUndefined() && !elapsed.isNull()) {
        const double d = elapsed.toDouble(-1);
        if (!elapsed.isDouble() || d != std::floor(d) || std::abs(d) > 9.0e15) {
            if (error)
                *error = QStringLiteral("A row's elapsed time is not a whole number.");
            return std::nullopt;
        }
        row.elapsedMilliseconds = qint64(d);
    }
    return row;
}

QByteArray DNSPropagationSnapshot::encode() const
{
    QJsonArray rows;
    for (const DNSPropagationResult &r : results)
        rows.append(r.toJson());
    QJsonObject o;
    o.insert(QLatin1String("results"), rows);
    if (errorMessage)
        o.insert(QLatin1String("errorMessage"), *errorMessage);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

std::optional<DNSPropagationSnapshot> DNSPropagationSnapshot::decode(const QByteArray &data,
                                                                     QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        if (error)
            *error = QStringLiteral("The propagation results are not a JSON object.");
        return std::nullopt;
    }
    const QJsonObject o = doc.object();
    const QJsonValue rows = o.value(QLatin1String("results"));
    if (!rows.isArray()) {
        if (error)
            *error = QStringLiteral("The propagation results have no \u201Cresults\u201D list.");
        return std::nullopt;
    }
    DNSPropagationSnapshot snapshot;
    for (const QJsonValue &r : rows.toArray()) {
        auto row = DNSPropagationResult::fromJson(r, error);
        if (!row)
            return std::nullopt;
        snapshot.results.append(std::move(*row));
    }
    const QJsonValue message = o.value(QLatin1String("errorMessage"));
    if (message.isString())
        snapshot.errorMessage = message.toString();
    else if (!message.isUndefined() && !message.isNull()) {
        if (error)
            *error = QStringLiteral("The propagation message is not text.");
        return std::nullopt;
    }
    return snapshot;
}

// ---- model

struct DNSPropagationModel::CheckTask
{
    QString name;
    DNSRecordType type = DNSRecordType::a;
    QList<DNSResolverEndpoint> endpoints;
    int nextIndex = 0;
    QHash<QString, std::shared_ptr<DNSQueryHandle>> running;
    bool cancelled = false;
};

DNSPropagationModel::DNSPropagationModel(std::shared_ptr<DNSPropagationResolving> resolver,
                                         std::optional<QList<DNSResolverEndpoint>> endpoints,
                                         DNSResolverCatalogStore *catalogStore, QObject *parent)
    : QObject(parent), m_resolver(std::move(resolver)), m_providedEndpoints(std::move(endpoints)),
      m_catalogStore(catalogStore)
{
    m_lastSnapshot = snapshot();
}

DNSPropagationModel::~DNSPropagationModel()
{
    cancelTask();
}

std::optional<DNSPropagationSnapshot> DNSPropagationModel::snapshot() const
{
    if (m_isLoading)
        return std::nullopt;
    for (const DNSPropagationResult &r : m_results)
        if (r.status.kind == DNSPropagationStatus::pending)
            return std::nullopt;
    return DNSPropagationSnapshot { m_results, m_errorMessage };
}

void DNSPropagationModel::updateSnapshot()
{
    auto now = snapshot();
    if (now == m_lastSnapshot)
        return;
    m_lastSnapshot = now;
    Q_EMIT snapshotChanged(now);
}

void DNSPropagationModel::setLoading(bool loading)
{
    if (loading == m_isLoading)
        return;
    m_isLoading = loading;
    Q_EMIT isLoadingChanged(loading);
}

void DNSPropagationModel::setErrorMessage(const std::optional<QString> &message)
{
    if (message == m_errorMessage)
        return;
    m_errorMessage = message;
    Q_EMIT errorMessageChanged();
}

void DNSPropagationModel::setResults(QList<DNSPropagationResult> results)
{
    if (results == m_results)
        return;
    m_results = std::move(results);
    Q_EMIT resultsReset();
}

void DNSPropagationModel::cancelTask()
{
    if (!m_task)
        return;
    auto task = std::move(m_task);
    m_task.reset();
    task->cancelled = true;
    const auto running = task->running;
    task->running.clear();
    for (const auto &handle : running)
        handle->cancel();
}

void DNSPropagationModel::check(const QString &hostname, DNSQueryScope scope)
{
    cancelTask();
    auto name = DNSInputNormalizer::normalize(hostname, scope);
    if (!name) {
        setResults({});
        setErrorMessage(name.error().description());
        setLoading(false);
        updateSnapshot();
        return;
    }
    const QList<DNSRecordType> types = scope.recordTypes();
    setErrorMessage(std::nullopt);
    setLoading(true);
    setResults({});
    updateSnapshot();

    auto task = std::make_shared<CheckTask>();
    task->name = name.value();
    task->type = types.isEmpty() ? DNSRecordType::a : types.first();
    m_task = task;
    if (m_providedEndpoints) {
        // Handed back on the next turn, as a catalogue load would be.
        QMetaObject::invokeMethod(this, [this, task] {
            catalogueLoaded(task, *m_providedEndpoints);
        }, Qt::QueuedConnection);
        return;
    }
    std::weak_ptr<CheckTask> weak = task;
    m_catalogStore->loadForCheck(
        this, [weak] { auto t = weak.lock(); return !t || t->cancelled; },
        [this, task](DNSResolverCatalogStore::Result result) {
            catalogueLoaded(task, std::move(result));
        });
}

void DNSPropagationModel::catalogueLoaded(const std::shared_ptr<CheckTask> &task,
                                          DNSResolverCatalogStore::Result result)
{
    if (task->cancelled || task != m_task)
        return;
    if (auto *failure = std::get_if<DNSResolverCatalogStore::Failure>(&result)) {
        setErrorMessage(failure->text);
        setLoading(false);
        m_task.reset();
        updateSnapshot();
        return;
    }
    task->endpoints = std::get<QList<DNSResolverEndpoint>>(std::move(result));
    if (task->endpoints.isEmpty()) {
        setErrorMessage(QStringLiteral("No DNS resolvers are available."));
        setLoading(false);
        m_task.reset();
        updateSnapshot();
        return;
    }
    QList<DNSPropagationResult> rows;
    rows.reserve(task->endpoints.size());
    for (const DNSResolverEndpoint &e : std::as_const(task->endpoints))
        rows.append(DNSPropagationResult { e, DNSPropagationStatus::make(DNSPropagationStatus::pending), std::nullopt });
    setResults(std::move(rows));
    const int first = std::min(int(task->endpoints.size()), window);
    for (int i = 0; i < first; ++i)
        startNextQuery(task);
}

void DNSPropagationModel::startNextQuery(const std::shared_ptr<CheckTask> &task)
{
    if (task->nextIndex >= task->endpoints.size())
        return;
    const DNSResolverEndpoint endpoint = task->endpoints[task->nextIndex++];
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    std::weak_ptr<CheckTask> weak = task;
    auto handle = m_resolver->query(
        task->name, task->type, endpoint,
        [this, weak, endpoint, clock](DNSPropagationResolving::Result result) {
            const qint64 elapsed = clock->nsecsElapsed() / 1000000;
            auto t = weak.lock();
            if (!t || t->cancelled)
                return;
            DNSPropagationResult row { endpoint,
                                       result ? DNSPropagationStatus::makeSuccess(result.value())
                                              : DNSPropagationStatus::makeFailure(result.error().description()),
                                       elapsed };
            queryFinished(t, row);
        });
    task->running.insert(endpoint.id, std::move(handle));
}

void DNSPropagationModel::queryFinished(const std::shared_ptr<CheckTask> &task,
                                        const DNSPropagationResult &row)
{
    task->running.remove(row.id());
    if (task->cancelled || task != m_task)
        return;
    for (int i = 0; i < m_results.size(); ++i)
        if (m_results[i].id() == row.id()) {
            if (!(m_results[i] == row)) {
                m_results[i] = row;
                Q_EMIT resultChanged(i);
            }
            break;
        }
    startNextQuery(task);
    if (task->running.isEmpty() && task->nextIndex >= task->endpoints.size()) {
        setLoading(false);
        m_task.reset();
        updateSnapshot();
    }
}

void DNSPropagationModel::stop()
{
    if (!m_isLoading)
        return;
    cancelTask();
    for (int i = 0; i < m_results.size(); ++i)
        if (m_results[i].status.kind == DNSPropagationStatus::pending) {
            m_results[i].status = DNSPropagationStatus::make(DNSPropagationStatus::cancelled);
            Q_EMIT resultChanged(i);
        }
    setLoading(false);
    updateSnapshot();
}

void DNSPropagationModel::cancel()
{
    cancelTask();
    setLoading(false);
    updateSnapshot();
}

void DNSPropagationModel::restore(const DNSPropagationSnapshot &snapshot)
{
    cancelTask();
    setResults(snapshot.results);
    setErrorMessage(snapshot.errorMessage);
    setLoading(false);
    updateSnapshot();
}
