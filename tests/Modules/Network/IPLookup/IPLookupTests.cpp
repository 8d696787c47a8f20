#include "Modules/Network/IPLookup/IPLookupModel.h"
#include "Modules/Network/IPLookup/MaxMindDatabase.h"

#include "Platform/UserDefaults.h"
#include "Services/ServiceHosts.h"
#include "TestDatabases.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>

using testing_support::waitUntil;
using Rows = QList<std::pair<QString, QString>>;

namespace {

class TestDatabase : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        s_path = s_dir->filePath(QStringLiteral("city.mmdb"));
        ASSERT_TRUE(writeTestDatabase(s_path, sampleDatabaseSpec()));
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    static inline QTemporaryDir *s_dir = nullptr;
    static inline QString s_path;
};

Rows rowsOf(const MaxMindDatabase::LookupOutcome &outcome)
{
    return IPLocationRows::fromRecord(std::get<QVariantMap>(outcome)).rows;
}

TEST_F(TestDatabase, RowsFollowTheRecordInOrderWithUSLabels)
{
    const auto us = MaxMindDatabase::lookup(s_path, QStringLiteral("8.8.8.8"));
    ASSERT_TRUE(std::holds_alternative<QVariantMap>(us));
    EXPECT_EQ(rowsOf(us), (Rows {{QStringLiteral("Continent"), QStringLiteral("North America")},
                                 {QStringLiteral("Country"), QStringLiteral("United States")},
                                 {QStringLiteral("State"), QStringLiteral("California")},
                                 {QStringLiteral("City"), QStringLiteral("Mountain View")},
                                 {QStringLiteral("ZIP Code"), QStringLiteral("94035")},
                                 {QStringLiteral("Latitude"), QStringLiteral("37.386")},
                                 {QStringLiteral("Longitude"), QStringLiteral("-122.0838")}}));
    const auto record = std::get<QVariantMap>(us);
    EXPECT_EQ(record.value(QStringLiteral("location")).toMap().value(QStringLiteral("accuracy_radius")).toUInt(), 1000u);

    const auto de = MaxMindDatabase::lookup(s_path, QStringLiteral("81.2.69.160"));
    const Rows german = rowsOf(de);
    ASSERT_EQ(german.size(), 7);
    EXPECT_EQ(german[2], std::make_pair(QStringLiteral("Subdivision"), QStringLiteral("Hesse")));
    EXPECT_EQ(german[4], std::make_pair(QStringLiteral("Postal"), QStringLiteral("60311")));

    const IPLocationRows countryOnly
        = IPLocationRows::fromRecord(std::get<QVariantMap>(MaxMindDatabase::lookup(s_path, QStringLiteral("2.2.2.2"))));
    EXPECT_EQ(countryOnly.rows, (Rows {{QStringLiteral("Continent"), QStringLiteral("Europe")},
                                       {QStringLiteral("Country"), QStringLiteral("France")}}));
    EXPECT_FALSE(countryOnly.coordinate);

    const IPLocationRows whole
        = IPLocationRows::fromRecord(std::get<QVariantMap>(MaxMindDatabase::lookup(s_path, QStringLiteral("3.3.3.3"))));
    EXPECT_EQ(whole.rows, (Rows {{QStringLiteral("Country"), QStringLiteral("United States")},
                                 {QStringLiteral("Latitude"), QStringLiteral("51.0")},
                                 {QStringLiteral("Longitude"), QStringLiteral("10.0")}}));
    EXPECT_TRUE(rowsOf(MaxMindDatabase::lookup(s_path, QStringLiteral("4.4.4.4"))).isEmpty());
    EXPECT_TRUE(std::get<QVariantMap>(MaxMindDatabase::lookup(s_path, QStringLiteral("10.0.0.1"))).isEmpty());
}

TEST_F(TestDatabase, FailuresCarryTheLibraryCodes)
{
    const auto missing = MaxMindDatabase::lookup(s_dir->filePath(QStringLiteral("gone.mmdb")), QStringLiteral("8.8.8.8"));
    EXPECT_EQ(std::get<QString>(missing), QStringLiteral("Failed to open database: 1 - File open error"));

    const QString garbage = s_dir->filePath(QStringLiteral("garbage.mmdb"));
    ASSERT_TRUE(testing_support::writeFile(garbage, QByteArray(4096, 'x')));
    EXPECT_EQ(std::get<QString>(MaxMindDatabase::lookup(garbage, QStringLiteral("8.8.8.8"))),
              QStringLiteral("Failed to open database: 3 - Invalid metadata"));

    const auto unparsable = MaxMindDatabase::lookup(s_path, QStringLiteral("999.1.1.1"));
    ASSERT_TRUE(std::holds_alternative<QString>(unparsable));
    EXPECT_TRUE(std::get<QString>(unparsable).startsWith(QStringLiteral("Failed to lookup: mmdb error 0 (Success), network error ")))
        << std::get<QString>(unparsable).toStdString();
    EXPECT_EQ(MaxMindDatabase::statusText(11), QStringLiteral("IPv6 lookup in IPv4 database"));
    EXPECT_EQ(MaxMindDatabase::statusText(42), QStringLiteral("Unknown error"));
}

TEST_F(TestDatabase, AReplacedMovedOrDeletedFileIsNeverAnsweredFromTheOldOne)
{
    const QString path = s_dir->filePath(QStringLiteral("changing.mmdb"));
    ASSERT_TRUE(writeTestDatabase(path, sampleDatabaseSpec()));
    EXPECT_EQ(rowsOf(MaxMindDatabase::lookup(path, QStringLiteral("2.2.2.2"))).size(), 2);
    const QByteArray other = R"({"networks": [{"network": "2.2.2.0/24", "data": {
        "country": {"iso_code": "IT", "names": {"en": "Italy"}}}}]})";
    const QString replacement = s_dir->filePath(QStringLiteral("replacement.mmdb"));
    ASSERT_TRUE(writeTestDatabase(replacement, other));
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::rename(replacement, path));
    EXPECT_EQ(rowsOf(MaxMindDatabase::lookup(path, QStringLiteral("2.2.2.2"))),
              (Rows {{QStringLiteral("Country"), QStringLiteral("Italy")}}));
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(std::get<QString>(MaxMindDatabase::lookup(path, QStringLiteral("2.2.2.2"))),
              QStringLiteral("Failed to open database: 1 - File open error"));
}

TEST(IPLocationRows, DecimalTextIsTheShortestRoundTrip)
{
    EXPECT_EQ(IPLocationRows::decimalText(37.751), QStringLiteral("37.751"));
    EXPECT_EQ(IPLocationRows::decimalText(-97.822), QStringLiteral("-97.822"));
    EXPECT_EQ(IPLocationRows::decimalText(51.0), QStringLiteral("51.0"));
    EXPECT_EQ(IPLocationRows::decimalText(0.1 + 0.2), QStringLiteral("0.30000000000000004"));
}

TEST(IPLocationRows, NamesThatAreNotAllTextsAddNoRow)
{
    const QVariantMap record {
        {QStringLiteral("continent"), QVariantMap {{QStringLiteral("names"), QVariantMap {{QStringLiteral("en"), QStringLiteral("Asia")}, {QStringLiteral("xx"), 3}}}}},
        {QStringLiteral("country"), QVariantMap {{QStringLiteral("names"), QVariantMap {{QStringLiteral("en"), QStringLiteral("Japan")}}}}},
        {QStringLiteral("location"), QVariantMap {{QStringLiteral("latitude"), 35}, {QStringLiteral("longitude"), 139.0}}},
    };
    EXPECT_EQ(IPLocationRows::fromRecord(record).rows, (Rows {{QStringLiteral("Country"), QStringLiteral("Japan")}}));
}

class LookupModel : public TestDatabase
{
protected:
    testing_support::TemporaryXdgFolders folders;
    IPLookupModel model {QUuid::createUuid().toString(QUuid::WithoutBraces)};

    void SetUp() override { UserDefaults::standard().remove(QStringLiteral("iplookup.recentDBs")); }
};

TEST_F(LookupModel, FirstUseHasNothingSelectedAndAnEmptyAddressDoesNothing)
{
    QSignalSpy alerts(&model, &IPLookupModel::errorAlertRequested);
    model.appear();
    EXPECT_EQ(model.selectedDBPathLabel(), QStringLiteral("No database selected"));
    model.lookupIP(true);
    EXPECT_TRUE(model.error().isEmpty());
    EXPECT_EQ(alerts.count(), 0);

    for (const QString &address : {QStringLiteral("8.8.8"), QStringLiteral(" 8.8.8.8"), QStringLiteral("::1")}) {
        model.setAddress(address);
        model.lookupIP(true);
        EXPECT_EQ(model.error(), QStringLiteral("Invalid IP address format"));
    }
    model.setAddress(QStringLiteral("8.8.8.8"));
    EXPECT_TRUE(model.error().isEmpty());
    model.lookupIP(false);
    EXPECT_EQ(model.error(), QStringLiteral("No IP database is selected"));
    EXPECT_EQ(alerts.count(), 3);
}

TEST_F(LookupModel, ALookupFillsRowsAndPinsThePlaceOffTheMainThread)
{
    model.addDatabase(s_path);
    model.setAddress(QStringLiteral("81.2.69.160"));
    model.lookupIP(true);
    EXPECT_TRUE(model.isLoading());
    ASSERT_TRUE(waitUntil([&] { return !model.isLoading(); }));
    EXPECT_EQ(model.results().size(), 7);
    ASSERT_TRUE(model.pin());
    EXPECT_DOUBLE_EQ(model.pin()->latitude, 50.1188);
    EXPECT_EQ(model.pin()->title, QStringLiteral("81.2.69.160"));
    EXPECT_DOUBLE_EQ(model.regionCenter().second, 8.6843);

    // A record without a place keeps the earlier pin; a miss says so.
    model.setAddress(QStringLiteral("2.2.2.2"));
    model.lookupIP(true);
    ASSERT_TRUE(waitUntil([&] { return !model.isLoading(); }));
    EXPECT_EQ(model.results().size(), 2);
    EXPECT_EQ(model.pin()->title, QStringLiteral("81.2.69.160"));
    model.setAddress(QStringLiteral("10.1.2.3"));
    model.lookupIP(true);
    ASSERT_TRUE(waitUntil([&] { return !model.isLoading(); }));
    EXPECT_TRUE(model.results().isEmpty());
    EXPECT_EQ(model.error(), QStringLiteral("No entry found for this IP address"));
}

TEST_F(LookupModel, RowsOfAnOlderLookupNeverJoinANewerOne)
{
    model.addDatabase(s_path);
    model.setAddress(QStringLiteral("8.8.8.8"));
    model.lookupIP(true);
    model.setAddress(QStringLiteral("81.2.69.1"));
    model.lookupIP(true);
    ASSERT_TRUE(waitUntil([&] { return !model.isLoading(); }));
    testing_support::spinEventLoop(100);
    ASSERT_EQ(model.results().size(), 7);
    EXPECT_EQ(model.results()[1].second, QStringLiteral("Germany"));
    EXPECT_EQ(model.pin()->title, QStringLiteral("81.2.69.1"));
}

TEST_F(LookupModel, TheDatabaseListIsSharedNewestFirstAndTheSelectionIsNot)
{
    const QString older = s_dir->filePath(QStringLiteral("older.mmdb"));
    model.addDatabase(older);
    model.addDatabase(s_path);
    model.addDatabase(older);
    EXPECT_EQ(model.recentDBs(), QStringList({s_path, older}));
    EXPECT_EQ(model.selectedDBPath(), older);
    const auto stored = UserDefaults::standard().data(QStringLiteral("iplookup.recentDBs"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, QJsonDocument(QJsonArray::fromStringList({s_path, older})).toJson(QJsonDocument::Compact));

    IPLookupModel other(QStringLiteral("other-window"));
    other.appear();
    EXPECT_EQ(other.selectedDBPath(), s_path);
    EXPECT_EQ(other.selectedDBPathLabel(), QStringLiteral("city.mmdb"));

    model.removeDB(older);
    EXPECT_EQ(model.selectedDBPath(), s_path);
    model.removeDB(s_path);
    EXPECT_EQ(model.selectedDBPath(), QStringLiteral("__none__"));
    model.removeDB(s_path);
}

TEST_F(LookupModel, AppearingLooksUpTheStoredAddressSilently)
{
    const QString windowID = QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        IPLookupModel first(windowID);
        first.addDatabase(s_dir->filePath(QStringLiteral("moved.mmdb")));
        first.setAddress(QStringLiteral("8.8.8.8"));
    }
    IPLookupModel again(windowID);
    QSignalSpy alerts(&again, &IPLookupModel::errorAlertRequested);
    again.appear();
    EXPECT_EQ(again.address(), QStringLiteral("8.8.8.8"));
    ASSERT_TRUE(waitUntil([&] { return !again.isLoading(); }));
    EXPECT_EQ(again.error(), QStringLiteral("Failed to open database: 1 - File open error"));
    EXPECT_EQ(alerts.count(), 0);
}

TEST_F(LookupModel, APublicAddressCountsOnlyWhenTheServiceAnswered200WithAnAddress)
{
    testing_support::LoopbackHttpServer server;
    UserDefaults::standard().setString(QString::fromLatin1(ServiceHosts::kPublicAddressKey), server.url(QStringLiteral("/")));
    model.addDatabase(s_path);
    QSignalSpy alerts(&model, &IPLookupModel::errorAlertRequested);

    server.setResponse("/", testing_support::LoopbackHttpServer::Response::text(200, "8.8.8.42\n"));
    model.lookupPublicIP();
    EXPECT_TRUE(model.isLookingUpPublicIP());
    ASSERT_TRUE(waitUntil([&] { return !model.isLookingUpPublicIP() && !model.isLoading(); }));
    EXPECT_EQ(model.address(), QStringLiteral("8.8.8.42"));
    EXPECT_EQ(model.results().size(), 7);

    for (const auto &response : {testing_support::LoopbackHttpServer::Response::text(503, "1.2.3.4\n"),
                                 testing_support::LoopbackHttpServer::Response::text(200, "<html>busy</html>"),
                                 testing_support::LoopbackHttpServer::Response::text(200, "\xff\xfe")}) {
        server.setResponse("/", response);
        model.lookupPublicIP();
        ASSERT_TRUE(waitUntil([&] { return !model.isLookingUpPublicIP(); }));
        EXPECT_EQ(model.error(), QStringLiteral("Could not decode public IP"));
        EXPECT_EQ(model.address(), QStringLiteral("8.8.8.42"));
    }
    server.setResponse("/", testing_support::LoopbackHttpServer::Response::dropped());
    model.lookupPublicIP();
    ASSERT_TRUE(waitUntil([&] { return !model.isLookingUpPublicIP(); }));
    EXPECT_FALSE(model.error().isEmpty());
    EXPECT_NE(model.error(), QStringLiteral("Could not decode public IP"));
    EXPECT_EQ(alerts.count(), 4);
    UserDefaults::standard().remove(QString::fromLatin1(ServiceHosts::kPublicAddressKey));
}

TEST_F(LookupModel, RandomAddressesAvoidZeroAnd255)
{
    for (int i = 0; i < 200; ++i) {
        model.lookupRandomIP();
        const QStringList parts = model.address().split(u'.');
        ASSERT_EQ(parts.size(), 4);
        for (const QString &part : parts) {
            const int value = part.toInt();
            ASSERT_GE(value, 1);
            ASSERT_LE(value, 254);
        }
    }
}

} // namespace
