#include "Storage/ModelContainer.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>
#include <sqlite3.h>

using testing_support::readFile;
using testing_support::TemporaryXdgFolders;
using testing_support::writeFile;

namespace {

QDateTime at(qint64 msecs)
{
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

WhoisEntry entry(const QString &query, qint64 accessedMs, const QString &response = QStringLiteral("r"))
{
    WhoisEntry e;
    e.query = query;
    e.response = response;
    e.created = at(1'700'000'000'001);
    e.refreshed = at(accessedMs);
    e.accessed = at(accessedMs);
    return e;
}

SpeedTestResult result(qint64 createdMs, const QString &server = QStringLiteral("Frankfurt"))
{
    SpeedTestResult r;
    r.created = at(createdMs);
    r.latency = 0.0125;
    r.downloadSpeed = 943.123456789;
    r.uploadSpeed = 41.7;
    r.serverName = server;
    r.country = QStringLiteral("Deutschland");
    return r;
}

QStringList queries(const std::vector<WhoisEntry> &entries)
{
    QStringList out;
    for (const WhoisEntry &e : entries)
        out.append(e.query);
    return out;
}

std::unique_ptr<ModelContainer> openIn(const QString &folder)
{
    auto opened = ModelContainer::open(folder);
    EXPECT_TRUE(opened.ok()) << (opened ? "" : qPrintable(opened.error().description()));
    return opened ? std::move(opened).value() : nullptr;
}

// The columns of TABLE as SQLite reports them: "name type notnull default".
QStringList columnsOf(const QString &file, const char *table)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT name, type, \"notnull\", ifnull(dflt_value, '-') "
                           "FROM pragma_table_info(?1)", -1, &statement, nullptr);
    sqlite3_bind_text(statement, 1, table, -1, SQLITE_STATIC);
    QStringList out;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        QStringList parts;
        for (int i = 0; i < 4; ++i)
            parts.append(QString::fromUtf8(
                reinterpret_cast<const char *>(sqlite3_column_text(statement, i))));
        out.append(parts.join(u' '));
    }
    sqlite3_finalize(statement);
    sqlite3_close_v2(db);
    return out;
}

} // namespace

TEST(ModelContainer, FirstLaunchCreatesTheStorageFolderAndStoreWithTheThreeTypes)
{
    TemporaryXdgFolders xdg;
    const QString folder = xdg.dataHome() + QStringLiteral("/com.morvatel.brindlex");
    ASSERT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(ModelContainer::defaultStorageFolder(), folder);
    {
        auto opened = ModelContainer::openDefault();
        ASSERT_TRUE(opened.ok()) << qPrintable(opened.error().description());
        ModelContainer &store = **opened;
        EXPECT_EQ(store.storeFilePath(), folder + QStringLiteral("/default.store"));
        EXPECT_FALSE(store.recoveryNotice().has_value());
        EXPECT_EQ(*store.storedSchemaVersion(), QStringLiteral("1.0.0"));
        EXPECT_TRUE(store.fetchWhoisEntries()->empty());
        EXPECT_TRUE(store.fetchSpeedTestResults()->empty());
    }
    const QString file = folder + QStringLiteral("/default.store");
    ASSERT_TRUE(QFileInfo(file).isFile());
    EXPECT_EQ(columnsOf(file, "Item"),
              (QStringList{QStringLiteral("id INTEGER 0 -"), QStringLiteral("timestamp INTEGER 1 -")}));
    EXPECT_EQ(columnsOf(file, "WhoisEntry"),
              (QStringList{QStringLiteral("id INTEGER 0 -"), QStringLiteral("query TEXT 1 -"),
                           QStringLiteral("response TEXT 1 -"), QStringLiteral("created INTEGER 1 -"),
                           QStringLiteral("refreshed INTEGER 1 -"),
                           QStringLiteral("accessed INTEGER 1 -"),
                           QStringLiteral("isBookmarked INTEGER 1 0")}));
    EXPECT_EQ(columnsOf(file, "SpeedTestResult"),
              (QStringList{QStringLiteral("id INTEGER 0 -"), QStringLiteral("created INTEGER 1 -"),
                           QStringLiteral("latency REAL 1 -"), QStringLiteral("downloadSpeed REAL 1 -"),
                           QStringLiteral("uploadSpeed REAL 1 -"), QStringLiteral("serverName TEXT 1 -"),
                           QStringLiteral("country TEXT 1 -")}));
}

TEST(ModelContainer, WhoisEntriesKeepEveryFieldAcrossReopening)
{
    TemporaryXdgFolders xdg;
    const QString folder = xdg.dataHome() + QStringLiteral("/store");
    const QString hostile = QStringLiteral("example.com'; DROP TABLE WhoisEntry; --\"");
    WhoisEntry stored = entry(hostile, 1'700'000'123'457,
                              QStringLiteral("{\n  \"ldhName\" : \"ÉXAMPLE.公司\"\n}"));
    stored.created = at(1'600'000'000'999);
    stored.refreshed = at(1'700'000'123'456);
    stored.isBookmarked = true;
    {
        auto store = openIn(folder);
        ASSERT_TRUE(store);
        ASSERT_TRUE(store->insert(stored).ok());
        EXPECT_TRUE(stored.isStored());
    }
    auto store = openIn(folder);
    ASSERT_TRUE(store);
    auto found = store->fetchWhoisEntries(hostile);
    ASSERT_TRUE(found.ok());
    ASSERT_EQ(found->size(), 1u);
    const WhoisEntry &back = found->front();
    EXPECT_EQ(back.id, stored.id);
    EXPECT_EQ(back.query, hostile);
    EXPECT_EQ(back.response, stored.response);
    EXPECT_EQ(back.created, stored.created);
    EXPECT_EQ(back.created.toMSecsSinceEpoch() % 1000, 999);
    EXPECT_EQ(back.refreshed, stored.refreshed);
    EXPECT_EQ(back.accessed, stored.accessed);
    EXPECT_NE(back.refreshed, back.accessed) << "the two times are kept apart";
    EXPECT_TRUE(back.isBookmarked);
}

TEST(ModelContainer, WhoisQueriesAreComparedExactlyAndListedByLastAccess)
{
    TemporaryXdgFolders xdg;
    auto store = openIn(xdg.dataHome() + QStringLiteral("/store"));
    ASSERT_TRUE(store);
    // Accessed times out of insertion order; two share a time.
    std::vector<WhoisEntry> entries{entry(QStringLiteral("example.com"), 3000),
                                    entry(QStringLiteral("Example.com"), 1000),
                                    entry(QStringLiteral(" example.com "), 5000),
                                    entry(QStringLiteral("example.com."), 3000)};
    for (WhoisEntry &e : entries)
        ASSERT_TRUE(store->insert(e).ok());

    EXPECT_EQ(queries(*store->fetchWhoisEntries()),
              (QStringList{QStringLiteral(" example.com "), QStringLiteral("example.com."),
                           QStringLiteral("example.com"), QStringLiteral("Example.com")}));
    EXPECT_EQ(queries(*store->fetchWhoisEntries(QStringLiteral("example.com"))),
              QStringList{QStringLiteral("example.com")});
    EXPECT_TRUE(store->fetchWhoisEntries(QStringLiteral("EXAMPLE.COM"))->empty());
    EXPECT_TRUE(store->fetchWhoisEntries(QStringLiteral("' OR 1=1 --"))->empty());

    // The store does not make query texts unique; the first match is the oldest record.
    WhoisEntry twin = entry(QStringLiteral("example.com"), 100);
    ASSERT_TRUE(store->insert(twin).ok());
    auto both = store->fetchWhoisEntries(QStringLiteral("example.com"));
    ASSERT_EQ(both->size(), 2u);
    EXPECT_EQ(both->front().id, entries[0].id);
}

TEST(ModelContainer, UpdatingAWhoisEntryKeepsItsIdentityAndSignals)
{
    TemporaryXdgFolders xdg;
    auto store = openIn(xdg.dataHome() + QStringLiteral("/store"));
    ASSERT_TRUE(store);
    QSignalSpy changed(store.get(), &ModelContainer::whoisEntriesChanged);
    WhoisEntry e = entry(QStringLiteral("example.org"), 1000, QStringLiteral("whois text"));
    ASSERT_TRUE(store->insert(e).ok());
    EXPECT_EQ(changed.count(), 1);

    WhoisEntry refreshed = store->fetchWhoisEntries(QStringLiteral("example.org"))->front();
    refreshed.response = QStringLiteral("{\"objectClassName\":\"domain\"}");
    refreshed.refreshed = at(2000);
    refreshed.accessed = at(2001);
    EXPECT_TRUE(*store->update(refreshed));
    EXPECT_EQ(changed.count(), 2);

    auto all = store->fetchWhoisEntries();
    ASSERT_EQ(all->size(), 1u);
    EXPECT_EQ(all->front().id, e.id);
    EXPECT_EQ(all->front().response, refreshed.response);
    EXPECT_EQ(all->front().created, e.created);
    EXPECT_EQ(all->front().accessed, at(2001));

    WhoisEntry stranger = entry(QStringLiteral("nowhere"), 1);
    EXPECT_FALSE(*store->update(stranger)) << "an entry never inserted is not written";
    EXPECT_TRUE(*store->remove(refreshed));
    EXPECT_FALSE(*store->remove(refreshed));
    EXPECT_EQ(changed.count(), 3) << "only real changes signal";
    EXPECT_TRUE(store->fetchWhoisEntries()->empty());
}

TEST(ModelContainer, SpeedTestHistoryIsNewestFirstAndDeletesReachTheFile)
{
    TemporaryXdgFolders xdg;
    const QString folder = xdg.dataHome() + QStringLiteral("/store");
    std::vector<SpeedTestResult> inserted;
    {
        auto store = openIn(folder);
        ASSERT_TRUE(store);
        QSignalSpy changed(store.get(), &ModelContainer::speedTestResultsChanged);
        // Two identical runs are two records.
        for (qint64 created : {1000, 3000, 3000, 2000}) {
            SpeedTestResult r = result(created);
            ASSERT_TRUE(store->insert(r).ok());
            inserted.push_back(r);
        }
        EXPECT_EQ(changed.count(), 4);
    }
    auto store = openIn(folder);
    ASSERT_TRUE(store);
    auto history = store->fetchSpeedTestResults();
    ASSERT_EQ(history->size(), 4u);
    const std::vector<qint64> order{inserted[2].id, inserted[1].id, inserted[3].id, inserted[0].id};
    for (size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(history->at(i).id, order[i]) << i;
    const SpeedTestResult &newest = history->front();
    EXPECT_EQ(newest.latency, 0.0125) << "seconds, exactly as measured";
    EXPECT_EQ(newest.downloadSpeed, 943.123456789);
    EXPECT_EQ(newest.uploadSpeed, 41.7);
    EXPECT_EQ(newest.serverName, QStringLiteral("Frankfurt"));
    EXPECT_EQ(newest.country, QStringLiteral("Deutschland"));
    EXPECT_EQ(newest.created, at(3000));

    EXPECT_TRUE(*store->remove(history->at(1)));
    SpeedTestResult neverStored = result(5000);
    EXPECT_FALSE(*store->remove(neverStored));
    EXPECT_EQ(store->fetchSpeedTestResults()->size(), 3u);

    ASSERT_TRUE(store->remove(*store->fetchSpeedTestResults()).ok());
    EXPECT_TRUE(store->fetchSpeedTestResults()->empty());
    store.reset();
    store = openIn(folder);
    EXPECT_TRUE(store->fetchSpeedTestResults()->empty()) << "deleting all survives a restart";
}

TEST(ModelContainer, AnUnreadableStoreIsMovedAsideOnceAndTheUserIsTold)
{
    TemporaryXdgFolders xdg;
    const QString folder = xdg.dataHome() + QStringLiteral("/store");
    const QString file = folder + QStringLiteral("/default.store");
    const QByteArray garbage("\x7f" "ELF this is not a store \x00\x01\x02", 30);
    ASSERT_TRUE(writeFile(file, garbage));
    {
        auto store = openIn(folder);
        ASSERT_TRUE(store);
        ASSERT_TRUE(store->recoveryNotice().has_value());
        const QString notice = *store->recoveryNotice();
        EXPECT_TRUE(notice.contains(file)) << qPrintable(notice);
        EXPECT_TRUE(notice.contains(store->movedAsidePath())) << qPrintable(notice);
        EXPECT_TRUE(store->movedAsidePath().startsWith(file + QStringLiteral(".corrupt-")));
        EXPECT_EQ(readFile(store->movedAsidePath()), garbage);
        SpeedTestResult r = result(1000);
        ASSERT_TRUE(store->insert(r).ok());
    }
    auto store = openIn(folder);
    ASSERT_TRUE(store);
    EXPECT_FALSE(store->recoveryNotice().has_value()) << "told once, not at every launch";
    EXPECT_EQ(store->fetchSpeedTestResults()->size(), 1u);
}

TEST(ModelContainer, AStorageFolderThatCannotBeMadeGivesAReadableError)
{
    TemporaryXdgFolders xdg;
    ASSERT_TRUE(writeFile(xdg.dataHome() + QStringLiteral("/blocker"), "a file"));
    auto opened = ModelContainer::open(xdg.dataHome() + QStringLiteral("/blocker/com.morvatel.brindlex"));
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error().kind(), SQLiteError::Kind::FolderUnusable);
    const QString message = QStringLiteral("Could not create ModelContainer: ") + opened.error().description();
    EXPECT_TRUE(message.contains(xdg.dataHome() + QStringLiteral("/blocker"))) << qPrintable(message);
    EXPECT_TRUE(message.contains(QStringLiteral("Not a directory"))) << qPrintable(message);
}
