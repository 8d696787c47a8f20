// The speed test's own HTTP exchanges against the loopback server: what counts as body bytes
// (only a 200 answer's, chunk framing never), uploads, and answers that never come.
#include "Modules/Network/SpeedTest/SpeedTestConnection.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using testing_support::LoopbackHttpServer;

namespace {

struct Exchange
{
    qint64 counted = 0;
    std::optional<int> status;
    QString error;
};

void get(SpeedTestConnection &connection, const QString &url, Exchange &exchange)
{
    connection.get(QUrl(url), [&exchange](qint64 bytes) { exchange.counted += bytes; },
                   [&exchange](int status, const QString &error) {
                       exchange.status = status;
                       exchange.error = error;
                   });
    ASSERT_TRUE(testing_support::waitUntil([&] { return exchange.status.has_value(); }, 10000));
}

TEST(SpeedTestConnection, CountsOnlyTheBodyOfA200Answer)
{
    LoopbackHttpServer server;
    server.setResponse("/data", {200, {}, QByteArray(3 << 20, 'd')});
    server.setResponse("/missing", {404, {}, QByteArray(1 << 20, 'e')});
    server.setResponse("/chunked", {200,
                                    {{"Transfer-Encoding", "chunked"}, {"Content-Length", "37"}},
                                    "5\r\nhello\r\n3;ext=1\r\nabc\r\n0\r\nX-Tail: 1\r\n\r\n"});
    SpeedTestConnection connection;
    Exchange data, missing, chunked;
    get(connection, server.url("/data?ckSize=500"), data);
    EXPECT_EQ(data.status, 200);
    EXPECT_EQ(data.counted, 3 << 20);
    get(connection, server.url("/missing"), missing);
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.counted, 0);
    get(connection, server.url("/chunked"), chunked);
    EXPECT_EQ(chunked.status, 200);
    EXPECT_EQ(chunked.counted, 8);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests.at(0).target, "/data?ckSize=500");
    EXPECT_EQ(requests.at(0).method, "GET");
}

TEST(SpeedTestConnection, UploadsTheWholePayloadAndReportsTheStatus)
{
    LoopbackHttpServer server;
    server.setResponse("/upload", LoopbackHttpServer::Response::text(200, "ok"));
    server.setResponse("/refused", LoopbackHttpServer::Response::text(500, ""));
    SpeedTestConnection connection;
    const QByteArray payload(2'000'000, 'p');
    std::optional<int> status;
    connection.post(QUrl(server.url("/upload")), payload,
                    [&status](int s, const QString &) { status = s; });
    ASSERT_TRUE(testing_support::waitUntil([&] { return status.has_value(); }, 10000));
    EXPECT_EQ(status, 200);
    status.reset();
    connection.post(QUrl(server.url("/refused")), payload,
                    [&status](int s, const QString &) { status = s; });
    ASSERT_TRUE(testing_support::waitUntil([&] { return status.has_value(); }, 10000));
    EXPECT_EQ(status, 500);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests.at(0).header("Content-Length"), "2000000");
    EXPECT_EQ(requests.at(0).body, payload);
}

TEST(SpeedTestConnection, ADroppedConnectionOrNoServerIsAFailure)
{
    LoopbackHttpServer server;
    server.setResponse("/drop", LoopbackHttpServer::Response::dropped());
    SpeedTestConnection connection;
    Exchange dropped;
    get(connection, server.url("/drop"), dropped);
    EXPECT_EQ(dropped.status, 0);
    EXPECT_FALSE(dropped.error.isEmpty());

    Exchange refused; // nothing listens on port 1 of the loopback address
    get(connection, QStringLiteral("http://127.0.0.1:1/x"), refused);
    EXPECT_EQ(refused.status, 0);
    EXPECT_EQ(refused.counted, 0);
}

} // namespace
