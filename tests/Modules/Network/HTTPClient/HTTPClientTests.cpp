// The request sender against a server on loopback started by each test.
#include "Modules/Network/HTTPClient/HTTPClient.h"
#include "Modules/Network/HTTPClient/HTTPRequestParser.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QUrl>

#include <memory>

using testing_support::LoopbackHttpServer;
using Answer = LoopbackHttpServer::Response;

namespace {

class HTTPClientTest : public testing::Test
{
protected:
    HTTPClient client;
    LoopbackHttpServer server;

    HTTPClient::Result run(const HTTPRequest &request)
    {
        std::optional<HTTPClient::Result> outcome;
        QObject runObject;
        client.send(request, &runObject, [&](HTTPClient::Result r) { outcome.emplace(std::move(r)); });
        EXPECT_TRUE(testing_support::waitUntil([&] { return outcome.has_value(); }, 15000));
        if (!outcome)
            return HTTPClientError {HTTPClientError::Kind::network, QStringLiteral("no outcome")};
        return std::move(*outcome);
    }

    HTTPRequest parsed(const QString &text)
    {
        const QList<HTTPRequest> requests = HTTPRequestParser::parse(
            text, {}, {{QStringLiteral("base"), server.baseUrl()}});
        EXPECT_EQ(requests.size(), 1);
        return requests.value(0);
    }
};

TEST_F(HTTPClientTest, AResponseCarriesStatusHeadersCookiesAndBody)
{
    Answer answer = Answer::json(201, R"({"b":2,"a":1})");
    answer.headers.append(QPair<QByteArray, QByteArray>("Set-Cookie", "session=abc; Path=/"));
    answer.headers.append(QPair<QByteArray, QByteArray>("Set-Cookie", "theme=dark"));
    answer.headers.append(QPair<QByteArray, QByteArray>("Set-Cookie", "elsewhere=1; Domain=example.org"));
    answer.headers.append(QPair<QByteArray, QByteArray>("X-Trace", "t1"));
    server.setResponse("/items", answer);
    const HTTPClient::Result result = run(parsed(
        "POST {{base}}/items?x=1\nX-Custom: one\nContent-Type: application/json\n\n{\"n\": 1}"));
    ASSERT_TRUE(result.ok()) << result.error().text.toStdString();
    const HTTPResponse &response = result.value();
    EXPECT_EQ(response.statusCode, 201);
    EXPECT_EQ(response.statusMessage, QStringLiteral("Created"));
    EXPECT_EQ(response.headers.value(QStringLiteral("X-Trace")), QStringLiteral("t1"));
    EXPECT_EQ(response.cookies, (QMap<QString, QString> {{"session", "abc"}, {"theme", "dark"}}));
    EXPECT_EQ(response.body, QByteArray(R"({"b":2,"a":1})"));
    EXPECT_EQ(response.responseSize, 13);
    EXPECT_GT(response.responseTime, 0.0);

    ASSERT_EQ(server.requestCount(), 1);
    const LoopbackHttpServer::Request sent = server.requests().first();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.target, "/items?x=1");
    EXPECT_EQ(sent.header("X-Custom"), "one");
    EXPECT_EQ(sent.body, "{\"n\": 1}");
}

TEST_F(HTTPClientTest, ErrorStatusesAreResponses)
{
    for (const int status : {404, 418, 500, 503}) {
        server.setResponse("/e", Answer::text(status, "nope"));
        const HTTPClient::Result result = run(parsed("GET {{base}}/e"));
        ASSERT_TRUE(result.ok()) << status;
        EXPECT_EQ(result.value().statusCode, status);
        EXPECT_EQ(result.value().body, QByteArray("nope"));
    }
}

TEST_F(HTTPClientTest, BodiesGoOnlyWithMethodsThatTakeThem)
{
    server.setResponse("/b", Answer::text(200, "ok"));
    ASSERT_TRUE(run(parsed("GET {{base}}/b\n\nignored")).ok());
    HTTPRequest emptyPost = parsed("POST {{base}}/b");
    emptyPost.body = QString();
    ASSERT_TRUE(run(emptyPost).ok());
    const QList<LoopbackHttpServer::Request> sent = server.requests();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_TRUE(sent[0].body.isEmpty());
    EXPECT_EQ(sent[1].method, "POST");
    EXPECT_TRUE(sent[1].body.isEmpty());
}

TEST_F(HTTPClientTest, CookiesSetByResponsesAreNeverSentBack)
{
    Answer answer = Answer::text(200, "ok");
    answer.headers.append(QPair<QByteArray, QByteArray>("Set-Cookie", "session=abc; Path=/"));
    server.setResponse("/c", answer);
    ASSERT_TRUE(run(parsed("GET {{base}}/c")).ok());
    ASSERT_TRUE(run(parsed("GET {{base}}/c")).ok());
    ASSERT_TRUE(run(parsed("GET {{base}}/c\nCookie: mine=1")).ok());
    const QList<LoopbackHttpServer::Request> sent = server.requests();
    ASSERT_EQ(sent.size(), 3);
    EXPECT_FALSE(sent[1].hasHeader("Cookie"));
    EXPECT_EQ(sent[2].header("Cookie"), "mine=1");
}

TEST_F(HTTPClientTest, RedirectsReportTheLastPage)
{
    Answer moved = Answer::text(302, "");
    moved.headers.append(QPair<QByteArray, QByteArray>("Location", "/final"));
    server.setResponse("/start", moved);
    server.setResponse("/final", Answer::text(200, "landed"));
    const HTTPClient::Result result = run(parsed("POST {{base}}/start\n\nform=1"));
    ASSERT_TRUE(result.ok()) << result.error().text.toStdString();
    EXPECT_EQ(result.value().statusCode, 200);
    EXPECT_EQ(result.value().body, QByteArray("landed"));
    const QList<LoopbackHttpServer::Request> sent = server.requests();
    ASSERT_EQ(sent.size(), 2);
    // A 302 after a POST fetches the target, as browsers do.
    EXPECT_EQ(sent[1].method, "GET");
    EXPECT_TRUE(sent[1].body.isEmpty());
}

TEST_F(HTTPClientTest, CredentialsStayWithTheirHostAcrossRedirects)
{
    const QString otherHost = QStringLiteral("http://localhost:%1").arg(server.port());
    Answer same = Answer::text(307, "");
    same.headers.append(QPair<QByteArray, QByteArray>("Location", "/away"));
    Answer away = Answer::text(307, "");
    away.headers.append(QPair<QByteArray, QByteArray>("Location", (otherHost + QStringLiteral("/end")).toUtf8()));
    server.setResponse("/same", same);
    server.setResponse("/away", away);
    server.setResponse("/end", Answer::text(200, "end"));
    const HTTPClient::Result result = run(parsed(
        "GET {{base}}/same\nAuthorization: Bearer secret\nCookie: id=1\nX-Keep: yes"));
    ASSERT_TRUE(result.ok()) << result.error().text.toStdString();
    const QList<LoopbackHttpServer::Request> sent = server.requests();
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent[1].header("Authorization"), "Bearer secret");
    EXPECT_EQ(sent[1].header("Cookie"), "id=1");
    EXPECT_FALSE(sent[2].hasHeader("Authorization"));
    EXPECT_FALSE(sent[2].hasHeader("Cookie"));
    EXPECT_EQ(sent[2].header("X-Keep"), "yes");
}

TEST_F(HTTPClientTest, ARedirectLoopEndsAtTheCap)
{
    Answer loop = Answer::text(302, "");
    loop.headers.append(QPair<QByteArray, QByteArray>("Location", "/loop"));
    server.setResponse("/loop", loop);
    const HTTPClient::Result result = run(parsed("GET {{base}}/loop"));
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(result.error().text.contains(QStringLiteral("redirected more than 16 times")))
        << result.error().text.toStdString();
    EXPECT_EQ(server.requestCount(), HTTPClient::maxRedirects + 1);
}

TEST_F(HTTPClientTest, RequestsThatCannotBeSentAreRefusedBeforeSending)
{
    HTTPRequest empty = parsed("GET {{base}}/x");
    empty.url.clear();
    const HTTPClient::Result noURL = run(empty);
    ASSERT_FALSE(noURL.ok());
    EXPECT_EQ(noURL.error().text, QStringLiteral("Invalid URL: "));

    const HTTPClient::Result unresolved = run(parsed("GET {{base}}/{{missing}}"));
    ASSERT_FALSE(unresolved.ok());
    EXPECT_EQ(unresolved.error().kind, HTTPClientError::Kind::invalidURL);

    // A value taken from a response may hold a line break: it would smuggle fields in.
    for (const auto &[name, value] : std::vector<std::pair<QString, QString>> {
             {"X-Token", "a\r\nX-Evil: 1"}, {"X-Token", "a\nb"}, {"Bad\rName", "v"}}) {
        HTTPRequest request = parsed("GET {{base}}/x");
        request.headers.insert(name, value);
        const HTTPClient::Result refused = run(request);
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error().kind, HTTPClientError::Kind::invalidHeader);
        EXPECT_TRUE(refused.error().text.contains(u"line break"));
    }
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(HTTPClientTest, TheTotalLimitEndsASlowAnswer)
{
    Answer slow = Answer::text(200, "late");
    slow.delayMs = 3000;
    server.setResponse("/slow", slow);
    client.totalLimit = std::chrono::milliseconds(300);
    const HTTPClient::Result result = run(parsed("GET {{base}}/slow"));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind, HTTPClientError::Kind::network);
    EXPECT_TRUE(result.error().text.contains(u"timed out")) << result.error().text.toStdString();
}

TEST_F(HTTPClientTest, EndingARunStopsTheTransferWithoutAnOutcome)
{
    Answer slow = Answer::text(200, "late");
    slow.delayMs = 1500;
    server.setResponse("/slow", slow);
    bool called = false;
    auto runObject = std::make_unique<QObject>();
    client.send(parsed("GET {{base}}/slow"), runObject.get(), [&](HTTPClient::Result) { called = true; });
    ASSERT_TRUE(testing_support::waitUntil([&] { return server.requestCount() == 1; }, 5000));
    runObject.reset();
    testing_support::spinEventLoop(2000);
    EXPECT_FALSE(called);
}

TEST(HTTPClientCookies, OnlyCookiesForTheResponsesHost)
{
    const QList<QPair<QByteArray, QByteArray>> fields {
        {"set-cookie", "a=1; Domain=.example.org\nb=2"}, {"Set-Cookie", "a=3"},
        {"Set-Cookie", "c=4; Domain=other.net"}, {"X", "d=5"}};
    EXPECT_EQ(HTTPClient::parseCookies(fields, QUrl(QStringLiteral("https://api.example.org/x"))),
              (QMap<QString, QString> {{"a", "3"}, {"b", "2"}}));
    EXPECT_TRUE(HTTPClient::parseCookies(fields, QUrl()).isEmpty());
}

} // namespace
