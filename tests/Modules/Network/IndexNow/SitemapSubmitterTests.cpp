// Submitting page addresses to an IndexNow endpoint on loopback, and the submission cache file.
#include "Modules/Network/IndexNow/SitemapSubmitter.h"
#include "Modules/Network/IndexNow/URLCache.h"

#include "support/LoopbackHttpServer.h"
#include "support/TestSupport.h"

#include "Platform/AtomicFile.h"
#include "Platform/UserDefaults.h"
#include "Services/ServiceHosts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

using testing_support::LoopbackHttpServer;
using testing_support::waitUntil;

namespace {

QStringList pages(int count, int from = 0)
{
    QStringList list;
    for (int i = from; i < from + count; ++i)
        list.append(QStringLiteral("https://site.test/page/%1").arg(i));
    return list;
}

QJsonObject bodyOf(const LoopbackHttpServer::Request &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

class SubmitterTest : public ::testing::Test
{
protected:
    LoopbackHttpServer server;
    SitemapSubmitter submitter {server.url(QStringLiteral("/indexnow"))};

    bool finished()
    {
        return waitUntil([&] { return !submitter.isSubmitting(); }, 15000);
    }
};

TEST_F(SubmitterTest, PostsTheKeyHostAndAddressesInOrder)
{
    server.setResponse("/indexnow", LoopbackHttpServer::Response::text(200, ""));
    submitter.submit(QStringLiteral("k3y"), pages(3), QStringLiteral("site.test"));
    EXPECT_TRUE(submitter.isSubmitting());
    ASSERT_TRUE(finished());

    ASSERT_EQ(server.requestCount(), 1);
    const auto request = server.requests().first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    const QJsonObject body = bodyOf(request);
    EXPECT_EQ(body.keys(), (QStringList {"host", "key", "urlList"}));
    EXPECT_EQ(body.value("host").toString(), "site.test");
    EXPECT_EQ(body.value("key").toString(), "k3y");
    EXPECT_EQ(body.value("urlList").toVariant().toStringList(), pages(3));
    EXPECT_EQ(submitter.submittedURLs(), pages(3));
    EXPECT_TRUE(submitter.failedURLs().isEmpty());
}

TEST(SitemapSubmitterBody, IsJsonThatReadsBackExactly)
{
    const QStringList urls {"https://a.test/\"q\"", "https://a.test/back\\slash",
                            "https://a.test/é/日本",
                            QString("https://a.test/") + QChar(0x01) + "\n\t", ""};
    const QByteArray body = indexNowRequestBody("h\"ost", "", urls);
    QJsonParseError error;
    const QJsonObject object = QJsonDocument::fromJson(body, &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << body.toStdString();
    EXPECT_EQ(object.value("host").toString(), "h\"ost");
    EXPECT_EQ(object.value("key").toString(), "");
    EXPECT_EQ(object.value("urlList").toVariant().toStringList(), urls);
    EXPECT_EQ(indexNowRequestBody("h", "k", {}), R"({"host":"h","key":"k","urlList":[]})");
}

TEST(SitemapSubmitterChunks, SplitsAtTenThousand)
{
    EXPECT_TRUE(chunkedURLs({}, 10000).isEmpty());
    EXPECT_EQ(chunkedURLs(pages(10000), 10000).size(), 1);
    const auto two = chunkedURLs(pages(10001), 10000);
    ASSERT_EQ(two.size(), 2);
    EXPECT_EQ(two[1], pages(1, 10000));
    const auto three = chunkedURLs(pages(25000), 10000);
    ASSERT_EQ(three.size(), 3);
    EXPECT_EQ(three[2].size(), 5000);
}

TEST_F(SubmitterTest, ChunksGoOneAfterAnotherInOrder)
{
    server.setResponse("/indexnow", LoopbackHttpServer::Response::text(202, ""));
    submitter.submit(QStringLiteral("k"), pages(25000), QStringLiteral("site.test"));
    ASSERT_TRUE(finished());
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(bodyOf(requests[0]).value("urlList").toArray().size(), 10000);
    EXPECT_EQ(bodyOf(requests[1]).value("urlList").toArray().first().toString(),
              pages(1, 10000).first());
    EXPECT_EQ(bodyOf(requests[2]).value("urlList").toArray().size(), 5000);
    EXPECT_EQ(submitter.submittedURLs(), pages(25000));
}

TEST_F(SubmitterTest, RejectionsAreFailuresWithTheirStatus)
{
    int call = 0;
    server.setHandler([&call](const LoopbackHttpServer::Request &) {
        return LoopbackHttpServer::Response::text(++call == 1 ? 403 : 422, "no");
    });
    submitter.submit(QStringLiteral("bad"), pages(10001), QStringLiteral("site.test"));
    ASSERT_TRUE(finished());
    EXPECT_EQ(server.requestCount(), 2); // a failed chunk does not stop the run
    EXPECT_TRUE(submitter.submittedURLs().isEmpty());
    EXPECT_EQ(submitter.failedURLs(), pages(10001));
    EXPECT_EQ(submitter.failureMessage(), "Submission failed: IndexNow answered HTTP 422");
}

TEST_F(SubmitterTest, ADeadEndpointFailsEveryChunk)
{
    const QString dead = server.url(QStringLiteral("/indexnow"));
    server.setHandler([](const LoopbackHttpServer::Request &) {
        return LoopbackHttpServer::Response::dropped();
    });
    submitter.submit(QStringLiteral("k"), pages(20001), QStringLiteral("site.test"));
    ASSERT_TRUE(finished());
    EXPECT_EQ(submitter.failedURLs(), pages(20001));
    EXPECT_TRUE(submitter.submittedURLs().isEmpty());
    EXPECT_FALSE(submitter.failureMessage().isEmpty());
}

TEST_F(SubmitterTest, ASecondSubmitOrAnEmptyListChangesNothing)
{
    server.setResponse("/indexnow", [] {
        auto slow = LoopbackHttpServer::Response::text(200, "");
        slow.delayMs = 300;
        return slow;
    }());
    submitter.submit(QString(), {}, QStringLiteral("site.test"));
    EXPECT_FALSE(submitter.isSubmitting());

    submitter.submit(QStringLiteral("first"), pages(2), QStringLiteral("site.test"));
    submitter.submit(QStringLiteral("second"), pages(5), QStringLiteral("other.test"));
    ASSERT_TRUE(finished());
    ASSERT_EQ(server.requestCount(), 1);
    EXPECT_EQ(bodyOf(server.requests().first()).value("key").toString(), "first");
    EXPECT_EQ(submitter.submittedURLs(), pages(2));

    submitter.submit(QStringLiteral("k"), {}, QStringLiteral("site.test"));
    EXPECT_EQ(submitter.submittedURLs(), pages(2)); // kept until the next accepted run
}

TEST_F(SubmitterTest, CancelFailsTheChunkInFlightAndSendsNoMore)
{
    int call = 0;
    server.setHandler([&call](const LoopbackHttpServer::Request &) {
        auto response = LoopbackHttpServer::Response::text(200, "");
        if (++call == 2)
            response.delayMs = 2000;
        return response;
    });
    submitter.submit(QStringLiteral("k"), pages(25000), QStringLiteral("site.test"));
    ASSERT_TRUE(waitUntil([&] { return server.requestCount() == 2; }, 10000));
    submitter.cancel();
    EXPECT_FALSE(submitter.isSubmitting());
    EXPECT_EQ(submitter.submittedURLs(), pages(10000));
    EXPECT_EQ(submitter.failedURLs(), pages(10000, 10000));
    testing_support::spinEventLoop(300);
    EXPECT_EQ(server.requestCount(), 2);
    EXPECT_EQ(submitter.failedURLs().size(), 10000);
}

TEST_F(SubmitterTest, TheEndpointIsAUserDefault)
{
    server.setResponse("/custom/indexnow", LoopbackHttpServer::Response::text(200, ""));
    const QString key = QString::fromLatin1(ServiceHosts::kIndexNowEndpointKey);
    UserDefaults::standard().setString(key, server.url(QStringLiteral("/custom/indexnow")));
    SitemapSubmitter fromSettings;
    fromSettings.submit(QStringLiteral("k"), pages(1), QStringLiteral("site.test"));
    const bool done = waitUntil([&] { return !fromSettings.isSubmitting(); }, 10000);
    UserDefaults::standard().remove(key);
    ASSERT_TRUE(done);
    EXPECT_EQ(fromSettings.submittedURLs(), pages(1));
    EXPECT_EQ(ServiceHosts::indexNowEndpointURL(), "https://api.indexnow.org/indexnow");
}

class URLCacheTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("indexnow_cache.json")); }
};

TEST_F(URLCacheTest, RoundTripsAndKeepsTheLaterDate)
{
    const QDateTime first = QDateTime::fromMSecsSinceEpoch(1714550400123, Qt::UTC);
    const QDateTime later = first.addSecs(3600);
    {
        URLCache cache(path());
        cache.updateLastSubmittedDate(QStringLiteral("https://a.test/x"), first);
        cache.updateLastSubmittedDate(QStringLiteral("https://a.test/x"), later);
        cache.updateLastSubmittedDate(QStringLiteral("https://a.test/\"quoted\""), first);
        ASSERT_FALSE(cache.save().has_value());
    }
    URLCache reread(path());
    EXPECT_EQ(reread.getLastSubmittedDate(QStringLiteral("https://a.test/x")), later);
    EXPECT_EQ(reread.getLastSubmittedDate(QStringLiteral("https://a.test/\"quoted\"")), first);
    EXPECT_FALSE(reread.getLastSubmittedDate(QStringLiteral("https://a.test/X")).has_value());

    // Seconds since 2001-01-01 as plain JSON numbers.
    const QJsonObject stored = QJsonDocument::fromJson(testing_support::readFile(path())).object();
    EXPECT_DOUBLE_EQ(stored.value("https://a.test/x").toDouble(), 1714554000.123 - 978307200.0);
}

TEST_F(URLCacheTest, ReadsWhatOthersWroteAndRefusesOtherShapes)
{
    struct Case
    {
        const char *name;
        QByteArray file;
        bool hasEntry;
    };
    const Case cases[] = {
        {"empty object", "{}", false},
        {"fractional number", "{\"https://a.test/\": 736000000.5}", true},
        {"array", "[1, 2]", false},
        {"string date", "{\"https://a.test/\": \"yesterday\"}", false},
        {"not JSON", "{\"https://a.test/\": ", false},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(testing_support::writeFile(path(), c.file)) << c.name;
        URLCache cache(path());
        EXPECT_EQ(cache.getLastSubmittedDate(QStringLiteral("https://a.test/")).has_value(),
                  c.hasEntry)
            << c.name;
    }
    EXPECT_EQ(URLCache(path()).getLastSubmittedDate("https://a.test/"), std::nullopt);
    EXPECT_EQ(URLCache(dir.filePath("missing.json")).getLastSubmittedDate("https://a.test/"),
              std::nullopt);
}

TEST_F(URLCacheTest, AFailedSaveLeavesTheOldFileWhole)
{
    const QByteArray old = "{\"https://a.test/old\":736000000}";
    ASSERT_TRUE(testing_support::writeFile(path(), old));
    URLCache cache(path());
    cache.updateLastSubmittedDate(QStringLiteral("https://a.test/new"),
                                  QDateTime::currentDateTimeUtc());
    AtomicFile::Testing::setWriteCall([](int, const void *, unsigned long) -> long {
        errno = ENOSPC;
        return -1;
    });
    const auto error = cache.save();
    AtomicFile::Testing::setWriteCall(nullptr);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->systemError, ENOSPC);
    EXPECT_EQ(testing_support::readFile(path()), old);
    EXPECT_TRUE(cache.getLastSubmittedDate(QStringLiteral("https://a.test/new")).has_value());
}

} // namespace
