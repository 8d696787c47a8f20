// The speed test's own HTTP exchanges against the loopback server: what counts as body bytes
// (only a 200 answer's, chunk framing never), answers in odd pieces and ends, uploads, answers
// that never come, and an abort in the middle of a body.
#include "Modules/Network/SpeedTest/SpeedTestConnection.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestSupport.h"

#include <QSslConfiguration>

#include <gtest/gtest.h>

using testing_support::LoopbackHttpServer;
using Response = LoopbackHttpServer::Response;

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

struct AnswerCase
{
    const char *name;
    Response response;
    int status; // 0: the exchange fails
    qint64 counted;
};

std::vector<AnswerCase> answerCases()
{
    const auto make = [](int status, qint64 size, auto change) {
        Response response;
        response.status = status;
        response.streamedSize = size;
        change(response);
        return response;
    };
    const auto slowHead = [](Response &r) {
        r.byteIntervalMs = 1;
        r.slowHead = true;
    };
    constexpr qint64 large = 16 * 1024 * 1024 + 5;
    const auto none = [](Response &) {};
    const auto untilClose = [](Response &r) { r.untilClose = true; };
    const auto cutAt1MiB = [](Response &r) { r.closeAfterBodyBytes = 1 << 20; };
    return {
        {"head and body a byte at a time", make(200, 10, slowHead), 200, 10},
        {"chunked, head a byte at a time",
         make(200, 6, [&](Response &r) { slowHead(r); r.chunkSize = 2; }), 200, 6},
        {"large body of known length", make(200, large, none), 200, large},
        {"large chunked body", make(200, large, [](Response &r) { r.chunkSize = 100'000; }), 200,
         large},
        {"large body ended by the close", make(200, large, untilClose), 200, large},
        {"slow body ended by the close",
         make(200, 5, [&](Response &r) { untilClose(r); r.byteIntervalMs = 2; }), 200, 5},
        {"not found, large body", make(404, large, none), 404, 0},
        {"not found, body ended by the close", make(404, 1 << 20, untilClose), 404, 0},
        {"server closes early", make(200, large, cutAt1MiB), 0, 1 << 20},
        {"server closes early, chunked",
         make(200, large, [&](Response &r) { cutAt1MiB(r); r.chunkSize = 65'536; }), 0, 1 << 20},
        {"no content", make(204, 0, none), 204, 0},
    };
}

// Every case in turn on one connection, so nothing of an answer is carried into the next.
void expectAnswers(LoopbackHttpServer &server)
{
    SpeedTestConnection connection;
    for (const AnswerCase &c : answerCases()) {
        SCOPED_TRACE(c.name);
        server.setResponse("/case", c.response);
        Exchange exchange;
        get(connection, server.url("/case"), exchange);
        EXPECT_EQ(exchange.status, c.status);
        EXPECT_EQ(exchange.counted, c.counted);
        EXPECT_EQ(exchange.error.isEmpty(), c.status != 0) << exchange.error.toStdString();
    }
}

TEST(SpeedTestConnection, AnswersInPiecesAndTheirEndsCountTheirBodiesExactly)
{
    LoopbackHttpServer server;
    expectAnswers(server);
}

TEST(SpeedTestConnection, AnswersOnAKeptAliveConnectionCountTheirBodiesExactly)
{
    LoopbackHttpServer server({.keepAlive = true});
    expectAnswers(server);
    EXPECT_LT(server.connectionCount(), int(answerCases().size()));
}

TEST(SpeedTestConnection, AnswersOverTLSCountTheirBodiesExactly)
{
    QSslConfiguration::setDefaultConfiguration(LoopbackHttpServer::clientTlsConfiguration());
    LoopbackHttpServer server({.tls = true, .keepAlive = true});
    expectAnswers(server);
}

TEST(SpeedTestConnection, BytesBeyondAnAnswerDoNotSpoilTheNextExchange)
{
    // A kept-alive answer that sends more than its length, slowly enough that the rest comes
    // after the exchange has ended.
    LoopbackHttpServer server({.keepAlive = true});
    Response longer = Response::text(200, "abcdef");
    longer.headers = {{"Content-Length", "3"}};
    longer.byteIntervalMs = 5;
    server.setResponse("/longer", longer);
    server.setResponse("/next", Response::text(200, "next"));
    SpeedTestConnection connection;
    Exchange first, next;
    get(connection, server.url("/longer"), first);
    EXPECT_EQ(first.status, 200);
    EXPECT_EQ(first.counted, 3);
    testing_support::spinEventLoop(60);
    get(connection, server.url("/next"), next);
    EXPECT_EQ(next.status, 200);
    EXPECT_EQ(next.counted, 4);
}

TEST(SpeedTestConnection, AbortInTheMiddleOfABodyEndsItAtOnce)
{
    LoopbackHttpServer server;
    Response slow;
    slow.streamedSize = 64 * 1024 * 1024;
    slow.chunkIntervalMs = 5; // 16 KiB pieces: far from done when aborted
    server.setResponse("/slow", slow);
    server.setResponse("/small", Response::text(200, "after"));
    for (const bool fromHandler : {false, true}) {
        SCOPED_TRACE(fromHandler ? "from the body handler" : "from the event loop");
        SpeedTestConnection connection;
        qint64 counted = 0;
        bool completed = false;
        connection.get(
            QUrl(server.url("/slow")),
            [&](qint64 bytes) {
                counted += bytes;
                if (fromHandler && counted >= 64 * 1024)
                    connection.abort();
            },
            [&](int, const QString &) { completed = true; });
        ASSERT_TRUE(testing_support::waitUntil([&] { return counted >= 64 * 1024; }, 10000));
        if (!fromHandler)
            connection.abort();
        const qint64 atAbort = counted;
        testing_support::spinEventLoop(100);
        EXPECT_EQ(counted, atAbort);
        EXPECT_FALSE(completed);
        // The connection is usable again at once.
        Exchange after;
        get(connection, server.url("/small"), after);
        EXPECT_EQ(after.status, 200);
        EXPECT_EQ(after.counted, 5);
    }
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
