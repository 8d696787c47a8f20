// The vendor web-service client and review submission against a local HTTP server.
#include "Platform/TCPLowDelay.h"
#include "Platform/UserDefaults.h"
#include "Services/APIClient.h"
#include "Services/QtPrinters.h"
#include "Services/HTTPTransport.h"
#include "Services/ReviewManager.h"
#include "Services/ServiceHosts.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestSupport.h"

#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

using testing_support::LoopbackHttpServer;
using Response = LoopbackHttpServer::Response;

namespace {

struct Empty
{
    static std::optional<Empty> decode(const QByteArray &body)
    {
        return CreateReviewResponse::decode(body) ? std::optional<Empty>(Empty {}) : std::nullopt;
    }
};

// Runs one perform() and waits for its outcome.
std::optional<APIError> perform(const QString &url, const http_transport::Headers &headers = {})
{
    std::optional<std::optional<APIError>> outcome;
    APIClient::perform<Empty>(url, "POST", QJsonObject {{QStringLiteral("k"), 1}}, headers, nullptr,
                              [&outcome](ServiceResult<Empty, APIError> result) {
                                  outcome = result ? std::nullopt
                                                   : std::optional<APIError>(result.error());
                              });
    EXPECT_TRUE(testing_support::waitUntil([&] { return outcome.has_value(); }, 10000));
    return outcome.value_or(APIError {APIError::Kind::Transport, QStringLiteral("no outcome")});
}

} // namespace

TEST(APIClient, AnswersBecomeSuccessOrTheirErrorText)
{
    struct Case
    {
        const char *name;
        Response response;
        std::optional<QString> error;
    };
    const std::vector<Case> cases = {
        {"created", Response::json(201, "{}"), std::nullopt},
        {"created-members", Response::json(200, "{\"id\": 5}"), std::nullopt},
        {"created-empty", Response::json(201, ""),
         QStringLiteral("The data couldn't be read because it isn't in the correct format.")},
        {"created-array", Response::json(201, "[]"),
         QStringLiteral("The data couldn't be read because it isn't in the correct format.")},
        {"detail",
         Response::json(422, "{\"title\": \"Invalid\", \"detail\": \"Rating must be 1-5\"}"),
         QStringLiteral("Rating must be 1-5")},
        {"title",
         Response::json(
             400, "{\"type\": \"about:blank\", \"title\": \"Bad Request\", \"detail\": null}"),
         QStringLiteral("Bad Request")},
        {"neither", Response::json(409, "{\"status\": 409}"), QStringLiteral("Unknown error")},
        {"plain", Response::text(500, "oops"), QStringLiteral("HTTP 500: oops")},
        {"empty", Response::text(500, ""), QStringLiteral("HTTP 500: ")},
        // A status given as text spoils the problem body.
        {"string-status", Response::json(503, "{\"status\": \"503\", \"detail\": \"down\"}"),
         QStringLiteral("HTTP 503: {\"status\": \"503\", \"detail\": \"down\"}")},
        {"binary", Response::text(502, QByteArray("\xff\xfe", 2)),
         QStringLiteral("HTTP 502: <no response body>")},
    };
    LoopbackHttpServer server;
    for (const Case &c : cases)
        server.setResponse(QByteArray("/") + c.name, c.response);
    for (const Case &c : cases) {
        const std::optional<APIError> error
            = perform(server.url(QStringLiteral("/") + QLatin1String(c.name)));
        EXPECT_EQ(error.has_value(), c.error.has_value()) << c.name;
        if (error && c.error) {
            EXPECT_EQ(error->description(), *c.error) << c.name;
        }
    }
}

TEST(APIClient, SendsCompactJsonAndItsOwnContentType)
{
    LoopbackHttpServer server;
    server.setResponse("/x", Response::json(200, "{}"));
    EXPECT_EQ(perform(server.url(QStringLiteral("/x")),
                      {{"content-type", "text/plain"}, {"X-Extra", "yes"}}),
              std::nullopt);
    ASSERT_EQ(server.requestCount(), 1);
    const auto request = server.requests().first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.header("X-Extra"), "yes");
    int contentTypes = 0;
    for (const auto &header : request.headers)
        contentTypes += header.first.compare("content-type", Qt::CaseInsensitive) == 0;
    EXPECT_EQ(contentTypes, 1);
    EXPECT_EQ(request.body, "{\"k\":1}");
}

TEST(APIClient, NoConnectionIsTheNetworksOwnError)
{
    quint16 port = 0;
    {
        QTcpServer probe; // a port that nobody listens on once the probe is gone
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    const auto error = perform(QStringLiteral("http://127.0.0.1:%1/api").arg(port));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, APIError::Kind::Transport);
    EXPECT_FALSE(error->description().isEmpty());

    LoopbackHttpServer server;
    server.setResponse("/drop", Response::dropped());
    const auto dropped = perform(server.url(QStringLiteral("/drop")));
    ASSERT_TRUE(dropped);
    EXPECT_EQ(dropped->kind, APIError::Kind::Transport);
}

TEST(ReviewManager, PostsTheReviewToTheWebService)
{
    LoopbackHttpServer server;
    server.setResponse("/api/reviews", Response::json(201, "{}"));
    UserDefaults::standard().setString(QString::fromLatin1(ServiceHosts::kWebServiceKey),
                                       server.baseUrl() + QStringLiteral("/"));

    std::optional<std::optional<APIError>> outcome;
    ReviewManager::submitReview(5, QString(), QStringLiteral("Lovely \"tools\" ✓"), nullptr,
                                [&outcome](std::optional<APIError> error) { outcome = error; });
    ASSERT_TRUE(testing_support::waitUntil([&] { return outcome.has_value(); }, 10000));
    EXPECT_EQ(*outcome, std::nullopt);

    ASSERT_EQ(server.requestCount(), 1);
    const auto request = server.requests().first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/api/reviews");
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    EXPECT_EQ(body.value(QStringLiteral("product")).toString(), QStringLiteral("brindlex"));
    EXPECT_EQ(body.value(QStringLiteral("name")).toString(), QString());
    EXPECT_TRUE(body.contains(QStringLiteral("name")));
    EXPECT_EQ(body.value(QStringLiteral("review")).toString(),
              QStringLiteral("Lovely \"tools\" ✓"));
    EXPECT_EQ(body.value(QStringLiteral("rating")).toInt(), 5);
    EXPECT_EQ(body.value(QStringLiteral("machineId")).toString(), ReviewManager::machineId());
    EXPECT_FALSE(ReviewManager::machineId().isEmpty());

    server.setResponse("/api/reviews",
                       Response::json(422, "{\"detail\": \"Review is too short\"}"));
    outcome.reset();
    ReviewManager::submitReview(1, QStringLiteral("Ann"), QStringLiteral("x"), nullptr,
                                [&outcome](std::optional<APIError> error) { outcome = error; });
    ASSERT_TRUE(testing_support::waitUntil([&] { return outcome.has_value(); }, 10000));
    ASSERT_TRUE(*outcome);
    EXPECT_EQ((*outcome)->description(), QStringLiteral("Review is too short"));
}

TEST(ServiceHosts, DefaultsAreTheRealServices)
{
    for (const char *key :
         {ServiceHosts::kWebServiceKey, ServiceHosts::kAnthropicKey, ServiceHosts::kGeminiKey,
          ServiceHosts::kEncodingsStoreKey, ServiceHosts::kRDAPBootstrapKey})
        UserDefaults::standard().remove(QString::fromLatin1(key));
    EXPECT_EQ(ServiceHosts::webServiceBaseURL(), QStringLiteral("https://brindlex.app"));
    EXPECT_EQ(ServiceHosts::anthropicBaseURL(), QStringLiteral("https://api.anthropic.com"));
    EXPECT_EQ(ServiceHosts::geminiBaseURL(),
              QStringLiteral("https://generativelanguage.googleapis.com"));
    EXPECT_EQ(ServiceHosts::encodingsStoreBaseURL(),
              QStringLiteral("https://openaipublic.blob.core.windows.net"));
    EXPECT_EQ(ServiceHosts::rdapBootstrapBaseURL(), QStringLiteral("https://data.iana.org"));
}

TEST(HTTPTransport, EachRequestEndsWithinItsOwnLimits)
{
    struct Case
    {
        const char *name;
        int delayMs;
        int byteIntervalMs;
        std::chrono::milliseconds silence;
        std::chrono::milliseconds deadline;
        QString expected; // the failure's text contains it; empty: the body arrives
    };
    const Case cases[] = {
        {"a server that trickles past the deadline", 0, 150, std::chrono::seconds(60),
         std::chrono::milliseconds(800), QStringLiteral("no complete answer within 1 s")},
        {"a server that stays silent", 5000, 0, std::chrono::milliseconds(400),
         std::chrono::seconds(60), QStringLiteral("sent nothing for 1 s")},
        {"a slow answer inside both limits", 0, 20, std::chrono::seconds(5), std::chrono::seconds(30), {}},
        {"no total limit", 0, 20, std::chrono::seconds(5), std::chrono::milliseconds(0), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackHttpServer server;
        Response response = Response::text(200, "0123456789");
        response.delayMs = c.delayMs;
        response.byteIntervalMs = c.byteIntervalMs;
        server.setResponse("/slow", response);
        http_transport::Request request;
        request.url = QUrl(server.url(QStringLiteral("/slow")));
        request.timeout = c.silence;
        request.deadline = c.deadline;
        std::optional<http_transport::Result> outcome;
        http_transport::send(request, nullptr, [&outcome](http_transport::Result r) { outcome.emplace(std::move(r)); });
        ASSERT_TRUE(testing_support::waitUntil([&] { return outcome.has_value(); }, 15000));
        if (c.expected.isEmpty()) {
            ASSERT_TRUE(*outcome) << outcome->error().description().toStdString();
            EXPECT_EQ(outcome->value().body, "0123456789");
            continue;
        }
        ASSERT_FALSE(*outcome);
        EXPECT_EQ(outcome->error().code, QNetworkReply::TimeoutError);
        EXPECT_TRUE(outcome->error().description().contains(c.expected))
            << outcome->error().description().toStdString();
    }
}

// A redirect is followed by Qt, by the transport itself, or not at all: then it is the answer.
TEST(HTTPTransport, RedirectsAreFollowedAsTheRequestSays)
{
    using Redirects = http_transport::Request::Redirects;
    LoopbackHttpServer server;
    server.setResponse("/from", Response::redirect(302, "/to"));
    server.setResponse("/to", Response::text(200, "arrived"));
    const std::pair<Redirects, int> cases[] = {{Redirects::noLessSafe, 200}, {Redirects::any, 200},
                                               {Redirects::none, 302}};
    for (const auto &[redirects, status] : cases) {
        SCOPED_TRACE(int(redirects));
        http_transport::Request request;
        request.url = QUrl(server.url(QStringLiteral("/from")));
        request.redirects = redirects;
        std::optional<http_transport::Result> outcome;
        http_transport::send(request, nullptr, [&outcome](http_transport::Result r) { outcome.emplace(std::move(r)); });
        ASSERT_TRUE(testing_support::waitUntil([&] { return outcome.has_value(); }, 15000));
        ASSERT_TRUE(*outcome) << outcome->error().description().toStdString();
        EXPECT_EQ(outcome->value().status, status);
        if (status == 200) {
            EXPECT_EQ(outcome->value().body, "arrived");
        }
    }
}

// Qt leaves Nagle's algorithm on: the last piece of a large body would wait for the server's
// delayed acknowledgement on every request after the first. A request with a body turns it off
// on its connection, and on no connection to another port.
TEST(HTTPTransport, ABodyLeavesItsConnectionWithoutNaglesDelay)
{
    LoopbackHttpServer server({.keepAlive = true});
    server.setResponse("/submit", Response::json(200, "{}"));
    QTcpServer other;
    ASSERT_TRUE(other.listen(QHostAddress::LocalHost));
    QTcpSocket bystander;
    bystander.connectToHost(QHostAddress::LocalHost, other.serverPort());
    ASSERT_TRUE(bystander.waitForConnected(5000));
    ASSERT_FALSE(TCPLowDelay::isEnabled(int(bystander.socketDescriptor())));

    const auto post = [&server] {
        http_transport::Request request;
        request.url = QUrl(server.url(QStringLiteral("/submit")));
        request.method = "POST";
        request.body = QByteArray(300 * 1024, 'x');
        std::optional<http_transport::Result> outcome;
        http_transport::send(request, nullptr, [&outcome](http_transport::Result r) {
            outcome.emplace(std::move(r));
        });
        EXPECT_TRUE(testing_support::waitUntil([&] { return outcome.has_value(); }, 15000));
        return outcome && *outcome && outcome->value().status == 200;
    };
    ASSERT_TRUE(post());
    ASSERT_TRUE(post());
    EXPECT_EQ(server.connectionCount(), 1);
    ASSERT_EQ(server.requestCount(), 2);
    EXPECT_EQ(server.requests().last().body.size(), 300 * 1024);
    // Every connection of the process to the server's port: the transport's own.
    int checked = 0;
    for (int fd = 0; fd < 1024; ++fd) {
        sockaddr_in peer {};
        socklen_t length = sizeof peer;
        if (getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &length) != 0
            || peer.sin_family != AF_INET || ntohs(peer.sin_port) != server.port())
            continue;
        ++checked;
        EXPECT_TRUE(TCPLowDelay::isEnabled(fd)) << "descriptor " << fd;
    }
    EXPECT_GE(checked, 1);
    EXPECT_FALSE(TCPLowDelay::isEnabled(int(bystander.socketDescriptor())));
}

// The body is read as it arrives, straight into the answer: however the server sends it, all of
// it arrives, once.
TEST(HTTPTransport, TheWholeBodyArrivesHoweverItIsSent)
{
    QByteArray text;
    for (int i = 0; text.size() < 600 * 1024; ++i)
        text += "line " + QByteArray::number(i) + " of a body that compresses well\n";
    const auto with = [&text](auto change) {
        Response response = Response::text(200, text);
        change(response);
        return response;
    };
    struct Case
    {
        const char *name;
        Response response;
        QByteArray expected;
    };
    Response streamed;
    streamed.streamedSize = 9 * 1024 * 1024 + 3;
    const std::vector<Case> cases = {
        {"with its length", Response::text(200, text), text},
        {"chunked", with([](Response &r) { r.chunkSize = 7000; }), text},
        {"slow pieces", with([](Response &r) { r.chunkSize = 50000; r.chunkIntervalMs = 5; }), text},
        {"gzip", with([](Response &r) { r.gzip = true; }), text},
        {"gzip and chunked", with([](Response &r) { r.gzip = true; r.chunkSize = 3000; }), text},
        {"an error status", Response::text(503, text), text},
        {"empty", Response::text(200, {}), {}},
        {"large", streamed, LoopbackHttpServer::streamedBody(0, streamed.streamedSize)},
    };
    LoopbackHttpServer server;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.setResponse("/body", c.response);
        http_transport::Request request;
        request.url = QUrl(server.url(QStringLiteral("/body")));
        std::optional<http_transport::Result> outcome;
        http_transport::send(request, nullptr, [&outcome](http_transport::Result r) {
            outcome.emplace(std::move(r));
        });
        ASSERT_TRUE(testing_support::waitUntil([&] { return outcome.has_value(); }, 15000));
        ASSERT_TRUE(*outcome) << outcome->error().description().toStdString();
        EXPECT_EQ(outcome->value().status, c.response.status);
        EXPECT_EQ(outcome->value().body.size(), c.expected.size());
        EXPECT_TRUE(outcome->value().body == c.expected);
    }
}
