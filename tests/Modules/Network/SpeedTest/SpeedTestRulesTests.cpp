// The speed test's rules that need no network: the server list document, base addresses, the
// latency figure, the download arithmetic, the screen's texts, the gauge and the help table.
#include "Modules/Network/SpeedTest/SpeedTestMeasurement.h"
#include "Modules/Network/SpeedTest/SpeedTestPresentation.h"
#include "Modules/Network/SpeedTest/SpeedTestServer.h"

#include <gtest/gtest.h>

namespace {

const char *kServer = R"({"id": 7, "name": "Amsterdam", "server": "//speed.example/backend/",
  "dlURL": "garbage.php", "ulURL": "empty.php", "pingURL": "empty.php", "getIpURL": "getIP.php",
  "sponsorName": "Example", "sponsorURL": "https://example.net", "country": "NL", "extra": 1})";

TEST(SpeedTestServerList, ReadsEveryFieldAndIgnoresOtherKeys)
{
    const auto list = SpeedTestServers::decodeList(QByteArray("[") + kServer + "]");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 1);
    const SpeedTestServer &s = list->first();
    EXPECT_EQ(s.id, 7);
    EXPECT_EQ(s.name, "Amsterdam");
    EXPECT_EQ(s.country, "NL");
    EXPECT_EQ(s.getIpURL, "getIP.php");
    EXPECT_EQ(SpeedTestServers::decodeList(SpeedTestServers::encodeList(*list)), list);
    EXPECT_EQ(SpeedTestServers::decodeList("[]"), QList<SpeedTestServer>());
}

TEST(SpeedTestServerList, AnyFaultRejectsTheWholeDocument)
{
    const QByteArray good(kServer);
    auto with = [&](const QByteArray &from, const QByteArray &to) -> QByteArray {
        QByteArray text = good;
        return "[" + good + "," + text.replace(from, to) + "]";
    };
    const QList<std::pair<const char *, QByteArray>> cases {
        {"id as a string", with("\"id\": 7", "\"id\": \"7\"")},
        {"id with a fraction", with("\"id\": 7", "\"id\": 7.5")},
        {"missing getIpURL", with("\"getIpURL\": \"getIP.php\",", "")},
        {"null country", with("\"country\": \"NL\"", "\"country\": null")},
        {"number as name", with("\"name\": \"Amsterdam\"", "\"name\": 5")},
        {"an envelope object", QByteArray("{\"servers\": [" + good + "]}")},
        {"an HTML page", "<html><body>Not found</body></html>"},
        {"an element that is not an object", "[1]"},
    };
    for (const auto &[name, document] : cases) {
        QString error;
        EXPECT_FALSE(SpeedTestServers::decodeList(document, &error)) << name;
        EXPECT_FALSE(error.isEmpty()) << name;
    }
}

TEST(SpeedTestServerList, BaseAddressRules)
{
    const QList<std::pair<QString, QString>> cases {
        {"//speed.example/backend/", "https://speed.example/backend/"},
        {"\\/\\/speed.example\\/backend\\/", "https://speed.example/backend/"},
        {"speed.example", "https://speed.example/"},
        {"https://speed.example/x/", "https://speed.example/x/"},
        {"https://speed.example/x", "https://speed.example/x/"},
        {"http://127.0.0.1:8080/", "http://127.0.0.1:8080/"},
        {"ftp://speed.example/", "https://ftp://speed.example/"},
    };
    for (const auto &[server, base] : cases)
        EXPECT_EQ(SpeedTestServers::baseAddress(server), base) << server.toStdString();

    SpeedTestServer s = SpeedTestServers::decodeList(QByteArray("[") + kServer + "]")->first();
    EXPECT_EQ(SpeedTestServers::latencyURL(s).toString(), "https://speed.example/backend/empty.php");
    EXPECT_EQ(SpeedTestServers::downloadURL(s).toString(),
              "https://speed.example/backend/garbage.php?ckSize=500");
    EXPECT_EQ(SpeedTestServers::uploadURL(s).toString(), "https://speed.example/backend/empty.php");
    s.server = QStringLiteral("exa mple");
    EXPECT_FALSE(SpeedTestServers::latencyURL(s).isValid());
}

TEST(SpeedTestMath, LatencyIsTheMeanOfTheThreeFastest)
{
    const auto ten = SpeedTestMath::latency({0.040, 0.012, 0.015, 0.090, 0.011, 0.013, 0.014,
                                             0.200, 0.016, 0.017});
    ASSERT_TRUE(ten);
    EXPECT_NEAR(*ten, 0.012, 1e-12);
    EXPECT_NEAR(*SpeedTestMath::latency({0.020, 0.030}), 0.025, 1e-12);
    EXPECT_FALSE(SpeedTestMath::latency({}));
}

TEST(SpeedTestMath, ThroughputArithmetic)
{
    EXPECT_DOUBLE_EQ(SpeedTestMath::megabitsPerSecond(50'000'000, 8), 50);
    EXPECT_NEAR(SpeedTestMath::megabitsPerSecond(10'000'000, 10.4), 7.6923, 1e-4);

    DownloadCoordinator coordinator;
    EXPECT_FALSE(coordinator.getSpeed()); // no byte, no figure
    EXPECT_FALSE(coordinator.addBytes(1000, 0.05)); // within the first tenth: nothing published
    EXPECT_DOUBLE_EQ(*coordinator.getSpeed(), 0.16); // but a transfer that fast still counts
    EXPECT_FALSE(coordinator.addBytes(1000, 0.1)); // exactly a tenth is not more than one
    const auto live = coordinator.addBytes(24'998'000, 4.0);
    ASSERT_TRUE(live);
    EXPECT_DOUBLE_EQ(*live, 50.0);
    EXPECT_FALSE(coordinator.addBytes(0, 4.05));
    ASSERT_TRUE(coordinator.addBytes(25'000'000, 8.0));
    EXPECT_DOUBLE_EQ(*coordinator.getSpeed(), 50.0); // 50 MB in 8 s, though the streams ran 10 s
    EXPECT_EQ(coordinator.totalBytes(), 50'000'000);
    EXPECT_DOUBLE_EQ(DownloadCoordinator::getProgress(5, 10), 0.5);
    EXPECT_DOUBLE_EQ(DownloadCoordinator::getProgress(12, 10), 1.0);
}

TEST(SpeedTestPresentation, FlagsAndTileTexts)
{
    using SpeedTestPresentation::flagEmoji;
    EXPECT_EQ(flagEmoji("us"), QString::fromUcs4(U"\U0001F1FA\U0001F1F8"));
    EXPECT_EQ(flagEmoji("US"), flagEmoji("us"));
    EXPECT_EQ(flagEmoji(""), "");
    EXPECT_EQ(flagEmoji("USA").toUcs4().size(), 3);
    EXPECT_EQ(flagEmoji("d e"), QString::fromUcs4(U"\U0001F1E9\U0001F1C5\U0001F1EA"));
    EXPECT_EQ(flagEmoji(QString::fromUcs4(U"\U0010FFF0")), QString::fromUcs4(U"\U0010FFF0"));

    using SpeedTestPresentation::metricIsMuted;
    using SpeedTestPresentation::metricText;
    EXPECT_EQ(metricText(0.0234 * 1000, "ms"), "23");
    EXPECT_EQ(metricText(0.0004 * 1000, "ms"), "0");
    EXPECT_FALSE(metricIsMuted(0.4));
    EXPECT_EQ(metricText(93.456, "Mbps"), "93.46");
    EXPECT_EQ(metricText(0.004, "Mbps"), "0.00");
    EXPECT_EQ(metricText(std::nullopt, "Mbps"), "0");
    EXPECT_TRUE(metricIsMuted(std::nullopt));
    EXPECT_TRUE(metricIsMuted(0.0));
    EXPECT_EQ(metricText(5, "MS"), "5.00");
}

TEST(SpeedTestPresentation, GaugeAngles)
{
    using SpeedTestPresentation::angleForSpeed;
    const QList<std::pair<double, double>> cases {
        {0, -210},  {-5, -210}, {250, -210 + 240.0 * 5 / 7}, {1000, 30},
        {7.5, -210 + 240.0 * 1.5 / 7}, {75, -90},
        {5000, 30}, // beyond the dial: pinned to its end, not back at zero
    };
    for (const auto &[speed, degrees] : cases)
        EXPECT_NEAR(angleForSpeed(speed), degrees, 1e-9) << speed;
}

TEST(SpeedTestHelp, ServerTableIsEscapedAndLinksOnlyToWebAddresses)
{
    const QString document = QStringLiteral("Intro\n\n{server_list}\n\nAgain:\n{server_list}");
    EXPECT_EQ(SpeedTestServers::helpText(QStringLiteral("{server_list}"), {}),
              "| Server | Sponsor |\n|--------|---------|");

    SpeedTestServer a;
    a.name = QStringLiteral("A | B");
    a.sponsorName = QStringLiteral("S1]");
    a.sponsorURL = QStringLiteral("https://s1.example/x?a=1");
    SpeedTestServer b;
    b.name = QStringLiteral("B");
    b.sponsorName = QStringLiteral("[click](javascript:alert(1))");
    b.sponsorURL = QStringLiteral("javascript:alert(1)");
    const QString text = SpeedTestServers::helpText(document, {a, b});
    EXPECT_EQ(text.count(QStringLiteral("| Server | Sponsor |")), 2);
    EXPECT_TRUE(text.contains("| A \\| B | [S1\\]](<https://s1.example/x?a=1>) |"));
    EXPECT_TRUE(text.contains("| B | \\[click\\]\\(javascript:alert\\(1\\)\\) |"));
    EXPECT_FALSE(text.contains("](javascript"));
}

} // namespace
