// The crawl's HTTP client against loopback servers: framings and encodings, redirects, time
// limits, kept-alive connections and their races, TLS, and aborting.
#include "Modules/Network/WebsiteAudit/WebsiteCrawlClient.h"

#include "support/LoopbackHttpServer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QSslConfiguration>
#include <QTcpServer>

#include <atomic>
#include <zlib.h>

namespace {

using testing_support::LoopbackHttpServer;
using Response = LoopbackHttpServer::Response;

WebsiteCrawlRequest requestFor(const QString &url)
{
    WebsiteCrawlRequest request;
    request.url = url;
    request.transferTimeoutMs = 3000;
    request.totalTimeoutMs = 6000;
    return request;
}

// Sends REQUEST and waits for its answer.
WebsiteCrawlResponse fetch(WebsiteCrawlClient &client, WebsiteCrawlRequest request)
{
    auto got = std::make_shared<std::optional<WebsiteCrawlResponse>>();
    client.send(std::move(request), [got](WebsiteCrawlResponse response) { *got = std::move(response); });
    EXPECT_TRUE(testing_support::waitUntil([&] { return got->has_value(); }, 10000));
    return got->value_or(WebsiteCrawlResponse{});
}

Response html(const QByteArray &body)
{
    Response response = Response::text(200, body);
    response.headers = {{"Content-Type", "text/html"}};
    return response;
}

QByteArray deflated(const QByteArray &data, int windowBits)
{
    z_stream stream{};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&stream, uLong(data.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

TEST(WebsiteCrawlClient, ReadsEveryFramingAndEncodingAndKeepsItsLimits)
{
    const QByteArray longText = QByteArray("The quick brown fox jumps over the lazy dog. ").repeated(80);
    struct Case
    {
        const char *name;
        QByteArray path;
        Response response;
        QByteArray method = "GET";
        bool discardBody = false;
        qint64 maximumBodyBytes = -1;
        int transferTimeoutMs = 3000;
        int totalTimeoutMs = 6000;
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
        int status = 200;
        QByteArray body;
        QByteArray finalPath; // empty: the path asked for
        bool tooLarge = false;
    };
    Response chunked = html(longText);
    chunked.chunkSize = 100;
    Response gzip = html(longText);
    gzip.gzip = true;
    Response chunkedGzip = html(longText);
    chunkedGzip.chunkSize = 37;
    chunkedGzip.gzip = true;
    Response headOnly = html(longText);
    Response notModified{304, {{"Content-Length", "10"}}, {}};
    Response truncated = html(longText);
    truncated.closeAfterBodyBytes = 100;
    Response bomb = html(QByteArray(200 * 1024, 'a'));
    bomb.gzip = true;
    Response silent = html("late");
    silent.delayMs = 1500;
    Response trickle = html(QByteArray(200, 't'));
    trickle.byteIntervalMs = 30;
    Response loop = Response::redirect(302, "/loop");
    loop.body = "again";

    const std::vector<Case> cases = {
        {"content length", "/plain", html("hello"), "GET", false, -1, 3000, 6000, {}, 200, "hello"},
        {"chunked", "/chunked", chunked, "GET", false, -1, 3000, 6000, {}, 200, longText},
        {"gzip", "/gzip", gzip, "GET", false, -1, 3000, 6000, {}, 200, longText},
        {"chunked gzip", "/chunked-gzip", chunkedGzip, "GET", false, -1, 3000, 6000, {}, 200, longText},
        {"HEAD reads no body", "/head", headOnly, "HEAD", false, -1, 3000, 6000, {}, 200, {}},
        {"304 reads no body", "/not-modified", notModified, "GET", false, -1, 3000, 6000, {}, 304, {}},
        {"204", "/no-content", Response{204, {}, {}}, "GET", false, -1, 3000, 6000, {}, 204, {}},
        {"checks drop bodies", "/discarded", html(longText), "GET", true, -1, 3000, 6000, {}, 200, {}},
        {"redirect chain", "/r1", {}, "GET", false, -1, 3000, 6000, {}, 200, "end", "/deeper/final"},
        {"redirect without Location is the answer", "/moved", Response{301, {}, "moved"}, "GET", false, -1,
         3000, 6000, {}, 301, "moved"},
        {"redirect to another scheme is the answer", "/ftp", Response::redirect(301, "ftp://127.0.0.1/x"),
         "GET", false, -1, 3000, 6000, {}, 301, {}},
        {"too many redirects: the last is the answer", "/loop", loop, "GET", false, -1, 3000, 6000, {}, 302,
         "again"},
        {"truncated body", "/truncated", truncated, "GET", false, -1, 3000, 6000,
         QNetworkReply::RemoteHostClosedError, 200, {}},
        {"dropped", "/dropped", Response::dropped(), "GET", false, -1, 3000, 6000,
         QNetworkReply::RemoteHostClosedError, 0, {}},
        {"body over the cap", "/large", html(longText), "GET", false, 1000, 3000, 6000, {}, 200, {}, {}, true},
        {"decoded body over the cap", "/bomb", bomb, "GET", false, 64 * 1024, 3000, 6000, {}, 200, {}, {}, true},
        {"silence", "/silent", silent, "GET", false, -1, 300, 6000, QNetworkReply::TimeoutError, 0, {}},
        {"slow body past the total limit", "/trickle", trickle, "GET", false, -1, 300, 800,
         QNetworkReply::TimeoutError, 200, {}},
    };

    for (const bool keepAlive : {false, true}) {
        LoopbackHttpServer server({.tls = false, .keepAlive = keepAlive});
        for (const Case &c : cases) {
            if (!c.path.startsWith("/r"))
                server.setResponse(c.path, c.response);
        }
        server.setResponse("/r1", Response::redirect(301, "/r2"));
        server.setResponse("/r2", Response::redirect(308, server.url(u"/deeper/r3"_qs).toUtf8()));
        server.setResponse("/deeper/r3", Response::redirect(307, "final#fragment"));
        server.setResponse("/deeper/final", html("end"));

        WebsiteCrawlClient client("Crawl Test/1.0", 6);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (keepAlive ? " (keep-alive)" : ""));
            WebsiteCrawlRequest request = requestFor(server.url(QString::fromUtf8(c.path)));
            request.method = c.method;
            request.discardBody = c.discardBody;
            request.maximumBodyBytes = c.maximumBodyBytes;
            request.transferTimeoutMs = c.transferTimeoutMs;
            request.totalTimeoutMs = c.totalTimeoutMs;
            const WebsiteCrawlResponse response = fetch(client, request);
            EXPECT_EQ(response.error, c.error) << response.errorText.toStdString();
            EXPECT_EQ(response.bodyTooLarge, c.tooLarge);
            EXPECT_EQ(response.status, c.status);
            EXPECT_EQ(response.body, c.body);
            if (c.error == QNetworkReply::NoError && !c.tooLarge) {
                EXPECT_EQ(response.url, server.url(QString::fromUtf8(c.finalPath.isEmpty() ? c.path : c.finalPath)));
            }
        }
        // Fifty redirects are followed, then the redirect itself is the answer.
        int loops = 0;
        for (const auto &request : server.requests()) {
            loops += request.path == "/loop";
            EXPECT_EQ(request.header("User-Agent"), QByteArray("Crawl Test/1.0"));
            EXPECT_EQ(request.header("Accept-Encoding"), QByteArray("gzip, deflate"));
            EXPECT_FALSE(request.hasHeader("Cookie"));
        }
        EXPECT_EQ(loops, WebsiteCrawlClient::maximumRedirects + 1);
    }
}

TEST(WebsiteCrawlClient, KeepsConnectionsAliveUpToItsLimitPerHost)
{
    LoopbackHttpServer server({.tls = false, .keepAlive = true});
    Response slow = html("slow");
    slow.delayMs = 50;
    server.setResponse("/slow", slow);
    server.setResponse("/page", html("page"));
    WebsiteCrawlClient client("Crawl Test/1.0", 6);
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(fetch(client, requestFor(server.url(u"/page"_qs))).status, 200);
    EXPECT_EQ(server.connectionCount(), 1);

    int answered = 0;
    for (int i = 0; i < 12; ++i) {
        client.send(requestFor(server.url(u"/slow"_qs)), [&answered](const WebsiteCrawlResponse &response) {
            answered += response.succeeded() && response.body == "slow";
        });
    }
    ASSERT_TRUE(testing_support::waitUntil([&] { return answered == 12; }));
    EXPECT_EQ(server.connectionCount(), 6);
    EXPECT_EQ(client.openConnectionCount(), 6);

    // A request with a Range header carries it; the connection is reused for it.
    WebsiteCrawlRequest ranged = requestFor(server.url(u"/page"_qs));
    ranged.headers.append(qMakePair(QByteArray("Range"), QByteArray("bytes=0-0")));
    EXPECT_EQ(fetch(client, ranged).status, 200);
    EXPECT_EQ(server.requests().last().header("Range"), QByteArray("bytes=0-0"));
    EXPECT_EQ(server.connectionCount(), 6);
}

TEST(WebsiteCrawlClient, RetriesOnceWhenAKeptConnectionClosesUnanswered)
{
    struct Case
    {
        const char *name;
        bool warmFirst; // a first request leaves the connection open for reuse
        int drops; // how many times the path hangs up before it answers
        QNetworkReply::NetworkError error;
        int requests; // of the path, retry included
        int connections;
    };
    const Case cases[] = {
        {"server closed the kept connection", true, 1, QNetworkReply::NoError, 2, 2},
        {"retried only once", true, 100, QNetworkReply::RemoteHostClosedError, 2, 2},
        {"a fresh connection is not retried", false, 100, QNetworkReply::RemoteHostClosedError, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackHttpServer server({.tls = false, .keepAlive = true});
        auto drops = std::make_shared<std::atomic<int>>(c.drops);
        server.setHandler([drops](const LoopbackHttpServer::Request &request) {
            if (request.path == "/flaky" && drops->fetch_sub(1) > 0)
                return Response::dropped();
            return html("fine");
        });
        WebsiteCrawlClient client("Crawl Test/1.0", 6);
        if (c.warmFirst) {
            ASSERT_TRUE(fetch(client, requestFor(server.url(u"/warm"_qs))).succeeded());
        }
        const WebsiteCrawlResponse response = fetch(client, requestFor(server.url(u"/flaky"_qs)));
        EXPECT_EQ(response.error, c.error);
        EXPECT_EQ(response.errorText.isEmpty(), c.error == QNetworkReply::NoError);
        int requests = 0;
        for (const auto &request : server.requests())
            requests += request.path == "/flaky";
        EXPECT_EQ(requests, c.requests);
        EXPECT_EQ(server.connectionCount(), c.connections);
    }
}

TEST(WebsiteCrawlClient, ReadsAnswersNoWellBehavedServerWrites)
{
    const QByteArray text = QByteArray("deflated text ").repeated(40);
    struct Case
    {
        const char *name;
        QByteArray answer;
        QNetworkReply::NetworkError error;
        int status;
        QByteArray body;
    };
    const std::vector<Case> cases = {
        {"body until close", "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\nuntil the end", {}, 200, "until the end"},
        {"interim answer first", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", {}, 200, "ok"},
        {"deflate with zlib wrapper",
         "HTTP/1.1 200 OK\r\nContent-Encoding: deflate\r\nContent-Length: " + QByteArray::number(deflated(text, 15).size())
             + "\r\n\r\n" + deflated(text, 15),
         {}, 200, text},
        {"raw deflate",
         "HTTP/1.1 200 OK\r\nContent-Encoding: deflate\r\nContent-Length: " + QByteArray::number(deflated(text, -15).size())
             + "\r\n\r\n" + deflated(text, -15),
         {}, 200, text},
        {"headers in any case, folded", "HTTP/1.1 200 OK\r\ncontent-LENGTH: 4\r\nX-Robots-Tag: noindex,\r\n  nofollow\r\n\r\nbody",
         {}, 200, "body"},
        {"not HTTP", "SSH-2.0-OpenSSH\r\n\r\n", QNetworkReply::ProtocolFailure, 0, {}},
        {"conflicting lengths", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\nabc",
         QNetworkReply::ProtocolFailure, 200, {}},
        {"bad chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", QNetworkReply::ProtocolFailure, 200, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackHttpServer server;
        server.setResponse("/", Response::rawAnswer(c.answer));
        WebsiteCrawlClient client("Crawl Test/1.0", 6);
        const WebsiteCrawlResponse response = fetch(client, requestFor(server.url(u"/"_qs)));
        EXPECT_EQ(response.error, c.error) << response.errorText.toStdString();
        EXPECT_EQ(response.status, c.status);
        if (c.error == QNetworkReply::NoError) {
            EXPECT_EQ(response.body, c.body);
        }
    }

    // Repeated headers read as one, joined with commas.
    LoopbackHttpServer repeated;
    repeated.setResponse("/", Response::rawAnswer("HTTP/1.1 200 OK\r\nx-robots-tag: noindex\r\nX-Robots-Tag: nofollow\r\n"
                                                  "Content-Length: 0\r\n\r\n"));
    WebsiteCrawlClient client("Crawl Test/1.0", 6);
    EXPECT_EQ(fetch(client, requestFor(repeated.url(u"/"_qs))).header("X-ROBOTS-TAG"), QByteArray("noindex, nofollow"));
}

TEST(WebsiteCrawlClient, AConnectionTheServerClosedWhileIdleIsNotUsedAgain)
{
    // Announces keep-alive, then hangs up after every answer.
    LoopbackHttpServer server({.tls = false, .keepAlive = true});
    server.setResponse("/", Response::rawAnswer("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: keep-alive\r\n\r\nok"));
    WebsiteCrawlClient client("Crawl Test/1.0", 6);
    for (int i = 0; i < 3; ++i) {
        const WebsiteCrawlResponse response = fetch(client, requestFor(server.url(u"/"_qs)));
        EXPECT_TRUE(response.succeeded()) << response.errorText.toStdString();
        EXPECT_EQ(response.body, "ok");
        testing_support::spinEventLoop(20);
    }
    EXPECT_EQ(server.connectionCount(), 3);
}

TEST(WebsiteCrawlClient, FailuresBeforeAnyAnswer)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString refused = u"http://127.0.0.1:" + QString::number(closed.serverPort()) + u"/";
    closed.close();
    struct Case
    {
        QString url;
        QNetworkReply::NetworkError error;
        QString text;
    };
    const Case cases[] = {
        {refused, QNetworkReply::ConnectionRefusedError, u"Connection refused"_qs},
        {u"ftp://127.0.0.1/file"_qs, QNetworkReply::ProtocolUnknownError, u"Protocol \"ftp\" is unknown"_qs},
        {u"http://127.0.0.1/a\r\nX-Injected: 1"_qs, QNetworkReply::ProtocolUnknownError, u"Protocol \"\" is unknown"_qs},
        {u"http:///no-host"_qs, QNetworkReply::ProtocolUnknownError, u"Protocol \"\" is unknown"_qs},
    };
    WebsiteCrawlClient client("Crawl Test/1.0", 6);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        bool inside = true;
        std::optional<WebsiteCrawlResponse> got;
        client.send(requestFor(c.url), [&](WebsiteCrawlResponse response) {
            EXPECT_FALSE(inside) << "answered inside send()";
            got = std::move(response);
        });
        inside = false;
        ASSERT_TRUE(testing_support::waitUntil([&] { return got.has_value(); }));
        EXPECT_EQ(got->error, c.error);
        EXPECT_EQ(got->errorText, c.text);
        EXPECT_EQ(got->status, 0);
    }
}

// Trusts the test authority for the life of the object, as the crawler's sockets use the
// default configuration.
struct TrustTestAuthority
{
    TrustTestAuthority() : saved(QSslConfiguration::defaultConfiguration())
    {
        QSslConfiguration::setDefaultConfiguration(LoopbackHttpServer::clientTlsConfiguration());
    }
    ~TrustTestAuthority() { QSslConfiguration::setDefaultConfiguration(saved); }
    QSslConfiguration saved;
};

TEST(WebsiteCrawlClient, VerifiesTheServerAndNeverFollowsHttpsToHttp)
{
    LoopbackHttpServer secure({.tls = true, .keepAlive = true});
    LoopbackHttpServer plain({.tls = false, .keepAlive = true});
    secure.setResponse("/page", html("secure"));
    secure.setResponse("/down", Response::redirect(301, plain.url(u"/target"_qs).toUtf8()));
    plain.setResponse("/up", Response::redirect(302, secure.url(u"/page"_qs).toUtf8()));
    plain.setResponse("/target", html("plain"));
    {
        // An authority nobody trusts: the handshake fails.
        WebsiteCrawlClient client("Crawl Test/1.0", 6);
        const WebsiteCrawlResponse response = fetch(client, requestFor(secure.url(u"/page"_qs)));
        EXPECT_EQ(response.error, QNetworkReply::SslHandshakeFailedError);
        EXPECT_TRUE(response.errorText.startsWith(u"SSL handshake failed: ")) << response.errorText.toStdString();
    }
    TrustTestAuthority trust;
    const int refusedConnections = secure.connectionCount();
    WebsiteCrawlClient client("Crawl Test/1.0", 6);
    for (int i = 0; i < 3; ++i) {
        const WebsiteCrawlResponse response = fetch(client, requestFor(secure.url(u"/page"_qs)));
        EXPECT_TRUE(response.succeeded()) << response.errorText.toStdString();
        EXPECT_EQ(response.body, "secure");
    }
    EXPECT_EQ(secure.connectionCount() - refusedConnections, 1);

    const WebsiteCrawlResponse up = fetch(client, requestFor(plain.url(u"/up"_qs)));
    EXPECT_EQ(up.status, 200);
    EXPECT_EQ(up.url, secure.url(u"/page"_qs));

    // The redirect is the answer; it names where it pointed, and nothing goes there.
    const WebsiteCrawlResponse down = fetch(client, requestFor(secure.url(u"/down"_qs)));
    EXPECT_TRUE(down.succeeded());
    EXPECT_EQ(down.status, 301);
    EXPECT_EQ(down.url, plain.url(u"/target"_qs));
    for (const auto &request : plain.requests())
        EXPECT_NE(request.path, QByteArray("/target"));
}

TEST(WebsiteCrawlClient, AbortEndsEverythingAtOnceEvenFromACallback)
{
    LoopbackHttpServer server({.tls = false, .keepAlive = true});
    Response slow = html("slow");
    slow.delayMs = 300;
    server.setResponse("/slow", slow);
    server.setResponse("/fast", html("fast"));
    WebsiteCrawlClient client("Crawl Test/1.0", 6);
    int answers = 0;
    for (int i = 0; i < 4; ++i)
        client.send(requestFor(server.url(u"/slow"_qs)), [&](const WebsiteCrawlResponse &) { ++answers; });
    testing_support::spinEventLoop(50);
    client.abortAll();
    EXPECT_EQ(client.openConnectionCount(), 0);
    testing_support::spinEventLoop(500);
    EXPECT_EQ(answers, 0);

    // The first answer aborts the rest from inside its callback, and the client goes on.
    bool first = false;
    client.send(requestFor(server.url(u"/fast"_qs)), [&](const WebsiteCrawlResponse &response) {
        first = response.succeeded();
        client.abortAll();
    });
    client.send(requestFor(server.url(u"/slow"_qs)), [&](const WebsiteCrawlResponse &) { ++answers; });
    ASSERT_TRUE(testing_support::waitUntil([&] { return first; }));
    testing_support::spinEventLoop(500);
    EXPECT_EQ(answers, 0);
    EXPECT_TRUE(fetch(client, requestFor(server.url(u"/fast"_qs))).succeeded());
}

} // namespace
