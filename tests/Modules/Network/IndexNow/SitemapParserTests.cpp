// Reading a site's sitemap and its children from a server on loopback.
#include "Modules/Network/IndexNow/SitemapParser.h"

#include "SitemapFixtures.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using testing_support::LoopbackHttpServer;
using testing_support::waitUntil;
using Response = LoopbackHttpServer::Response;

namespace {

QStringList addresses(const QList<SitemapURL> &rows)
{
    QStringList list;
    for (const SitemapURL &row : rows)
        list.append(row.url);
    return list;
}

class SitemapParserTest : public ::testing::Test
{
protected:
    LoopbackHttpServer server;
    SitemapParser::Limits limits {.startDelayMs = 50, .batchDelayMs = 100};

    QString at(const char *path) const { return server.url(QString::fromLatin1(path)); }

    // Waits for the fetch to end and its last batch to land.
    bool settled(SitemapParser &parser)
    {
        const bool done = waitUntil([&] { return !parser.isFetching(); }, 15000);
        testing_support::spinEventLoop(limits.batchDelayMs + 150);
        return done;
    }

    qsizetype requestsFor(const QByteArray &path) const
    {
        qsizetype count = 0;
        for (const auto &request : server.requests())
            count += request.path == path;
        return count;
    }
};

TEST_F(SitemapParserTest, AUrlSetGivesPendingRowsInDocumentOrderAfterTheBatchDelay)
{
    server.setResponse(
        "/sitemap.xml",
        Response::text(200, urlSet({"https://s.test/a", "https://s.test/b", "https://s.test/c"})));
    SitemapParser parser(limits);
    parser.fetch(QUrl(at("/sitemap.xml")));
    EXPECT_TRUE(parser.isFetching());
    EXPECT_EQ(server.requestCount(), 0); // the first request waits for the start delay
    ASSERT_TRUE(waitUntil([&] { return parser.discoveredURLsCount() == 3; }));
    EXPECT_TRUE(parser.urls().isEmpty()); // the table waits for the quiet period
    ASSERT_TRUE(settled(parser));
    EXPECT_EQ(addresses(parser.urls()),
              (QStringList {"https://s.test/a", "https://s.test/b", "https://s.test/c"}));
    EXPECT_EQ(parser.discoveredIndexesCount(), 0);
    EXPECT_FALSE(parser.errorMessage().has_value());
    EXPECT_EQ(parser.urls().first().status, "Pending");
}

TEST_F(SitemapParserTest, AnIndexReadsEachChildAsOftenAsListedAndOnlyOverHttp)
{
    server.setResponse("/one.xml",
                       Response::text(200, urlSet({"https://s.test/1a", "https://s.test/1b"})));
    server.setResponse("/two.xml", Response::text(200, urlSet({"https://s.test/2a"})));
    server.setResponse("/index.xml",
                       Response::text(200,
                                      sitemapIndex({at("/one.xml"), at("/two.xml"), at("/one.xml"),
                                                    "file:///etc/passwd", "ftp://127.0.0.1/x.xml",
                                                    "not a url", at("/index.xml#again")})));
    SitemapParser parser(limits);
    parser.fetch(QUrl(at("/index.xml")));
    ASSERT_TRUE(settled(parser));

    EXPECT_EQ(parser.discoveredIndexesCount(), 7);
    EXPECT_EQ(parser.discoveredURLsCount(), 5);
    EXPECT_EQ(requestsFor("/one.xml"), 2);
    EXPECT_EQ(requestsFor("/index.xml"), 1); // an index listing itself is not read again
    EXPECT_EQ(server.requestCount(), 4);
    QStringList rows = addresses(parser.urls());
    EXPECT_EQ(rows.count("https://s.test/1a"), 2);
    EXPECT_EQ(rows.count("https://s.test/2a"), 1);
    // Each document's rows stay together.
    const qsizetype first = rows.indexOf("https://s.test/1a");
    EXPECT_EQ(rows.value(first + 1), "https://s.test/1b");
    EXPECT_FALSE(parser.errorMessage().has_value());
}

TEST_F(SitemapParserTest, CyclesAndEndlessNestingEnd)
{
    // a → b → a is a cycle; /deep/N lists /deep/N+1 for ever.
    server.setResponse("/a.xml", Response::text(200, sitemapIndex({at("/b.xml")})));
    server.setResponse("/b.xml", Response::text(200, sitemapIndex({at("/a.xml"), at("/deep/0")})));
    server.setHandler([this](const LoopbackHttpServer::Request &request) {
        const int level = request.path.mid(6).toInt();
        return Response::text(200, sitemapIndex({at("/deep/") + QString::number(level + 1)}));
    });
    SitemapParser parser(limits);
    parser.fetch(QUrl(at("/a.xml")));
    ASSERT_TRUE(settled(parser));
    EXPECT_EQ(requestsFor("/a.xml"), 1);
    EXPECT_EQ(server.requestCount(), limits.maxDepth); // a, b, then deep levels to the limit
    ASSERT_TRUE(parser.errorMessage().has_value());
    EXPECT_TRUE(parser.errorMessage()->contains("levels deep"));
}

TEST_F(SitemapParserTest, DocumentAndRowLimitsStopTheRefresh)
{
    QStringList children;
    for (int i = 0; i < 10; ++i)
        children.append(at("/part.xml"));
    server.setResponse("/index.xml", Response::text(200, sitemapIndex(children)));
    server.setResponse(
        "/part.xml",
        Response::text(200, urlSet({"https://s.test/1", "https://s.test/2", "https://s.test/3"})));

    SitemapParser::Limits small = limits;
    small.maxDocuments = 4;
    SitemapParser byDocuments(small);
    byDocuments.fetch(QUrl(at("/index.xml")));
    ASSERT_TRUE(settled(byDocuments));
    EXPECT_EQ(server.requestCount(), 4);
    EXPECT_EQ(byDocuments.urls().size(), 9);
    EXPECT_TRUE(byDocuments.errorMessage().value_or(QString()).contains("documents"));

    server.clearRequests();
    small = limits;
    small.maxRows = 7;
    SitemapParser byRows(small);
    byRows.fetch(QUrl(at("/index.xml")));
    ASSERT_TRUE(settled(byRows));
    EXPECT_EQ(byRows.urls().size(), 7);
    EXPECT_TRUE(byRows.errorMessage().value_or(QString()).contains("more than 7 addresses"));
}

TEST_F(SitemapParserTest, FailuresAreReportedAndOtherDocumentsGoOn)
{
    server.setResponse("/good.xml", Response::text(200, urlSet({"https://s.test/ok"})));
    server.setResponse("/index.xml",
                       Response::text(200, sitemapIndex({at("/missing.xml"), at("/good.xml")})));
    server.setResponse("/missing.xml",
                       Response::text(404, "<html><body>Not found<br></body></html>"));
    SitemapParser parser(limits);
    parser.fetch(QUrl(at("/index.xml")));
    ASSERT_TRUE(settled(parser));
    EXPECT_EQ(addresses(parser.urls()), QStringList {"https://s.test/ok"});
    ASSERT_TRUE(parser.errorMessage().has_value());
    EXPECT_TRUE(parser.errorMessage()->startsWith("Failed to parse sitemap: "));

    server.setResponse("/dead.xml", Response::dropped());
    parser.fetch(QUrl(at("/dead.xml")));
    EXPECT_FALSE(parser.errorMessage().has_value()); // a new refresh starts clean
    ASSERT_TRUE(settled(parser));
    ASSERT_TRUE(parser.errorMessage().has_value());
    EXPECT_TRUE(parser.errorMessage()->startsWith("Failed to fetch sitemap: "));
    EXPECT_TRUE(parser.urls().isEmpty());
}

TEST_F(SitemapParserTest, CancelEndsQuietlyButKeepsRowsAlreadyRead)
{
    server.setResponse("/fast.xml", Response::text(200, urlSet({"https://s.test/fast"})));
    auto slow = Response::text(200, urlSet({"https://s.test/slow"}));
    slow.delayMs = 600;
    server.setResponse("/slow.xml", slow);
    server.setResponse("/index.xml",
                       Response::text(200, sitemapIndex({at("/fast.xml"), at("/slow.xml")})));
    SitemapParser parser(limits);
    parser.fetch(QUrl(at("/index.xml")));
    ASSERT_TRUE(waitUntil([&] { return parser.discoveredURLsCount() == 1; }));
    parser.cancel();
    EXPECT_FALSE(parser.isFetching());
    testing_support::spinEventLoop(900);
    EXPECT_EQ(addresses(parser.urls()), QStringList {"https://s.test/fast"});
    EXPECT_FALSE(parser.errorMessage().has_value());
    EXPECT_FALSE(parser.isFetching());
}

TEST_F(SitemapParserTest, ARefreshForAnotherSiteNeverReceivesTheOldSitesRows)
{
    auto slow = Response::text(200, urlSet({"https://old.test/page"}));
    slow.delayMs = 400;
    server.setResponse("/old.xml", slow);
    server.setResponse("/new.xml", Response::text(200, urlSet({"https://new.test/page"})));

    SitemapParser parser(limits);
    parser.fetch(QUrl(at("/old.xml")));
    ASSERT_TRUE(waitUntil([&] { return server.requestCount() == 1; }));
    const quint64 oldGeneration = parser.generation();
    parser.fetch(QUrl(at("/new.xml")));
    EXPECT_NE(parser.generation(), oldGeneration);
    ASSERT_TRUE(settled(parser));
    testing_support::spinEventLoop(500);
    EXPECT_EQ(addresses(parser.urls()), QStringList {"https://new.test/page"});
    EXPECT_EQ(parser.discoveredURLsCount(), 1);

    // Rows read but not yet shown are dropped when the site changes.
    parser.fetch(QUrl(at("/new.xml")));
    ASSERT_TRUE(waitUntil([&] { return parser.discoveredURLsCount() == 1; }));
    parser.abandon();
    parser.setUrls({});
    testing_support::spinEventLoop(limits.batchDelayMs + 200);
    EXPECT_TRUE(parser.urls().isEmpty());
}

} // namespace
