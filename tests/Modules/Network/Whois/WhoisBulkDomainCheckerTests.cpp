// The bulk checker's reading of whois text, the bootstrap file and RDAP status codes, against
// a loopback server and a script that answers like the whois program.
#include "FakeWhois.h"
#include "Modules/Network/Whois/WhoisBulkDomainChecker.h"
#include "Services/ServiceHosts.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

using testing_support::LoopbackHttpServer;
using Status = WhoisBulkDomainStatus;

namespace {

struct TextCase
{
    const char *name;
    const char *domain;
    const char *text;
    Status status;
    std::optional<QString> details;
};

void PrintTo(const TextCase &c, std::ostream *os)
{
    *os << c.name;
}

class WhoisTextClassification : public ::testing::TestWithParam<TextCase> { };

TEST_P(WhoisTextClassification, Classifies)
{
    const TextCase &c = GetParam();
    const WhoisBulkDomainResult result = WhoisBulkDomainChecker::classifyWhoisText(
        QString::fromUtf8(c.domain), QString::fromUtf8(c.text));
    EXPECT_EQ(result.domain, QString::fromUtf8(c.domain));
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.details, c.details);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WhoisTextClassification,
    ::testing::Values(
        TextCase {"empty", "a.com", "", Status::unknown, WhoisBulkDomainChecker::kNoResponse},
        TextCase {"blank", "a.com", " \n\t\n ", Status::unknown, WhoisBulkDomainChecker::kNoResponse},
        TextCase {"no match in capitals", "a.com", "NO MATCH FOR \"A.COM\".", Status::available, std::nullopt},
        TextCase {"mixed case", "a.de", "Status: Free\n", Status::available, std::nullopt},
        TextCase {"is free", "a.nl", "a.nl is free", Status::available, std::nullopt},
        TextCase {"failure before availability", "a.com", "Rate limit reached. No match for a.com",
                  Status::unknown, WhoisBulkDomainChecker::kInconclusive},
        TextCase {"connection refused", "a.com", "connect: Connection refused", Status::unknown,
                  WhoisBulkDomainChecker::kInconclusive},
        TextCase {"domain line in capitals", "example.com", "Domain Name: EXAMPLE.COM\nRegistrar: X",
                  Status::registered, std::nullopt},
        TextCase {"label line then name", "example.com", "Domain name:\n   example.com\n",
                  Status::registered, std::nullopt},
        TextCase {"label line then name, CRLF", "example.com", "Domain name:\r\n   example.com\r\n",
                  Status::registered, std::nullopt},
        TextCase {"subdomain does not count", "example.com", "Domain: www.example.com",
                  Status::unknown, WhoisBulkDomainChecker::kUnconfirmed},
        TextCase {"shared suffix does not count", "ample.com", "Domain: example.com",
                  Status::unknown, WhoisBulkDomainChecker::kUnconfirmed},
        TextCase {"full stop after the name", "example.com", "domain example.com.",
                  Status::unknown, WhoisBulkDomainChecker::kUnconfirmed},
        TextCase {"name without the word", "example.com", "Registrar: X\nexample.com\n",
                  Status::unknown, WhoisBulkDomainChecker::kUnconfirmed},
        TextCase {"name on the first line alone", "example.com", "example.com\ndomain",
                  Status::unknown, WhoisBulkDomainChecker::kUnconfirmed},
        TextCase {"unicode name", "bücher.de", "Domain: BÜCHER.DE\nStatus: connect",
                  Status::registered, std::nullopt}));

TEST(WhoisBulkDomainChecker, ExactTokensSplitAtAnythingButLettersDigitsHyphensAndDots)
{
    EXPECT_TRUE(WhoisBulkDomainChecker::containsExactDomain(QStringLiteral("a-b.com"),
                                                            QStringLiteral("domain:(a-b.com)")));
    EXPECT_FALSE(WhoisBulkDomainChecker::containsExactDomain(QStringLiteral("a-b.com"),
                                                             QStringLiteral("domain: a-b.com.")));
    EXPECT_FALSE(WhoisBulkDomainChecker::containsExactDomain(QStringLiteral("b.com"),
                                                             QStringLiteral("domain: a-b.com")));
}

TEST(WhoisBulkDomainChecker, DirectoryKeepsTheFirstFollowableAddressAndLastEntryWins)
{
    const WhoisBulkDomainChecker checker;
    const WhoisRDAPDirectory directory = checker.directory(QByteArray(R"({"version": "1.0", "services": [
        [["COM", "net"], ["https://first.example/", "https://second.example/"]],
        [["org"], ["http://plain.example/", "https://secure.example/"]],
        [["net"], ["https://later.example/"]],
        [["io"], []],
        [["short"]],
        [["bad"], ["not a url"]]
    ]})"));
    EXPECT_EQ(directory.serversByTLD.value(QStringLiteral("com")), QStringLiteral("https://first.example/"));
    EXPECT_EQ(directory.serversByTLD.value(QStringLiteral("net")), QStringLiteral("https://later.example/"));
    // Only https addresses are followed: a plain-http first address leaves the label to whois.
    EXPECT_FALSE(directory.serversByTLD.contains(QStringLiteral("org")));
    EXPECT_FALSE(directory.serversByTLD.contains(QStringLiteral("io")));
    EXPECT_FALSE(directory.serversByTLD.contains(QStringLiteral("bad")));
    EXPECT_TRUE(checker.directory(QByteArray(R"({"services": [[["com"], [1]]]})")).serversByTLD.isEmpty());
    EXPECT_TRUE(checker.directory(QByteArray(R"({"services": {}})")).serversByTLD.isEmpty());
    EXPECT_TRUE(checker.directory(QByteArray("nope")).serversByTLD.isEmpty());
}

class CheckerNetworkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UserDefaults::standard().setString(QString::fromLatin1(ServiceHosts::kRDAPBootstrapKey),
                                           server.baseUrl());
        rdap.setHandler([](const LoopbackHttpServer::Request &request) {
            const QByteArray path = request.path;
            if (path.endsWith("/registered.test"))
                return LoopbackHttpServer::Response::json(200, "{\"anything\": true}");
            if (path.endsWith("/free.test"))
                return LoopbackHttpServer::Response::json(404, "{}");
            if (path.endsWith("/busy.test"))
                return LoopbackHttpServer::Response::json(429, "{}");
            return LoopbackHttpServer::Response::json(500, "{}");
        });
        directory.serversByTLD.insert(QStringLiteral("test"), rdap.url(QStringLiteral("/rdap/")));
    }

    WhoisBulkDomainResult check(const QString &domain)
    {
        std::optional<WhoisBulkDomainResult> result;
        QObject context;
        checker.check(domain, directory, &context, [&](WhoisBulkDomainResult r) { result = r; });
        EXPECT_TRUE(testing_support::waitUntil([&] { return result.has_value(); }, 10000));
        return result.value_or(WhoisBulkDomainResult {});
    }

    LoopbackHttpServer server;
    LoopbackHttpServer rdap;
    FakeWhois whois;
    WhoisBulkDomainChecker checker {RDAPService::AddressPolicy::httpsOrLoopbackHTTP};
    WhoisRDAPDirectory directory;
};

TEST_F(CheckerNetworkTest, RDAPStatusDecidesAndOtherStatusesFallBackToWhois)
{
    EXPECT_EQ(check(QStringLiteral("registered.test")).status, Status::registered);
    EXPECT_EQ(check(QStringLiteral("free.test")).status, Status::available);
    const WhoisBulkDomainResult busy = check(QStringLiteral("busy.test"));
    EXPECT_EQ(busy.status, Status::unknown);
    EXPECT_EQ(busy.details, WhoisBulkDomainChecker::kRateLimited);
    EXPECT_TRUE(whois.log().isEmpty());
    // 500: the whois program is asked, with the domain after "--" and a fixed locale.
    EXPECT_EQ(check(QStringLiteral("other.test")).status, Status::registered);
    EXPECT_EQ(whois.log(), QStringList {QStringLiteral("other.test C.UTF-8")});
    EXPECT_EQ(rdap.requests().at(0).path, QByteArray("/rdap/domain/registered.test"));
}

TEST_F(CheckerNetworkTest, WhoisDecidesLabelsWithoutAServer)
{
    EXPECT_EQ(check(QStringLiteral("free-name.com")).status, Status::available);
    EXPECT_EQ(check(QStringLiteral("label.com")).status, Status::registered);
    EXPECT_EQ(check(QStringLiteral("limited.com")).details, WhoisBulkDomainChecker::kInconclusive);
    EXPECT_EQ(check(QStringLiteral("silent.com")).details, WhoisBulkDomainChecker::kNoResponse);
    // A name that looks like an option is still only the query.
    EXPECT_EQ(check(QStringLiteral("-h")).status, Status::registered);
    EXPECT_TRUE(whois.log().contains(QStringLiteral("-h C.UTF-8")));
    EXPECT_EQ(rdap.requestCount(), 0);
}

TEST_F(CheckerNetworkTest, AWhoisRunPastItsTimeLimitIsStopped)
{
    checker.setWhoisTimeLimit(std::chrono::milliseconds(300));
    const WhoisBulkDomainResult result = check(QStringLiteral("slow.com"));
    EXPECT_EQ(result.status, Status::unknown);
    EXPECT_EQ(result.details, QStringLiteral("The WHOIS server did not answer within 0.3 seconds."));
}

TEST_F(CheckerNetworkTest, BootstrapIsLoadedFromTheSettingAndRefusedOnErrors)
{
    server.setResponse("/rdap/dns.json",
                       LoopbackHttpServer::Response::json(
                           200, "{\"services\": [[[\"Test\"], [\"" + rdap.url(QStringLiteral("/x/")).toUtf8() + "\"]]]}"));
    std::optional<WhoisRDAPDirectory> loaded;
    QObject context;
    checker.loadRDAPDirectory(&context, [&](WhoisRDAPDirectory d) { loaded = d; });
    ASSERT_TRUE(testing_support::waitUntil([&] { return loaded.has_value(); }, 10000));
    EXPECT_EQ(loaded->serversByTLD.value(QStringLiteral("test")), rdap.url(QStringLiteral("/x/")));

    server.setResponse("/rdap/dns.json", LoopbackHttpServer::Response::json(503, "{\"services\": []}"));
    loaded.reset();
    checker.loadRDAPDirectory(&context, [&](WhoisRDAPDirectory d) { loaded = d; });
    ASSERT_TRUE(testing_support::waitUntil([&] { return loaded.has_value(); }, 10000));
    EXPECT_TRUE(loaded->serversByTLD.isEmpty());
}

TEST_F(CheckerNetworkTest, DestroyingTheContextEndsTheProgramWithoutAnAnswer)
{
    bool answered = false;
    QElapsedTimer timer;
    timer.start();
    {
        QObject context;
        checker.checkWhois(QStringLiteral("slow.com"), &context, [&](WhoisBulkDomainResult) { answered = true; });
        testing_support::spinEventLoop(200);
    }
    testing_support::spinEventLoop(200);
    EXPECT_FALSE(answered);
    EXPECT_LT(timer.elapsed(), 3000);
}

} // namespace
