#include "Modules/Network/DNS/DNSResolverEndpoint.h"

#include "Platform/UserDefaults.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <ostream>

using testing_support::LoopbackHttpServer;

namespace {

QJsonObject entry(const QString &id, const QString &address = QStringLiteral("192.0.2.53"), int port = 53)
{
    return QJsonObject { { "id", id },           { "name", QString("Resolver " + id) },
                         { "address", address }, { "city", "Berlin" },
                         { "country", "de" },    { "latitude", 52.5 },
                         { "longitude", 13.4 },  { "port", port } };
}

QByteArray document(const QJsonArray &resolvers, int version = 1)
{
    return QJsonDocument(QJsonObject { { "version", version }, { "resolvers", resolvers } })
        .toJson(QJsonDocument::Compact);
}

QString validate(const QByteArray &data)
{
    auto result = DNSResolverCatalog::decodeAndValidate(data);
    if (auto *error = std::get_if<DNSResolverCatalogError>(&result))
        return error->description();
    return QStringLiteral("valid: ") + QString::number(std::get<0>(result).size());
}

QJsonObject with(QJsonObject o, const QString &key, const QJsonValue &value)
{
    if (value.isUndefined())
        o.remove(key);
    else
        o.insert(key, value);
    return o;
}

struct ValidationCase
{
    const char *label;
    QByteArray data;
    QString expected;
};

[[maybe_unused]] static void PrintTo(const ValidationCase &c, std::ostream *os)
{
    *os << c.label;
}

class CatalogValidation : public ::testing::TestWithParam<ValidationCase> { };

TEST_P(CatalogValidation, GivesItsText)
{
    EXPECT_EQ(validate(GetParam().data), GetParam().expected) << GetParam().label;
}

QByteArray manyEntries(int n)
{
    QJsonArray list;
    for (int i = 0; i < n; ++i)
        list.append(entry(QString::number(i), QStringLiteral("192.0.2.%1").arg(i % 250), 53 + i / 250));
    return document(list);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CatalogValidation,
    ::testing::Values(
        ValidationCase { "one entry", document({ entry("a") }), "valid: 1" },
        ValidationCase { "version 2", document({ entry("a") }, 2),
                         "DNS resolver catalog version 2 is not supported." },
        ValidationCase { "empty", document({}), "The DNS resolver catalog is empty." },
        ValidationCase { "100", manyEntries(100), "valid: 100" },
        ValidationCase { "101", manyEntries(101), "The DNS resolver catalog contains too many resolvers." },
        ValidationCase { "empty id", document({ entry("") }), "DNS resolver without an ID is invalid." },
        ValidationCase { "blank id", document({ entry("   ") }), "DNS resolver     is invalid." },
        ValidationCase { "host name", document({ entry("a", "dns.example") }), "DNS resolver a is invalid." },
        ValidationCase { "trailing space", document({ entry("a", "192.0.2.1 ") }), "DNS resolver a is invalid." },
        ValidationCase { "IPv6", document({ entry("a", "2001:db8::35"), entry("b", "::ffff:192.0.2.1") }), "valid: 2" },
        ValidationCase { "port 0", document({ entry("a", "192.0.2.1", 0) }), "DNS resolver a is invalid." },
        ValidationCase { "same id", document({ entry("a", "192.0.2.1"), entry("a", "192.0.2.2") }),
                         "DNS resolver ID a is duplicated." },
        ValidationCase { "same address, other case",
                         document({ entry("a", "2001:DB8::35"), entry("b", "2001:db8::35") }),
                         "DNS resolver address 2001:db8::35:53 is duplicated." },
        ValidationCase { "same address, two ports",
                         document({ entry("a", "192.0.2.1", 53), entry("b", "192.0.2.1", 5353) }), "valid: 2" },
        ValidationCase { "latitude alone", document({ with(entry("a"), "longitude", QJsonValue::Undefined) }),
                         "DNS resolver a has invalid coordinates." },
        ValidationCase { "edges", document({ with(with(entry("a"), "latitude", 90), "longitude", -180) }), "valid: 1" },
        ValidationCase { "latitude 90.5", document({ with(entry("a"), "latitude", 90.5) }),
                         "DNS resolver a has invalid coordinates." },
        ValidationCase { "no coordinates",
                         document({ with(with(entry("a"), "latitude", QJsonValue::Null), "longitude", QJsonValue::Undefined) }),
                         "valid: 1" },
        ValidationCase { "blank name before duplicate id",
                         document({ entry("a", "192.0.2.1"), with(entry("a", "192.0.2.2"), "name", " ") }),
                         "DNS resolver a is invalid." }));

TEST(CatalogValidation, SizeLimitComesBeforeDecoding)
{
    QByteArray exact = document({ entry("a") });
    exact.append(QByteArray(DNSResolverCatalog::maximumBytes - exact.size(), ' '));
    ASSERT_EQ(exact.size(), 262144);
    EXPECT_EQ(validate(exact), QStringLiteral("valid: 1"));
    QByteArray over = QByteArray(262145, 'x');
    EXPECT_EQ(validate(over), QStringLiteral("The DNS resolver catalog is too large."));
}

TEST(CatalogValidation, DecodingFaultsAreReported)
{
    for (const QByteArray &bad :
         { QByteArray("{\"resolvers\":[]}"), QByteArray("not json"),
           document({ with(entry("a"), "port", 65536) }), document({ with(entry("a"), "port", -1) }),
           document({ with(entry("a"), "port", QJsonValue::Undefined) }),
           document({ with(entry("a"), "address", 7) }) }) {
        auto result = DNSResolverCatalog::decodeAndValidate(bad);
        ASSERT_TRUE(std::holds_alternative<DNSResolverCatalogError>(result)) << bad.constData();
        EXPECT_EQ(std::get<DNSResolverCatalogError>(result).kind, DNSResolverCatalogError::decodingFailed);
        EXPECT_FALSE(std::get<DNSResolverCatalogError>(result).description().isEmpty());
    }
}

TEST(DNSResolverEndpoint, LocationTexts)
{
    DNSResolverEndpoint e { "a", "A", "192.0.2.1", QStringLiteral("Berlin"), QStringLiteral("de"), 1, 2, 53 };
    EXPECT_EQ(e.location(), QStringLiteral("Berlin, de"));
    EXPECT_EQ(e.displayLocation(), QString::fromUtf8("\U0001F1E9\U0001F1EA Berlin, de"));
    e.city = QString();
    EXPECT_EQ(e.location(), QStringLiteral("de"));
    e.city.reset();
    e.country = QStringLiteral("XYZ");
    EXPECT_EQ(e.displayLocation(), QStringLiteral("XYZ"));
    e.country = QStringLiteral("D");
    EXPECT_EQ(e.displayLocation(), QStringLiteral("D"));
    e.country.reset();
    EXPECT_EQ(e.displayLocation(), QStringLiteral("Global Anycast"));
}

TEST(DNSResolverEndpoint, JSONRoundTripLeavesAbsentFieldsOut)
{
    const DNSResolverEndpoint e { "a", "A", "2001:db8::1", std::nullopt, QStringLiteral("SE"), std::nullopt, std::nullopt, 5353 };
    const QJsonObject o = e.toJson();
    EXPECT_FALSE(o.contains(QLatin1String("city")));
    EXPECT_FALSE(o.contains(QLatin1String("latitude")));
    EXPECT_EQ(DNSResolverEndpoint::fromJson(o), e);
}

TEST(DNSResolverCatalogStore, ShippedCatalogueIsValid)
{
    QFile file(QString::fromLatin1(DNSResolverCatalogStore::shippedCatalogPath));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    auto result = DNSResolverCatalog::decodeAndValidate(file.readAll());
    ASSERT_TRUE(std::holds_alternative<QList<DNSResolverEndpoint>>(result));
    EXPECT_GE(std::get<0>(result).size(), 20);
}

TEST(DNSResolverCatalogStore, HostSettingAllowsHTTPSAndLoopbackHTTPOnly)
{
    UserDefaults &defaults = UserDefaults::standard();
    const QString key = QString::fromLatin1(DNSResolverCatalogStore::hostSettingKey);
    struct Case { QString value; QString expected; };
    for (const Case &c : { Case { QString(), "https://brindlex.app/brindlex/dns-resolvers.json" },
                           Case { "https://mirror.example/", "https://mirror.example/brindlex/dns-resolvers.json" },
                           Case { "http://127.0.0.1:8080", "http://127.0.0.1:8080/brindlex/dns-resolvers.json" },
                           Case { "http://[::1]:8080", "http://[::1]:8080/brindlex/dns-resolvers.json" },
                           Case { "http://mirror.example", "" }, Case { "ftp://127.0.0.1", "" } }) {
        defaults.setString(key, c.value);
        QString problem;
        EXPECT_EQ(DNSResolverCatalogStore::defaultRemoteURL(&problem).toString(), c.expected) << c.value.toStdString();
        EXPECT_EQ(problem.isEmpty(), !c.expected.isEmpty());
    }
    defaults.remove(key);
}

class CatalogStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_cache = m_dir.filePath(QStringLiteral("dns-resolvers-cache.json"));
    }

    DNSResolverCatalogStore store(const QString &shipped = QString()) const
    {
        return DNSResolverCatalogStore(QUrl(m_server.url(QStringLiteral("/brindlex/dns-resolvers.json"))),
                                       m_cache, 3600, 3, shipped);
    }

    void writeCache(const QByteArray &bytes, qint64 ageSeconds)
    {
        ASSERT_TRUE(testing_support::writeFile(m_cache, bytes));
        QFile file(m_cache);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-ageSeconds),
                                     QFileDevice::FileModificationTime));
    }

    DNSResolverCatalogStore::Result load(DNSResolverCatalogStore &s, std::function<bool()> cancelled = {})
    {
        std::optional<DNSResolverCatalogStore::Result> result;
        QObject context;
        s.loadForCheck(&context, cancelled, [&](DNSResolverCatalogStore::Result r) { result = std::move(r); });
        EXPECT_TRUE(testing_support::waitUntil([&] { return result.has_value(); }, 10000));
        return result.value_or(DNSResolverCatalogStore::Failure { "none" });
    }

    static QString describe(const DNSResolverCatalogStore::Result &r)
    {
        if (auto *f = std::get_if<DNSResolverCatalogStore::Failure>(&r))
            return QStringLiteral("error: ") + f->text;
        QStringList ids;
        for (const auto &e : std::get<0>(r))
            ids.append(e.id);
        return ids.join(QLatin1Char(','));
    }

    QTemporaryDir m_dir;
    QString m_cache;
    LoopbackHttpServer m_server;
};

TEST_F(CatalogStoreTest, FreshCacheIsUsedWithoutTheNetwork)
{
    writeCache(document({ entry("cached") }), 59 * 60);
    auto s = store();
    EXPECT_EQ(describe(load(s)), QStringLiteral("cached"));
    EXPECT_EQ(m_server.requestCount(), 0);
    // A date in the future counts as fresh too.
    writeCache(document({ entry("future") }), -600);
    EXPECT_EQ(describe(load(s)), QStringLiteral("future"));
    EXPECT_EQ(m_server.requestCount(), 0);
}

TEST_F(CatalogStoreTest, StaleCacheIsRefreshedAndRewritten)
{
    writeCache(document({ entry("stale") }), 61 * 60);
    const QByteArray fresh = document({ entry("fresh") });
    m_server.setResponse("/brindlex/dns-resolvers.json", LoopbackHttpServer::Response::json(200, fresh));
    auto s = store();
    EXPECT_EQ(describe(load(s)), QStringLiteral("fresh"));
    EXPECT_EQ(m_server.requestCount(), 1);
    EXPECT_EQ(testing_support::readFile(m_cache), fresh);
    const auto cached = s.loadCachedCatalog(QDateTime::currentDateTimeUtc());
    ASSERT_TRUE(cached.has_value());
    EXPECT_TRUE(cached->isFresh);
}

TEST_F(CatalogStoreTest, AgeOfExactlyTheLifetimeIsStale)
{
    writeCache(document({ entry("a") }), 0);
    auto s = store();
    const QDateTime modified = QFileInfo(m_cache).fileTime(QFileDevice::FileModificationTime);
    EXPECT_TRUE(s.loadCachedCatalog(modified.addSecs(3599))->isFresh);
    EXPECT_FALSE(s.loadCachedCatalog(modified.addSecs(3600))->isFresh);
}

TEST_F(CatalogStoreTest, FailedRefreshFallsBackToTheStaleCache)
{
    const QByteArray stale = document({ entry("stale") });
    for (const auto &response : { LoopbackHttpServer::Response::json(404, "{}"),
                                  LoopbackHttpServer::Response::json(200, document({})),
                                  LoopbackHttpServer::Response::dropped() }) {
        writeCache(stale, 2 * 3600);
        m_server.setResponse("/brindlex/dns-resolvers.json", response);
        auto s = store();
        EXPECT_EQ(describe(load(s)), QStringLiteral("stale"));
        // A refused download leaves the previous cache untouched.
        EXPECT_EQ(testing_support::readFile(m_cache), stale);
    }
}

TEST_F(CatalogStoreTest, WithoutCacheTheDownloadsErrorIsGiven)
{
    m_server.setResponse("/brindlex/dns-resolvers.json", LoopbackHttpServer::Response::json(404, "{}"));
    auto s = store();
    EXPECT_EQ(describe(load(s)),
              QStringLiteral("error: The DNS resolver catalog server returned HTTP 404."));
    m_server.setResponse("/brindlex/dns-resolvers.json",
                         LoopbackHttpServer::Response::json(200, document({ entry("a") }, 3)));
    EXPECT_EQ(describe(load(s)),
              QStringLiteral("error: DNS resolver catalog version 3 is not supported."));
    EXPECT_FALSE(QFile::exists(m_cache));
}

TEST_F(CatalogStoreTest, WithoutCacheAndHostTheShippedCatalogueServes)
{
    m_server.setResponse("/brindlex/dns-resolvers.json", LoopbackHttpServer::Response::dropped());
    auto s = store(QString::fromLatin1(DNSResolverCatalogStore::shippedCatalogPath));
    const QString ids = describe(load(s));
    EXPECT_TRUE(ids.startsWith(QStringLiteral("google,"))) << ids.toStdString();
    EXPECT_FALSE(QFile::exists(m_cache));
}

TEST_F(CatalogStoreTest, CancelledCheckGetsNoFallback)
{
    writeCache(document({ entry("stale") }), 2 * 3600);
    m_server.setResponse("/brindlex/dns-resolvers.json", LoopbackHttpServer::Response::json(500, "{}"));
    auto s = store();
    const auto result = load(s, [] { return true; });
    ASSERT_TRUE(std::holds_alternative<DNSResolverCatalogStore::Failure>(result));
    EXPECT_TRUE(std::get<DNSResolverCatalogStore::Failure>(result).cancelled);
}

} // namespace

namespace {

TEST(DNSResolverCatalogStoreShared, AHostOfOnesOwnGetsNoShippedStandIn)
{
    // The shared store reads the host setting; a loopback host that refuses gives its error
    // instead of the product's shipped catalogue (whose resolvers are public).
    testing_support::LoopbackHttpServer server;
    const QString key = QString::fromLatin1(DNSResolverCatalogStore::hostSettingKey);
    UserDefaults::standard().setString(key, server.baseUrl());
    DNSResolverCatalogStore store;
    std::optional<DNSResolverCatalogStore::Result> result;
    QObject context;
    store.loadForCheck(&context, {}, [&](DNSResolverCatalogStore::Result r) { result = std::move(r); });
    ASSERT_TRUE(testing_support::waitUntil([&] { return result.has_value(); }, 8000));
    ASSERT_TRUE(std::holds_alternative<DNSResolverCatalogStore::Failure>(*result));
    EXPECT_EQ(std::get<DNSResolverCatalogStore::Failure>(*result).text,
              QStringLiteral("The DNS resolver catalog server returned HTTP 404."));
    UserDefaults::standard().remove(key);
}

} // namespace
