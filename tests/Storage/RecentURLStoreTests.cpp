#include "Extensions/FileManagerStorage.h"
#include "Platform/AtomicFile.h"
#include "Platform/SerialQueue.h"
#include "Storage/RecentURLStore.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include <unistd.h>

using testing_support::readFile;
using testing_support::TemporaryXdgFolders;
using testing_support::writeFile;

namespace {

RecentURLItem item(const char *uuid, const QString &path, double time,
                   std::optional<QByteArray> bookmark = std::nullopt)
{
    return RecentURLItem{QUuid::fromString(QLatin1String(uuid)), QFileInfo(path).fileName(), path,
                         std::move(bookmark), time};
}

double nowSinceReferenceDate()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() / 1000.0
           - 978307200.0;
}

class RecentURLStoreTest : public ::testing::Test
{
protected:
    QString makeFile(const QString &name)
    {
        const QString path = xdg.root() + QStringLiteral("/files/") + name;
        EXPECT_TRUE(writeFile(path, "content"));
        return path;
    }
    void writeList(const QList<RecentURLItem> &items)
    {
        ASSERT_TRUE(writeFile(store.storageURL(), RecentURLStore::encode(items)));
    }

    TemporaryXdgFolders xdg;
    RecentURLStore store{QStringLiteral("jsonRecentFiles.json"), RecentURLStore::ResourceType::File, 10};
};

} // namespace

TEST(RecentURLFormat, IsACompactArrayWithFixedKeyOrderAndReferenceDateSeconds)
{
    const QList<RecentURLItem> items = {
        item("6f1c2d3e-4a5b-4c6d-8e9f-0a1b2c3d4e5f", QStringLiteral("/home/me/a \"b\".json"),
             726312345.25, QByteArray("/home/me/a \"b\".json")),
        item("00000000-0000-4000-8000-000000000001", QStringLiteral("/tmp/x.json"), 0),
    };
    EXPECT_EQ(RecentURLStore::encode(items),
              QByteArray("[{\"id\":\"6F1C2D3E-4A5B-4C6D-8E9F-0A1B2C3D4E5F\",\"name\":\"a \\\"b\\\".json\","
                         "\"path\":\"/home/me/a \\\"b\\\".json\",\"bookmarkData\":\"L2hvbWUvbWUvYSAiYiIuanNvbg==\","
                         "\"lastOpenedAt\":726312345.25},"
                         "{\"id\":\"00000000-0000-4000-8000-000000000001\",\"name\":\"x.json\","
                         "\"path\":\"/tmp/x.json\",\"lastOpenedAt\":0}]"));
    EXPECT_EQ(items.at(1).lastOpenedDate(),
              QDateTime(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc()));

    // Read back in any key order and either case of the identifier; a null bookmark is none.
    const auto decoded = RecentURLStore::decode(
        "[{\"lastOpenedAt\":12.5,\"path\":\"/p\",\"bookmarkData\":null,\"name\":\"p\","
        "\"id\":\"6f1c2d3e-4a5b-4c6d-8e9f-0a1b2c3d4e5f\"}]");
    ASSERT_TRUE(decoded.readable);
    ASSERT_EQ(decoded.items.size(), 1);
    EXPECT_EQ(decoded.items.first().id, QUuid::fromString(QStringLiteral("6F1C2D3E-4A5B-4C6D-8E9F-0A1B2C3D4E5F")));
    EXPECT_FALSE(decoded.items.first().bookmarkData);
    EXPECT_EQ(decoded.items.first().lastOpenedAt, 12.5);
    EXPECT_EQ(RecentURLStore::decode(RecentURLStore::encode(items)).items, items);

    // Text UTF-8 cannot spell (a lone surrogate) and control characters survive a round trip.
    const QList<RecentURLItem> odd = {item("00000000-0000-4000-8000-000000000002",
                                           QStringLiteral("/tmp/x") + QChar(0xD800) + QStringLiteral("\n\u0001"), 1)};
    EXPECT_EQ(RecentURLStore::decode(RecentURLStore::encode(odd)).items, odd);
}

TEST(RecentURLFormat, SkipsEveryUnreadableElementAlone)
{
    const QByteArray good = "{\"id\":\"00000000-0000-4000-8000-000000000001\",\"name\":\"a\","
                            "\"path\":\"/a\",\"lastOpenedAt\":1}";
    const char *bad[] = {
        "{\"id\":\"00000000-0000-4000-8000-000000000002\",\"name\":\"b\",\"lastOpenedAt\":1}",
        "{\"id\":\"not-a-uuid\",\"name\":\"b\",\"path\":\"/b\",\"lastOpenedAt\":1}",
        "{\"id\":\"00000000-0000-4000-8000-000000000002\",\"name\":3,\"path\":\"/b\",\"lastOpenedAt\":1}",
        "{\"id\":\"00000000-0000-4000-8000-000000000002\",\"name\":\"b\",\"path\":\"/b\",\"lastOpenedAt\":\"1\"}",
        "{\"id\":\"00000000-0000-4000-8000-000000000002\",\"name\":\"b\",\"path\":\"/b\",\"lastOpenedAt\":1,"
        "\"bookmarkData\":\"***\"}",
        "{\"id\":\"00000000-0000-4000-8000-000000000002\",\"name\":\"b\",\"path\":\"/b\",\"lastOpenedAt\":1,"
        "\"bookmarkData\":5}",
        "[]",
        "\"text\"",
    };
    for (const char *element : bad) {
        const auto decoded = RecentURLStore::decode("[" + good + "," + element + "]");
        EXPECT_TRUE(decoded.readable) << element;
        EXPECT_EQ(decoded.items.size(), 1) << element;
        EXPECT_EQ(decoded.skippedEntries, 1) << element;
    }
    for (const char *file : {"", "{}", "[", "[1,]", "null"})
        EXPECT_FALSE(RecentURLStore::decode(file).readable) << file;
}

TEST_F(RecentURLStoreTest, OneDamagedEntryIsSkippedAndTheRestIsWrittenBackIntact)
{
    const QByteArray first = "{\"id\":\"00000000-0000-4000-8000-000000000001\",\"name\":\"a.json\","
                             "\"path\":\"/data/a.json\",\"bookmarkData\":\"L2RhdGEvYS5qc29u\","
                             "\"lastOpenedAt\":700000000.123456}";
    const QByteArray damaged = "{\"id\":\"00000000-0000-4000-8000-000000000002\",\"name\":\"b.json\","
                               "\"lastOpenedAt\":700000001}";
    const QByteArray third = "{\"id\":\"00000000-0000-4000-8000-000000000003\",\"name\":\"c.json\","
                             "\"path\":\"/data/c.json\",\"lastOpenedAt\":699999999.5}";
    ASSERT_TRUE(writeFile(store.storageURL(), "[" + first + "," + damaged + "," + third + "]"));

    const auto loaded = store.load();
    ASSERT_EQ(loaded.size(), 2);
    EXPECT_EQ(loaded.at(0).path, QStringLiteral("/data/a.json"));
    EXPECT_EQ(loaded.at(1).path, QStringLiteral("/data/c.json"));

    const QString fresh = makeFile(QStringLiteral("new.json"));
    store.record(fresh, RecentURLStore::makeBookmark(fresh));
    const QByteArray written = readFile(store.storageURL());
    EXPECT_TRUE(written.startsWith("[{\"id\":\""));
    EXPECT_TRUE(written.endsWith(QByteArray("," + first + "," + third + "]"))) << written.constData();
    EXPECT_FALSE(written.contains("b.json"));
}

TEST_F(RecentURLStoreTest, LoadSortsNewestFirstStablyAndCaps)
{
    QList<RecentURLItem> items;
    for (int i = 0; i < 12; ++i) {
        items.append(item(qPrintable(QStringLiteral("00000000-0000-4000-8000-%1").arg(i, 12, 10, QChar(u'0'))),
                          QStringLiteral("/f/%1").arg(i), 1000.0 + i));
    }
    writeList(items);
    const auto loaded = store.load();
    ASSERT_EQ(loaded.size(), 10);
    EXPECT_EQ(loaded.first().path, QStringLiteral("/f/11"));
    EXPECT_EQ(loaded.last().path, QStringLiteral("/f/2"));

    const QString fresh = makeFile(QStringLiteral("fresh.json"));
    const auto recorded = store.record(fresh, std::nullopt);
    ASSERT_EQ(recorded.size(), 10);
    EXPECT_EQ(recorded.first().path, QDir::cleanPath(fresh));
    EXPECT_EQ(recorded.at(1).path, QStringLiteral("/f/11"));
    EXPECT_EQ(recorded.last().path, QStringLiteral("/f/3"));
    EXPECT_EQ(RecentURLStore::decode(readFile(store.storageURL())).items.size(), 10);

    // Equal times keep the file's order.
    writeList({item("00000000-0000-4000-8000-00000000000a", QStringLiteral("/x"), 5),
               item("00000000-0000-4000-8000-00000000000b", QStringLiteral("/y"), 5),
               item("00000000-0000-4000-8000-00000000000c", QStringLiteral("/z"), 6)});
    const auto tied = store.load();
    ASSERT_EQ(tied.size(), 3);
    EXPECT_EQ(tied.at(0).path, QStringLiteral("/z"));
    EXPECT_EQ(tied.at(1).path, QStringLiteral("/x"));
    EXPECT_EQ(tied.at(2).path, QStringLiteral("/y"));
}

TEST_F(RecentURLStoreTest, RecordingAListedPathKeepsItsEntryAndMovesItToTheFront)
{
    const QString a = makeFile(QStringLiteral("a.json"));
    const QString b = makeFile(QStringLiteral("b.json"));
    const auto afterA = store.record(a, RecentURLStore::makeBookmark(a));
    const QUuid idA = afterA.first().id;
    store.record(b, std::nullopt);

    const double before = nowSinceReferenceDate();
    // A path spelled with "." and ".." components is the same item.
    const QString spelled = QFileInfo(a).path() + QStringLiteral("/./sub/../a.json");
    const auto list = store.record(spelled, std::nullopt);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.first().id, idA);
    EXPECT_EQ(list.first().path, a);
    EXPECT_EQ(list.first().name, QStringLiteral("a.json"));
    EXPECT_FALSE(list.first().bookmarkData); // recording without a bookmark drops the old one
    EXPECT_GE(list.first().lastOpenedAt, before - 1);
    EXPECT_LE(list.first().lastOpenedAt, nowSinceReferenceDate() + 1);
    EXPECT_EQ(list.at(1).path, b);
    EXPECT_EQ(store.load(), list);

    // Composed and decomposed spellings of one name are one entry.
    const QString composed = QStringLiteral("/data/caf\u00e9.json");
    const QString decomposed = QStringLiteral("/data/cafe\u0301.json");
    store.record(composed, std::nullopt);
    const auto unicode = store.record(decomposed, std::nullopt);
    EXPECT_EQ(unicode.size(), 3);
}

TEST_F(RecentURLStoreTest, RecordingWithReplacingDropsTheOldEntryAndAnyEntryOfThePath)
{
    const QString moved = makeFile(QStringLiteral("moved.json"));
    writeList({item("00000000-0000-4000-8000-000000000001", QStringLiteral("/old/place.json"), 10),
               item("00000000-0000-4000-8000-000000000002", moved, 9),
               item("00000000-0000-4000-8000-000000000003", QStringLiteral("/other.json"), 8)});
    const QUuid replacing = QUuid::fromString(QStringLiteral("00000000-0000-4000-8000-000000000001"));
    const auto list = store.record(moved, QByteArray("bm"), replacing);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.first().id, replacing);
    EXPECT_EQ(list.first().path, moved);
    EXPECT_EQ(list.first().bookmarkData, QByteArray("bm"));
    EXPECT_EQ(list.at(1).path, QStringLiteral("/other.json"));
}

TEST_F(RecentURLStoreTest, RemoveAndClear)
{
    writeList({item("00000000-0000-4000-8000-000000000001", QStringLiteral("/a"), 3),
               item("00000000-0000-4000-8000-000000000002", QStringLiteral("/b"), 2),
               item("00000000-0000-4000-8000-000000000003", QStringLiteral("/c"), 1)});
    const auto list = store.remove(QUuid::fromString(QStringLiteral("00000000-0000-4000-8000-000000000002")));
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.at(0).path, QStringLiteral("/a"));
    EXPECT_EQ(list.at(1).path, QStringLiteral("/c"));
    EXPECT_EQ(store.load(), list);

    store.clear();
    EXPECT_FALSE(QFileInfo::exists(store.storageURL()));
    EXPECT_TRUE(store.load().isEmpty());
    store.clear(); // nothing to delete, nothing reported
}

TEST_F(RecentURLStoreTest, ResolveUsesTheBookmarkThenTheStoredPathForTheRightKind)
{
    const QString file = makeFile(QStringLiteral("doc.json"));
    const QString folder = QFileInfo(file).path();
    const QString other = makeFile(QStringLiteral("elsewhere.json"));

    EXPECT_EQ(store.resolve(item("00000000-0000-4000-8000-000000000001", file, 1)), file);
    // A bookmark that still resolves wins over the stored path.
    EXPECT_EQ(store.resolve(item("00000000-0000-4000-8000-000000000001", QStringLiteral("/gone"), 1,
                                 other.toUtf8())),
              other);
    // A bookmark that no longer resolves falls back to the stored path.
    EXPECT_EQ(store.resolve(item("00000000-0000-4000-8000-000000000001", file, 1,
                                 QByteArray("/no/such/file"))),
              file);
    EXPECT_EQ(store.resolve(item("00000000-0000-4000-8000-000000000001", file, 1,
                                 QByteArray("\x00\xff binary", 9))),
              file);
    EXPECT_FALSE(store.resolve(item("00000000-0000-4000-8000-000000000001", QStringLiteral("/no/such"), 1)));
    // Wrong kinds resolve to nothing.
    EXPECT_FALSE(store.resolve(item("00000000-0000-4000-8000-000000000001", folder, 1)));
    const RecentURLStore folders(QStringLiteral("codeStatisticsRecentFolders.json"),
                                 RecentURLStore::ResourceType::Directory, 10);
    EXPECT_EQ(folders.resolve(item("00000000-0000-4000-8000-000000000001", folder, 1)), folder);
    EXPECT_FALSE(folders.resolve(item("00000000-0000-4000-8000-000000000001", file, 1)));

    EXPECT_EQ(RecentURLStore::makeBookmark(file), file.toUtf8());
    EXPECT_FALSE(RecentURLStore::makeBookmark(QStringLiteral("/no/such/file")));
    EXPECT_EQ(RecentURLStore::withSecurityScopedAccess(file, [] { return 42; }), 42);
}

TEST_F(RecentURLStoreTest, ASaveFailureIsLoggedAndTheNewListStillReturned)
{
    ASSERT_TRUE(QDir().mkpath(store.storageURL() + QStringLiteral("/blocker")));
    QStringList lines;
    static QStringList *sink = nullptr;
    sink = &lines;
    const auto previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &message) { sink->append(message); });
    const auto list = store.record(QStringLiteral("/data/a.json"), std::nullopt);
    qInstallMessageHandler(previous);
    EXPECT_EQ(list.size(), 1);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("Failed to save recent URLs to jsonRecentFiles.json: ")));
}

TEST_F(RecentURLStoreTest, BackgroundWritesReturnAtOnceAndEveryReadSeesThem)
{
    RecentURLStore background = store;
    background.setWritesInBackground(true);
    writeList({item("00000000-0000-4000-8000-000000000001", QStringLiteral("/old.json"), 1)});
    // The synced write is held until the test lets it go: recording does not wait for it.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    AtomicFile::Testing::setWriteCall([released](int fd, const void *data, unsigned long size) {
        released.wait();
        return long(::write(fd, data, size));
    });
    const auto list = background.record(QStringLiteral("/new.json"), std::nullopt);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.first().path, QStringLiteral("/new.json"));
    // Any store of the list reads the queued list, while the file still holds the old one.
    EXPECT_EQ(store.load(), list);
    EXPECT_EQ(RecentURLStore::decode(readFile(store.storageURL())).items.size(), 1);
    release.set_value();
    RecentURLStore::drainBackgroundWrites();
    AtomicFile::Testing::setWriteCall(nullptr);
    EXPECT_EQ(RecentURLStore::decode(readFile(store.storageURL())).items, list);

    // A clear queued behind a write wins; a write on the caller's thread lands after both.
    background.record(QStringLiteral("/third.json"), std::nullopt);
    background.clear();
    EXPECT_TRUE(store.load().isEmpty());
    const auto last = store.record(QStringLiteral("/last.json"), std::nullopt);
    ASSERT_EQ(last.size(), 1);
    RecentURLStore::drainBackgroundWrites();
    EXPECT_EQ(RecentURLStore::decode(readFile(store.storageURL())).items, last);
    background.clear();
    SerialQueue::drainAll();
    EXPECT_FALSE(QFileInfo::exists(store.storageURL()));
}

TEST_F(RecentURLStoreTest, ABackgroundWriteLandsWhenTheAppQuitsAtOnce)
{
    RecentURLStore background = store;
    background.setWritesInBackground(true);
    const auto list = background.record(QStringLiteral("/quick.json"), QByteArray("/quick.json"));
    // What quitting does: every serial queue is drained before the process ends.
    SerialQueue::drainAll();
    EXPECT_EQ(RecentURLStore::decode(readFile(store.storageURL())).items, list);
    EXPECT_EQ(RecentURLStore(store).load(), list);
}

TEST(RecentURLLists, TheTenToolListsPersistSeparatelyAndCapAtTen)
{
    TemporaryXdgFolders xdg;
    const QStringList expectedFiles = {
        QStringLiteral("jsonRecentFiles.json"),          QStringLiteral("csvEditorRecentFiles.json"),
        QStringLiteral("converterRecentFiles.json"),     QStringLiteral("markdownRecentFiles.json"),
        QStringLiteral("htmlRecentFiles.json"),          QStringLiteral("svgRecentFiles.json"),
        QStringLiteral("httpClientRecentFiles.json"),    QStringLiteral("textInspectorRecentFiles.json"),
        QStringLiteral("codeStatisticsRecentFolders.json"),
        QStringLiteral("appBundleInspectorRecentApps.json"),
    };
    QStringList files;
    for (const RecentList list : RecentURLStore::allLists()) {
        const RecentURLStore store = RecentURLStore::forList(list);
        files.append(store.storageFileName());
        EXPECT_EQ(store.maximumItemCount(), 10);
        const bool folders = list == RecentList::CodeStatistics || list == RecentList::AppBundleInspector;
        EXPECT_EQ(store.resourceType(), folders ? RecentURLStore::ResourceType::Directory
                                                : RecentURLStore::ResourceType::File);
        for (int i = 0; i < 11; ++i)
            store.record(QStringLiteral("/data/%1/item%2").arg(store.storageFileName()).arg(i), std::nullopt);
    }
    EXPECT_EQ(files, expectedFiles);
    for (const RecentList list : RecentURLStore::allLists()) {
        const auto loaded = RecentURLStore::forList(list).load();
        ASSERT_EQ(loaded.size(), 10);
        EXPECT_TRUE(loaded.first().path.endsWith(QStringLiteral("item10")));
        EXPECT_TRUE(loaded.first().path.contains(RecentURLStore::forList(list).storageFileName()));
    }
}
