#include "App/SoftwareUpdater.h"
#include "Platform/UserDefaults.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestSupport.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testing_support::LoopbackHttpServer;
using testing_support::waitUntil;

namespace {

// Answers every request with one fixed feed.
class FeedServer final
{
public:
    FeedServer(int status, QByteArray body)
    {
        m_server.setHandler([status, body = std::move(body)](const LoopbackHttpServer::Request &) {
            return LoopbackHttpServer::Response {status, {{"Content-Type", "application/xml"}}, body};
        });
    }
    [[nodiscard]] QString url() const { return m_server.url(QStringLiteral("/appcast.xml")); }
    [[nodiscard]] int requests() const { return m_server.requestCount(); }

private:
    LoopbackHttpServer m_server;
};

QByteArray appcast(std::initializer_list<const char *> items)
{
    QByteArray xml
        = R"(<?xml version="1.0"?><rss version="2.0" xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle"><channel><title>Brindlex</title>)";
    for (const char *item : items)
        xml += item;
    return xml + "</channel></rss>";
}

class Updater : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    UserDefaults defaults {dir.filePath(QStringLiteral("defaults.json"))};
};

} // namespace

TEST(SoftwareUpdaterParsing, PicksTheNewestItem)
{
    const auto parsed = SoftwareUpdater::parseAppcast(appcast({
        R"(<item><title>1.2</title><sparkle:version>120</sparkle:version><sparkle:shortVersionString>1.2</sparkle:shortVersionString><link>https://brindlex.example/releases/1.2</link></item>)",
        R"(<item><title>1.10</title><enclosure url="https://brindlex.example/Brindlex-1.10.tar.gz" sparkle:version="1.10.0" sparkle:shortVersionString="1.10"/></item>)",
        R"(<item><title>1.9</title><enclosure url="https://brindlex.example/b.tgz" sparkle:version="1.9"/></item>)",
    }));
    ASSERT_TRUE(std::holds_alternative<SoftwareUpdater::AppcastItem>(parsed));
    const auto &item = std::get<SoftwareUpdater::AppcastItem>(parsed);
    EXPECT_EQ(item.version, QStringLiteral("120")) << "build versions compare numerically";
    EXPECT_EQ(item.displayVersion, QStringLiteral("1.2"));
    EXPECT_EQ(item.link, QUrl(QStringLiteral("https://brindlex.example/releases/1.2")));
}

TEST(SoftwareUpdaterParsing, RejectsWhatIsNotAnAppcast)
{
    for (const QByteArray &bad :
         {QByteArray("not xml at all <"), appcast({}),
          QByteArray("<rss><channel><item></item></channel></rss>"), QByteArray(64 * 1024, '<')}) {
        EXPECT_TRUE(std::holds_alternative<QString>(SoftwareUpdater::parseAppcast(bad)))
            << bad.left(40).toStdString();
    }
    // Only web links are offered to the browser.
    const auto parsed = SoftwareUpdater::parseAppcast(appcast(
        {R"(<item><sparkle:version>9</sparkle:version><link>file:///etc/passwd</link></item>)"}));
    ASSERT_TRUE(std::holds_alternative<SoftwareUpdater::AppcastItem>(parsed));
    EXPECT_TRUE(std::get<SoftwareUpdater::AppcastItem>(parsed).link.isEmpty());
}

TEST(SoftwareUpdaterParsing, ComparesVersionsByNumber)
{
    EXPECT_GT(SoftwareUpdater::compareVersions(QStringLiteral("1.10"), QStringLiteral("1.9")), 0);
    EXPECT_EQ(SoftwareUpdater::compareVersions(QStringLiteral("0.1.0"), QStringLiteral("0.1")), 0);
    EXPECT_LT(SoftwareUpdater::compareVersions(QStringLiteral("0.1.0"), QStringLiteral("0.2")), 0);
}

TEST_F(Updater, CannotCheckWithoutAFeedAddress)
{
    SoftwareUpdater updater(defaults, QStringLiteral("0.1.0"));
    CheckForUpdatesViewModel before(updater);
    EXPECT_FALSE(before.canCheckForUpdates());
    updater.start();
    EXPECT_FALSE(updater.canCheckForUpdates()) << "no feed address is set by default";
    for (const char *bad :
         {"", "   ", "not a url", "ftp://example.com/feed.xml", "file:///tmp/feed.xml"}) {
        defaults.setString(SoftwareUpdater::feedURLKey, QString::fromLatin1(bad));
        EXPECT_FALSE(updater.canCheckForUpdates()) << bad;
    }
    QSignalSpy changes(&updater, &SoftwareUpdater::canCheckForUpdatesChanged);
    defaults.setString(SoftwareUpdater::feedURLKey,
                       QStringLiteral("https://brindlex.example/appcast.xml"));
    EXPECT_TRUE(updater.canCheckForUpdates());
    CheckForUpdatesViewModel model(updater);
    EXPECT_TRUE(model.canCheckForUpdates()) << "the current value arrives at construction";
    defaults.remove(SoftwareUpdater::feedURLKey);
    EXPECT_FALSE(model.canCheckForUpdates()) << "and every change after it";
    EXPECT_EQ(changes.count(), 2);
}

TEST_F(Updater, FindsANewerVersionOnTheFeed)
{
    FeedServer server(
        200,
        appcast(
            {R"(<item><enclosure url="https://brindlex.example/dl" sparkle:version="0.3.0" sparkle:shortVersionString="0.3"/></item>)"}));
    defaults.setString(SoftwareUpdater::feedURLKey, server.url());
    SoftwareUpdater updater(defaults, QStringLiteral("0.1.0"));
    updater.start();
    CheckForUpdatesViewModel model(updater);
    std::optional<SoftwareUpdater::Result> result;
    QObject::connect(&updater, &SoftwareUpdater::checkFinished, &updater,
                     [&](const auto &r) { result = r; });
    updater.checkForUpdates();
    EXPECT_FALSE(model.canCheckForUpdates()) << "no second check while one runs";
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, 10000));
    ASSERT_TRUE(std::holds_alternative<SoftwareUpdater::UpdateAvailable>(*result));
    EXPECT_EQ(std::get<SoftwareUpdater::UpdateAvailable>(*result).item.displayVersion,
              QStringLiteral("0.3"));
    EXPECT_TRUE(model.canCheckForUpdates());
    EXPECT_EQ(server.requests(), 1);
}

TEST_F(Updater, ReportsUpToDateAndFailures)
{
    struct Case
    {
        int status;
        QByteArray body;
        int kind; // 0 up to date, 2 failed
    };
    const Case cases[] = {
        {200, appcast({R"(<item><sparkle:version>0.1.0</sparkle:version></item>)"}), 0},
        {404, "missing", 2},
        {200, "<html>oops</html>", 2},
    };
    for (const Case &c : cases) {
        FeedServer server(c.status, c.body);
        defaults.setString(SoftwareUpdater::feedURLKey, server.url());
        SoftwareUpdater updater(defaults, QStringLiteral("0.1.0"));
        updater.start();
        std::optional<SoftwareUpdater::Result> result;
        QObject::connect(&updater, &SoftwareUpdater::checkFinished, &updater,
                         [&](const auto &r) { result = r; });
        updater.checkForUpdates();
        ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, 10000));
        EXPECT_EQ(static_cast<int>(result->index()), c.kind) << c.status;
    }
    // A server that is not there.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const quint16 port = closed.serverPort();
    closed.close();
    defaults.setString(SoftwareUpdater::feedURLKey,
                       QStringLiteral("http://127.0.0.1:%1/feed").arg(port));
    SoftwareUpdater updater(defaults, QStringLiteral("0.1.0"));
    updater.start();
    std::optional<SoftwareUpdater::Result> result;
    QObject::connect(&updater, &SoftwareUpdater::checkFinished, &updater,
                     [&](const auto &r) { result = r; });
    updater.checkForUpdates();
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, 10000));
    EXPECT_TRUE(std::holds_alternative<SoftwareUpdater::Failed>(*result));
}
