// RDAP bootstrap and domain queries against a local server.
#include "Platform/UserDefaults.h"
#include "Services/QtPrinters.h"
#include "Services/RDAPService.h"
#include "Services/ServiceHosts.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QNetworkReply>

using testing_support::LoopbackHttpServer;
using Response = LoopbackHttpServer::Response;
using Kind = RDAPService::RDAPError::Kind;
using Policy = RDAPService::AddressPolicy;

namespace {

class RDAPTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UserDefaults::standard().setString(QString::fromLatin1(ServiceHosts::kRDAPBootstrapKey),
                                           server.baseUrl());
    }

    void serveRegistry(const QByteArray &services)
    {
        server.setResponse(
            "/rdap/dns.json",
            Response::json(200,
                           "{\"version\": \"1.0\", \"publication\": \"2024-01-01T00:00:00Z\", "
                           "\"services\": "
                               + services + "}"));
    }

    ServiceResult<QString, RDAPService::RDAPError> find(const QString &tld,
                                                        Policy policy = Policy::httpsOnly)
    {
        RDAPService service(policy);
        std::optional<ServiceResult<QString, RDAPService::RDAPError>> outcome;
        service.findRDAPServer(tld, nullptr,
                               [&outcome](ServiceResult<QString, RDAPService::RDAPError> r) {
                                   EXPECT_FALSE(outcome.has_value()); // exactly once
                                   outcome.emplace(std::move(r));
                               });
        EXPECT_TRUE(testing_support::waitUntil([&] { return outcome.has_value(); }, 10000));
        return outcome.value_or(
            RDAPService::RDAPError {Kind::networkError, QStringLiteral("none")});
    }

    ServiceResult<QJsonObject, RDAPService::QueryError>
    query(const QString &base, const QString &domain, Policy policy = Policy::httpsOrLoopbackHTTP)
    {
        RDAPService service(policy);
        std::optional<ServiceResult<QJsonObject, RDAPService::QueryError>> outcome;
        service.queryRDAPServer(base, domain, nullptr,
                                [&outcome](ServiceResult<QJsonObject, RDAPService::QueryError> r) {
                                    outcome.emplace(std::move(r));
                                });
        EXPECT_TRUE(testing_support::waitUntil([&] { return outcome.has_value(); }, 10000));
        return outcome.value_or(RDAPService::QueryError {});
    }

    LoopbackHttpServer server;
};

Kind kindOf(const ServiceResult<QString, RDAPService::RDAPError> &result)
{
    EXPECT_FALSE(result.ok()) << (result.ok() ? result.value().toStdString() : "");
    return result.ok() ? Kind::networkError : result.error().kind;
}

} // namespace

TEST_F(RDAPTest, FindsTheFirstUsableServerOfTheLabel)
{
    serveRegistry(R"([
        [["com", "net"], ["https://rdap.verisign.com/com/v1/"]],
        [["org"], ["not an address", "https://second.example/"]],
        [["org"], ["https://rdap.publicinterestregistry.org/rdap/"]],
        [[1, "dev"], ["https://numbers.example/"]],
        [["dev"], ["https://pubapi.registry.google/rdap/", "https://other.example/"]],
        [["app"], ["http://plain.example/rdap/"]],
        [["app"], []],
        [["ЖЖ", "Io"], ["https://case.example/"]]
    ])");
    EXPECT_EQ(find(QStringLiteral("com")).value(),
              QStringLiteral("https://rdap.verisign.com/com/v1/"));
    EXPECT_EQ(find(QStringLiteral("NET")).value(),
              QStringLiteral("https://rdap.verisign.com/com/v1/"));
    // The first entry's only usable address would be its second: the next entry wins.
    EXPECT_EQ(find(QStringLiteral("org")).value(),
              QStringLiteral("https://rdap.publicinterestregistry.org/rdap/"));
    // An entry whose labels are not all text is passed over.
    EXPECT_EQ(find(QStringLiteral("dev")).value(),
              QStringLiteral("https://pubapi.registry.google/rdap/"));
    // A plain-HTTP registry address is not followed.
    EXPECT_EQ(kindOf(find(QStringLiteral("app"))), Kind::noRDAPServerFound);
    // The label is lower-cased; the registry's labels are compared as they stand.
    EXPECT_EQ(kindOf(find(QStringLiteral("IO"))), Kind::noRDAPServerFound);
    EXPECT_EQ(kindOf(find(QString())), Kind::noRDAPServerFound);
    EXPECT_EQ(kindOf(find(QStringLiteral("zz"))), Kind::noRDAPServerFound);
    for (const auto &request : server.requests())
        EXPECT_EQ(request.target, "/rdap/dns.json"); // fetched anew every time
    EXPECT_EQ(server.requestCount(), 8);
}

TEST_F(RDAPTest, AnEntryForTheEmptyLabelServesIt)
{
    serveRegistry(R"([[[""], ["https://empty.example/"]]])");
    EXPECT_EQ(find(QString()).value(), QStringLiteral("https://empty.example/"));
}

TEST_F(RDAPTest, RegistriesOfTheWrongShape)
{
    const QByteArray bodies[] = {
        "[]",
        "{\"version\": \"1.0\"}",
        "{\"services\": {}}",
        "{\"services\": [\"com\"]}",
        "{\"services\": [[\"com\", [\"https://x/\"]]]}",
        "<html>nope</html>",
        "",
    };
    for (const QByteArray &body : bodies) {
        server.setResponse("/rdap/dns.json", Response::json(200, body));
        EXPECT_EQ(kindOf(find(QStringLiteral("com"))), Kind::dataParsingError) << body.data();
    }
    // The status is not examined: a registry sent with 500 is still read.
    server.setResponse(
        "/rdap/dns.json",
        Response::json(500, R"({"services": [[["com"], ["https://rdap.example/"]]]})"));
    EXPECT_EQ(find(QStringLiteral("com")).value(), QStringLiteral("https://rdap.example/"));
}

TEST_F(RDAPTest, TransportFailuresAndBadBootstrapAddresses)
{
    server.setResponse("/rdap/dns.json", Response::dropped());
    const auto dropped = find(QStringLiteral("com"));
    ASSERT_EQ(kindOf(dropped), Kind::networkError);
    EXPECT_FALSE(dropped.error().description().isEmpty());

    UserDefaults::standard().setString(QString::fromLatin1(ServiceHosts::kRDAPBootstrapKey),
                                       QStringLiteral("http://[not a host"));
    EXPECT_EQ(kindOf(find(QStringLiteral("com"))), Kind::invalidURL);
}

TEST_F(RDAPTest, ASlowlyTricklingServerEndsInATimeOut)
{
    // The head at once, then a byte every 200 ms: the silence limit never fires, only the
    // deadline of each request ends it.
    Response trickling = Response::json(200, QByteArray(200, ' ') + R"({"services": []})");
    trickling.byteIntervalMs = 200;
    server.setResponse("/rdap/dns.json", trickling);
    server.setResponse("/rdap/domain/example.test", trickling);
    const std::chrono::milliseconds deadline(1000);

    RDAPService service(Policy::httpsOrLoopbackHTTP, deadline);
    std::optional<ServiceResult<QString, RDAPService::RDAPError>> found;
    service.findRDAPServer(QStringLiteral("test"), nullptr,
                           [&found](ServiceResult<QString, RDAPService::RDAPError> r) { found.emplace(std::move(r)); });
    std::optional<ServiceResult<QJsonObject, RDAPService::QueryError>> record;
    service.queryRDAPServer(server.url(QStringLiteral("/rdap/")), QStringLiteral("example.test"), nullptr,
                            [&record](ServiceResult<QJsonObject, RDAPService::QueryError> r) { record.emplace(std::move(r)); });
    ASSERT_TRUE(testing_support::waitUntil([&] { return found && record; }, 15000));
    ASSERT_EQ(kindOf(*found), Kind::networkError);
    EXPECT_TRUE(found->error().description().contains(QStringLiteral("timed out")))
        << found->error().description().toStdString();
    ASSERT_FALSE(*record);
    EXPECT_EQ(record->error().domain, RDAPService::QueryError::Domain::Network);
    EXPECT_EQ(record->error().code, int(QNetworkReply::TimeoutError));
}

TEST_F(RDAPTest, BootstrapThenDomainQuery)
{
    const QString base = server.url(QStringLiteral("/rdap/"));
    serveRegistry("[[[\"test\"], [\"" + base.toUtf8() + "\"]]]");
    // Loopback HTTP is followed only by a client made to allow it.
    EXPECT_EQ(kindOf(find(QStringLiteral("test"))), Kind::noRDAPServerFound);
    const auto found = find(QStringLiteral("test"), Policy::httpsOrLoopbackHTTP);
    ASSERT_TRUE(found);
    EXPECT_EQ(found.value(), base);

    server.setResponse(
        "/rdap/domain/example.test",
        Response::json(200, R"({"objectClassName": "domain", "ldhName": "EXAMPLE.TEST"})"));
    const auto record = query(found.value(), QStringLiteral("example.test"));
    ASSERT_TRUE(record) << record.error().description().toStdString();
    EXPECT_EQ(record.value().value(QStringLiteral("ldhName")).toString(),
              QStringLiteral("EXAMPLE.TEST"));

    // The same query from the default client is refused before anything is sent.
    server.clearRequests();
    const auto refused = query(found.value(), QStringLiteral("example.test"), Policy::httpsOnly);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, 2);
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(RDAPTest, DomainAnswersOfEveryKind)
{
    const QString base = server.baseUrl();
    server.setResponse("/domain/missing.test",
                       Response::json(404, R"({"errorCode": 404, "title": "Not Found"})"));
    server.setResponse("/domain/html.test", Response::text(503, "<html>busy</html>"));
    server.setResponse("/domain/array.test", Response::json(200, "[1, 2]"));
    server.setResponse("/domain/empty.test", Response::json(200, ""));
    server.setResponse("/domain/drop.test", Response::dropped());

    const auto missing = query(base, QStringLiteral("missing.test"));
    ASSERT_TRUE(missing); // an error object arrives as a record
    EXPECT_EQ(missing.value().value(QStringLiteral("errorCode")).toInt(), 404);

    const auto html = query(base, QStringLiteral("html.test"));
    ASSERT_FALSE(html);
    EXPECT_EQ(html.error().domain, RDAPService::QueryError::Domain::JSON);

    const auto array = query(base, QStringLiteral("array.test"));
    ASSERT_FALSE(array);
    EXPECT_EQ(array.error().domain, RDAPService::QueryError::Domain::RDAPService);
    EXPECT_EQ(array.error().code, 1);
    EXPECT_EQ(array.error().description(), QStringLiteral("Failed to parse JSON"));

    const auto empty = query(base, QStringLiteral("empty.test"));
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error().code, 0);
    EXPECT_EQ(empty.error().description(), QStringLiteral("No data received"));

    const auto dropped = query(base, QStringLiteral("drop.test"));
    ASSERT_FALSE(dropped);
    EXPECT_EQ(dropped.error().domain, RDAPService::QueryError::Domain::Network);
}

TEST_F(RDAPTest, TheDomainIsOneEncodedPathSegment)
{
    server.setHandler(
        [](const LoopbackHttpServer::Request &) { return Response::json(200, "{}"); });
    const QString base = server.baseUrl();
    EXPECT_TRUE(query(base + QStringLiteral("/rdap"), QStringLiteral("a/../b?c=d#e")));
    EXPECT_TRUE(query(base + QStringLiteral("/rdap/"), QStringLiteral("bücher.de")));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].target, "/rdap/domain/a%2F..%2Fb%3Fc%3Dd%23e");
    EXPECT_EQ(requests[1].target, "/rdap/domain/b%C3%BCcher.de");

    for (const char *domain : {"", ".", ".."}) {
        const auto refused = query(base, QString::fromLatin1(domain));
        ASSERT_FALSE(refused) << domain;
        EXPECT_EQ(refused.error().code, 3);
    }
    EXPECT_EQ(server.requestCount(), 2);
}

TEST(RDAPService, QueryAddressesWithAndWithoutTrailingSlash)
{
    EXPECT_EQ(RDAPService::queryAddress(QStringLiteral("https://rdap.example/v1"),
                                        QStringLiteral("a.com")),
              QStringLiteral("https://rdap.example/v1/domain/a.com"));
    EXPECT_EQ(RDAPService::queryAddress(QStringLiteral("https://rdap.example/v1/"),
                                        QStringLiteral("a.com")),
              QStringLiteral("https://rdap.example/v1/domain/a.com"));
    const RDAPService strict;
    EXPECT_TRUE(strict.isFollowable(QStringLiteral("https://rdap.example/")));
    EXPECT_FALSE(strict.isFollowable(QStringLiteral("http://rdap.example/")));
    EXPECT_FALSE(strict.isFollowable(QStringLiteral("http://127.0.0.1:8080/")));
    EXPECT_FALSE(strict.isFollowable(QStringLiteral("ftp://rdap.example/")));
    const RDAPService local(RDAPService::AddressPolicy::httpsOrLoopbackHTTP);
    EXPECT_TRUE(local.isFollowable(QStringLiteral("http://127.0.0.1:8080/")));
    EXPECT_TRUE(local.isFollowable(QStringLiteral("http://[::1]:8080/")));
    EXPECT_FALSE(local.isFollowable(QStringLiteral("http://10.0.0.1/")));
}
