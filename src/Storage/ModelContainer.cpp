#include "Storage/ModelContainer.h"

#include "Platform/StorageLocations.h"

#include <QThread>

namespace {

const QString kItem = QStringLiteral("Item");
const QString kWhoisEntry = QStringLiteral("WhoisEntry");
const QString kSpeedTestResult = QStringLiteral("SpeedTestResult");

// Column positions, in schema order.
enum WhoisColumn { WhoisQuery, WhoisResponse, WhoisCreated, WhoisRefreshed, WhoisAccessed,
                   WhoisIsBookmarked };
enum SpeedTestColumn { SpeedCreated, SpeedLatency, SpeedDownload, SpeedUpload, SpeedServerName,
                       SpeedCountry };

std::vector<SQLiteValue> values(const WhoisEntry &entry)
{
    return {entry.query, entry.response, entry.created, entry.refreshed, entry.accessed,
            entry.isBookmarked};
}

WhoisEntry whoisEntry(const SQLiteRow &row)
{
    WhoisEntry entry;
    entry.id = row.id;
    entry.query = row.values[WhoisQuery].toText();
    entry.response = row.values[WhoisResponse].toText();
    entry.created = row.values[WhoisCreated].toDateTime();
    entry.refreshed = row.values[WhoisRefreshed].toDateTime();
    entry.accessed = row.values[WhoisAccessed].toDateTime();
    entry.isBookmarked = row.values[WhoisIsBookmarked].toBool();
    return entry;
}

std::vector<SQLiteValue> values(const SpeedTestResult &result)
{
    return {result.created, result.latency, result.downloadSpeed, result.uploadSpeed,
            result.serverName, result.country};
}

SpeedTestResult speedTestResult(const SQLiteRow &row)
{
    SpeedTestResult result;
    result.id = row.id;
    result.created = row.values[SpeedCreated].toDateTime();
    result.latency = row.values[SpeedLatency].toReal();
    result.downloadSpeed = row.values[SpeedDownload].toReal();
    result.uploadSpeed = row.values[SpeedUpload].toReal();
    result.serverName = row.values[SpeedServerName].toText();
    result.country = row.values[SpeedCountry].toText();
    return result;
}

template<typename Record, typename Convert>
SQLiteResult<std::vector<Record>> records(SQLiteResult<std::vector<SQLiteRow>> rows, Convert convert)
{
    if (!rows)
        return rows.error();
    std::vector<Record> out;
    out.reserve(rows->size());
    for (const SQLiteRow &row : *rows)
        out.push_back(convert(row));
    return out;
}

} // namespace

SQLiteSchema ModelContainer::schema()
{
    using Type = SQLiteColumnType;
    return SQLiteSchema{
        QString::fromLatin1(kSchemaVersion),
        {
            {kItem, {{QStringLiteral("timestamp"), Type::DateTime}}},
            {kWhoisEntry,
             {{QStringLiteral("query"), Type::Text},
              {QStringLiteral("response"), Type::Text},
              {QStringLiteral("created"), Type::DateTime},
              {QStringLiteral("refreshed"), Type::DateTime},
              {QStringLiteral("accessed"), Type::DateTime},
              {QStringLiteral("isBookmarked"), Type::Boolean, false, SQLiteValue(false)}}},
            {kSpeedTestResult,
             {{QStringLiteral("created"), Type::DateTime},
              {QStringLiteral("latency"), Type::Real},
              {QStringLiteral("downloadSpeed"), Type::Real},
              {QStringLiteral("uploadSpeed"), Type::Real},
              {QStringLiteral("serverName"), Type::Text},
              {QStringLiteral("country"), Type::Text}}},
        },
    };
}

SQLiteResult<std::unique_ptr<ModelContainer>> ModelContainer::open(const QString &storageFolder,
                                                                   QObject *parent)
{
    auto opened = SQLiteDatabase::open(storageFolder + u'/' + QLatin1String(kStoreFileName),
                                       schema());
    if (!opened)
        return opened.error();
    std::unique_ptr<ModelContainer> container(
        new ModelContainer(std::move(opened->database), parent));
    if (const auto &recovery = opened->recovery) {
        container->m_movedAsidePath = recovery->movedAsidePath;
        container->m_recoveryNotice =
            QStringLiteral("%1 It was moved to “%2” and a new, empty store was started.")
                .arg(recovery->reason.description(), recovery->movedAsidePath);
    }
    return container;
}

SQLiteResult<std::unique_ptr<ModelContainer>> ModelContainer::openDefault(QObject *parent)
{
    return open(defaultStorageFolder(), parent);
}

QString ModelContainer::defaultStorageFolder()
{
    return StorageLocations::applicationSupportDirectory() + u'/'
           + StorageLocations::bundleIdentifier();
}

ModelContainer::ModelContainer(std::unique_ptr<SQLiteDatabase> database, QObject *parent)
    : QObject(parent),
      m_database(std::move(database)),
      m_whoisTable(m_database->table(kWhoisEntry)),
      m_speedTestTable(m_database->table(kSpeedTestResult))
{
}

ModelContainer::~ModelContainer() = default;

void ModelContainer::checkThread() const
{
    Q_ASSERT_X(QThread::currentThread() == thread(), "ModelContainer",
               "the object store is used on the main thread only");
}

QString ModelContainer::storeFilePath() const
{
    return m_database->filePath();
}

SQLiteResult<QString> ModelContainer::storedSchemaVersion() const
{
    checkThread();
    return m_database->storedSchemaVersion();
}

SQLiteResult<std::vector<WhoisEntry>> ModelContainer::fetchWhoisEntries() const
{
    checkThread();
    SQLiteFetch request;
    request.orderByColumn = WhoisAccessed;
    request.descending = true;
    return records<WhoisEntry>(m_database->fetch(*m_whoisTable, request), whoisEntry);
}

SQLiteResult<std::vector<WhoisEntry>> ModelContainer::fetchWhoisEntries(const QString &query) const
{
    checkThread();
    SQLiteFetch request;
    request.whereColumn = WhoisQuery;
    request.whereValue = query;
    return records<WhoisEntry>(m_database->fetch(*m_whoisTable, request), whoisEntry);
}

SQLiteResult<void> ModelContainer::insert(WhoisEntry &entry)
{
    checkThread();
    auto id = m_database->insert(*m_whoisTable, values(entry));
    if (!id)
        return id.error();
    entry.id = *id;
    Q_EMIT whoisEntriesChanged();
    return {};
}

SQLiteResult<bool> ModelContainer::update(const WhoisEntry &entry)
{
    checkThread();
    auto changed = m_database->update(*m_whoisTable, entry.id, values(entry));
    if (changed && *changed)
        Q_EMIT whoisEntriesChanged();
    return changed;
}

SQLiteResult<bool> ModelContainer::remove(const WhoisEntry &entry)
{
    checkThread();
    auto removed = m_database->remove(*m_whoisTable, entry.id);
    if (removed && *removed)
        Q_EMIT whoisEntriesChanged();
    return removed;
}

SQLiteResult<std::vector<SpeedTestResult>> ModelContainer::fetchSpeedTestResults() const
{
    checkThread();
    SQLiteFetch request;
    request.orderByColumn = SpeedCreated;
    request.descending = true;
    return records<SpeedTestResult>(m_database->fetch(*m_speedTestTable, request), speedTestResult);
}

SQLiteResult<void> ModelContainer::insert(SpeedTestResult &result)
{
    checkThread();
    auto id = m_database->insert(*m_speedTestTable, values(result));
    if (!id)
        return id.error();
    result.id = *id;
    Q_EMIT speedTestResultsChanged();
    return {};
}

SQLiteResult<bool> ModelContainer::remove(const SpeedTestResult &result)
{
    checkThread();
    auto removed = m_database->remove(*m_speedTestTable, result.id);
    if (removed && *removed)
        Q_EMIT speedTestResultsChanged();
    return removed;
}

SQLiteResult<void> ModelContainer::remove(const std::vector<SpeedTestResult> &results)
{
    checkThread();
    auto transaction = m_database->transaction();
    if (!transaction)
        return transaction.error();
    bool any = false;
    for (const SpeedTestResult &result : results) {
        auto removed = m_database->remove(*m_speedTestTable, result.id);
        if (!removed)
            return removed.error();
        any = any || *removed;
    }
    if (auto committed = transaction->commit(); !committed)
        return committed;
    if (any)
        Q_EMIT speedTestResultsChanged();
    return {};
}
