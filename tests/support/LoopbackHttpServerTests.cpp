#include "support/LoopbackHttpServer.h"
#include "support/TestSupport.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QHostAddress>
#include <QTcpSocket>

#include <gtest/gtest.h>

using testing_support::LoopbackHttpServer;
using testing_support::waitUntil;
using Response = LoopbackHttpServer::Response;

namespace {

struct Fetched
{
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QByteArray body;
    QUrl finalUrl;
    int readyReads = 0;
};

Fetched fetch(const QString &url, QByteArray method = "GET",
              const std::optional<QSslConfiguration> &tls = std::nullopt)
{
    // A manager of its own: no connection or TLS session is carried from one fetch to the next.
    QNetworkAccessManager manager;
    QNetworkRequest request {QUrl(url)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    if (tls)
        request.setSslConfiguration(*tls);
    QNetworkReply *reply = manager.sendCustomRequest(request, method);
    Fetched fetched;
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        ++fetched.readyReads;
        fetched.body += reply->readAll();
    });
    EXPECT_TRUE(waitUntil([&] { return reply->isFinished(); }, 20000)) << url.toStdString();
    fetched.body += reply->readAll();
    fetched.error = reply->error();
    fetched.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    fetched.finalUrl = reply->url();
    delete reply;
    return fetched;
}

} // namespace

TEST(LoopbackHttpServer, ShapesOfTheBodyArriveWhole)
{
    const QByteArray text = QByteArray("the quick brown fox ").repeated(500);
    struct Case
    {
        const char *name;
        Response response;
    };
    const auto with = [&](auto change) {
        Response response = Response::text(200, text);
        change(response);
        return response;
    };
    const std::vector<Case> cases = {
        {"plain", Response::text(200, text)},
        {"chunked", with([](Response &r) { r.chunkSize = 333; })},
        {"slow chunks", with([](Response &r) { r.chunkSize = 4000; r.chunkIntervalMs = 5; })},
        {"gzip", with([](Response &r) { r.gzip = true; })},
        {"gzip and chunked", with([](Response &r) { r.gzip = true; r.chunkSize = 100; })},
        {"until the close", with([](Response &r) { r.untilClose = true; })},
    };
    LoopbackHttpServer server;
    for (const Case &c : cases) {
        server.setResponse("/body", c.response);
        const int before = server.requestCount();
        const Fetched fetched = fetch(server.url(QStringLiteral("/body")));
        EXPECT_EQ(fetched.error, QNetworkReply::NoError) << c.name;
        EXPECT_EQ(fetched.body, text) << c.name;
        // The network manager now and then asks once more when the close comes in the same
        // breath as the whole answer; every other shape is asked for once.
        if (c.response.untilClose)
            EXPECT_GE(server.requestCount() - before, 1) << c.name;
        else
            EXPECT_EQ(server.requestCount() - before, 1) << c.name;
    }
}

TEST(LoopbackHttpServer, AStalledBodyComesAByteAtATime)
{
    LoopbackHttpServer server;
    Response response = Response::text(200, "slowly");
    response.byteIntervalMs = 30;
    server.setResponse("/stall", response);
    const Fetched fetched = fetch(server.url(QStringLiteral("/stall")));
    EXPECT_EQ(fetched.body, "slowly");
    EXPECT_GT(fetched.readyReads, 1) << "the bytes come in pieces, not at once";

    // The head too, a byte at a time: a client sees it in pieces.
    response.byteIntervalMs = 2;
    response.slowHead = true;
    server.setResponse("/slow-head", response);
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(socket.waitForConnected(5000));
    socket.write("GET /slow-head HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray received;
    int pieces = 0;
    while (!received.endsWith("slowly") && socket.waitForReadyRead(5000)) {
        received += socket.readAll();
        ++pieces;
    }
    EXPECT_TRUE(received.startsWith("HTTP/1.1 200 ")) << received.constData();
    EXPECT_TRUE(received.endsWith("\r\n\r\nslowly")) << received.constData();
    EXPECT_GT(pieces, 10) << "the head comes in pieces, not at once";
}

TEST(LoopbackHttpServer, WritesARawAnswerAsItStandsAndCloses)
{
    LoopbackHttpServer server({.keepAlive = true});
    const QByteArray answer = "HTTP/1.0 200 OK\r\nX-Odd: yes\r\n\r\nuntil the close";
    server.setResponse("/raw", Response::rawAnswer(answer));
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(socket.waitForConnected(5000));
    socket.write("GET /raw HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray received;
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(5000))
        received += socket.readAll();
    received += socket.readAll();
    EXPECT_EQ(received, answer);
    EXPECT_NE(socket.state(), QAbstractSocket::ConnectedState) << "the close ends the answer";
}

TEST(LoopbackHttpServer, StreamsALargeBodyItDescribes)
{
    LoopbackHttpServer server;
    constexpr qint64 size = 24 * 1024 * 1024 + 7;
    Response response;
    response.streamedSize = size;
    server.setResponse("/large", response);
    const Fetched fetched = fetch(server.url(QStringLiteral("/large")));
    ASSERT_EQ(fetched.body.size(), size);
    EXPECT_EQ(fetched.body, LoopbackHttpServer::streamedBody(0, size));
    EXPECT_EQ(LoopbackHttpServer::streamedBody(16 * 3 + 2, 20),
              LoopbackHttpServer::streamedBody(0, 100).mid(16 * 3 + 2, 20));
}

TEST(LoopbackHttpServer, CutsAnAnswerShortWhenAsked)
{
    LoopbackHttpServer server;
    Response response = Response::text(200, QByteArray(1000, 'x'));
    response.closeAfterBodyBytes = 100;
    server.setResponse("/cut", response);
    const Fetched fetched = fetch(server.url(QStringLiteral("/cut")));
    EXPECT_NE(fetched.error, QNetworkReply::NoError);
    EXPECT_LE(fetched.body.size(), 100);
}

TEST(LoopbackHttpServer, RedirectsAndHeads)
{
    LoopbackHttpServer server;
    server.setResponse("/old", Response::redirect(301, "/new"));
    server.setResponse("/new", Response::text(200, "moved here"));
    const Fetched moved = fetch(server.url(QStringLiteral("/old")));
    EXPECT_EQ(moved.body, "moved here");
    EXPECT_EQ(moved.finalUrl.path(), QStringLiteral("/new"));

    const Fetched head = fetch(server.url(QStringLiteral("/new")), "HEAD");
    EXPECT_EQ(head.status, 200);
    EXPECT_TRUE(head.body.isEmpty());
    EXPECT_EQ(server.requests().last().method, "HEAD");
}

TEST(LoopbackHttpServer, KeepsConnectionsAliveOnlyWhenAsked)
{
    for (const bool keepAlive : {false, true}) {
        LoopbackHttpServer server(LoopbackHttpServer::Options {.keepAlive = keepAlive});
        server.setResponse("/", Response::text(200, "hello"));
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, server.port());
        ASSERT_TRUE(socket.waitForConnected(5000));
        // Two requests in one write: the second is answered only on a kept connection.
        socket.write("GET / HTTP/1.1\r\nHost: x\r\n\r\nGET /?again HTTP/1.1\r\nHost: x\r\n\r\n");
        QByteArray received;
        waitUntil([&] {
            socket.waitForReadyRead(20);
            received += socket.readAll();
            return received.count("hello") == 2 || socket.state() != QTcpSocket::ConnectedState;
        });
        received += socket.readAll();
        EXPECT_EQ(received.count("hello"), keepAlive ? 2 : 1) << received.toStdString();
        EXPECT_EQ(server.requestCount(), keepAlive ? 2 : 1);
        EXPECT_EQ(server.connectionCount(), 1);
    }
}

TEST(LoopbackHttpServer, ServesTlsWithTheTestAuthority)
{
    LoopbackHttpServer server(LoopbackHttpServer::Options {.tls = true});
    server.setResponse("/secure", Response::json(200, R"({"ok":true})"));
    ASSERT_TRUE(server.baseUrl().startsWith(QStringLiteral("https://127.0.0.1:")));

    const Fetched trusted = fetch(server.url(QStringLiteral("/secure")), "GET",
                                  LoopbackHttpServer::clientTlsConfiguration());
    EXPECT_EQ(trusted.error, QNetworkReply::NoError);
    EXPECT_EQ(trusted.body, R"({"ok":true})");

    // Without the authority the certificate is refused, as any unknown issuer would be.
    const Fetched untrusted = fetch(server.url(QStringLiteral("/secure")));
    EXPECT_EQ(untrusted.error, QNetworkReply::SslHandshakeFailedError);
    EXPECT_FALSE(LoopbackHttpServer::testAuthority().isNull());
    EXPECT_TRUE(LoopbackHttpServer::testAuthority().isSelfSigned());
}
