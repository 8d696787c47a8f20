// The snapshot file: what is written, strict reading, and the store's atomic, silent saves.
#include "Modules/Network/WebsiteAudit/WebsiteAuditSnapshot.h"

#include "Platform/AtomicFile.h"
#include "Services/QtPrinters.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cerrno>

namespace {

WebsiteAuditSnapshot fullSnapshot()
{
    WebsiteAuditSnapshot snapshot;
    const QString page = QStringLiteral("https://e.com/");
    snapshot.results.append({QStringLiteral("https://e.com/missing"), QStringLiteral("https://e.com/missing"),
                             WebsiteLinkKind::internal, WebsiteLinkState::httpError, 404,
                             QStringLiteral("The requested page was not found."),
                             {{page, QStringLiteral("Gone"), QStringLiteral("/missing")}}});
    snapshot.results.append({QStringLiteral("https://other.org/"), std::nullopt, WebsiteLinkKind::external,
                             WebsiteLinkState::timedOut, std::nullopt, QStringLiteral("The request timed out."), {}});
    snapshot.imageResults.append({QStringLiteral("https://e.com/a.png"), std::nullopt, WebsiteLinkState::working, 200,
                                  std::nullopt,
                                  {{page, QStringLiteral("https://e.com/a.png"), std::nullopt, false, true, QStringLiteral("a.png")},
                                   {page, QStringLiteral("https://e.com/a.png"), QString(), true, true, QStringLiteral("/a.png")}}});
    WebsiteCrawledPage crawled{page, page, WebsiteCrawledPageState::crawled, 200, 3, std::nullopt,
                               WebsitePageMetadata{{QStringLiteral("Home"), QString()}, {}, {QStringLiteral("H")}, 12},
                               WebsitePageIndexing{{QStringLiteral("https://e.com/c")},
                                                   {QStringLiteral("noindex"), QStringLiteral("nofollow")},
                                                   {QStringLiteral("none")},
                                                   {{QStringLiteral("https://e.com/c"), QStringLiteral("https://e.com/d"), 301, std::nullopt}}}};
    snapshot.crawledPages.append(crawled);
    snapshot.crawledPages.append({QStringLiteral("https://e.com/down"), std::nullopt, WebsiteCrawledPageState::failed,
                                  std::nullopt, std::nullopt, QStringLiteral("Could not connect to the server."),
                                  std::nullopt, std::nullopt});
    snapshot.statusMessage = QStringLiteral("Crawled 2 pages.");
    snapshot.pagesCrawled = 2;
    return snapshot;
}

QJsonObject rootOf(const QByteArray &json) { return QJsonDocument::fromJson(json).object(); }

TEST(WebsiteAuditSnapshot, RoundTripsAndLeavesAbsentKeysOut)
{
    const WebsiteAuditSnapshot snapshot = fullSnapshot();
    const QByteArray json = snapshot.encoded();
    EXPECT_FALSE(json.contains('\n'));
    EXPECT_EQ(WebsiteAuditSnapshot::decoded(json), snapshot);

    const QJsonObject root = rootOf(json);
    const QJsonObject failedPage = root[u"crawledPages"].toArray()[1].toObject();
    EXPECT_EQ(failedPage.keys(), QStringList({QStringLiteral("errorDescription"), QStringLiteral("requestedURL"),
                                              QStringLiteral("state")}));
    EXPECT_EQ(failedPage[u"state"].toObject().keys(), QStringList({QStringLiteral("failed")}));
    const QJsonArray occurrences = root[u"imageResults"].toArray()[0].toObject()[u"occurrences"].toArray();
    EXPECT_FALSE(occurrences[0].toObject().contains(u"altText"));
    EXPECT_EQ(occurrences[1].toObject()[u"altText"].toString(u"x"_qs), QString());
    EXPECT_EQ(root[u"results"].toArray()[1].toObject()[u"kind"].toString(), QStringLiteral("External"));

    const WebsiteAuditSnapshot empty;
    EXPECT_EQ(empty.encoded(), QByteArray(R"({"crawledPages":[],"imageResults":[],"pagesCrawled":0,"results":[]})"));
    EXPECT_EQ(WebsiteAuditSnapshot::decoded(empty.encoded()), empty);
}

TEST(WebsiteAuditSnapshot, ReadsStrictlyButIgnoresUnknownKeys)
{
    const QByteArray good = fullSnapshot().encoded();
    const auto edited = [&](auto &&edit) {
        QJsonObject root = rootOf(good);
        edit(root);
        return WebsiteAuditSnapshot::decoded(QJsonDocument(root).toJson());
    };
    const auto editLinkState = [&](QJsonValue state) {
        return edited([&](QJsonObject &root) {
            QJsonArray links = root[u"results"].toArray();
            QJsonObject link = links[0].toObject();
            link[u"state"] = state;
            links[0] = link;
            root[u"results"] = links;
        });
    };
    EXPECT_FALSE(edited([](QJsonObject &root) { root.remove(u"pagesCrawled"); }));
    EXPECT_FALSE(edited([](QJsonObject &root) { root.remove(u"imageResults"); }));
    EXPECT_FALSE(edited([](QJsonObject &root) { root[u"pagesCrawled"] = u"2"_qs; }));
    EXPECT_FALSE(edited([](QJsonObject &root) {
        QJsonArray links = root[u"results"].toArray();
        QJsonObject link = links[0].toObject();
        link[u"kind"] = u"internal"_qs;
        links[0] = link;
        root[u"results"] = links;
    }));
    EXPECT_FALSE(editLinkState(QJsonObject{{u"working"_qs, QJsonObject()}, {u"failed"_qs, QJsonObject()}}));
    EXPECT_FALSE(editLinkState(QJsonObject()));
    EXPECT_FALSE(editLinkState(QJsonObject{{u"working"_qs, u"x"_qs}}));
    const auto tolerant = editLinkState(QJsonObject{{u"blocked"_qs, QJsonObject{{u"n"_qs, 1}}}, {u"later"_qs, 3}});
    ASSERT_TRUE(tolerant);
    EXPECT_EQ(tolerant->results[0].state, WebsiteLinkState::blocked);

    const auto extra = edited([](QJsonObject &root) {
        root[u"version"] = 7;
        root.remove(u"statusMessage");
    });
    ASSERT_TRUE(extra);
    EXPECT_FALSE(extra->statusMessage);
    EXPECT_FALSE(WebsiteAuditSnapshot::decoded("{\"results\": ["));
    EXPECT_FALSE(WebsiteAuditSnapshot::decoded("[]"));

    // A directive set in another order or with repeats reads back as the same set.
    QByteArray reordered = good;
    reordered.replace(R"("htmlRobotsDirectives":["nofollow","noindex"])",
                      R"("htmlRobotsDirectives":["noindex","nofollow","noindex"])");
    ASSERT_NE(reordered, good);
    EXPECT_EQ(WebsiteAuditSnapshot::decoded(reordered), fullSnapshot());
}

TEST(WebsiteAuditSnapshotStore, SavesAtomicallyAndAFailedSaveKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(WebsiteAuditSnapshotStore::fileName(u"W1"_qs));
    EXPECT_TRUE(path.endsWith(u"websiteAuditResults.W1.json"));
    auto &store = WebsiteAuditSnapshotStore::shared();
    store.save(fullSnapshot(), path);
    store.waitUntilIdle();
    EXPECT_EQ(WebsiteAuditSnapshotStore::loadNow(path), fullSnapshot());

    // A save onto a full disk leaves the earlier file readable.
    AtomicFile::Testing::setWriteCall([](int, const void *, unsigned long) -> long {
        errno = ENOSPC;
        return -1;
    });
    EXPECT_FALSE(WebsiteAuditSnapshotStore::saveNow(WebsiteAuditSnapshot{}, path));
    AtomicFile::Testing::setWriteCall(nullptr);
    EXPECT_EQ(WebsiteAuditSnapshotStore::loadNow(path), fullSnapshot());

    EXPECT_FALSE(WebsiteAuditSnapshotStore::loadNow(dir.filePath(u"none.json"_qs)));
    QObject context;
    std::optional<std::optional<WebsiteAuditSnapshot>> delivered;
    store.load(path, &context, [&](std::optional<WebsiteAuditSnapshot> loaded) { delivered = std::move(loaded); });
    ASSERT_TRUE(testing_support::waitUntil([&] { return delivered.has_value(); }));
    EXPECT_EQ(*delivered, fullSnapshot());
}

} // namespace
