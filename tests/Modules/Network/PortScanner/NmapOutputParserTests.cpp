// nmap's terminal output: the lines that move the port list, the progress and the root flag,
// and the reader that hands the parser whole lines of decoded text.
#include "Modules/Network/PortScanner/NmapOutputParser.h"

#include <gtest/gtest.h>

namespace {

struct TimingCase
{
    const char *name;
    const char *line;
    double percent;
    std::optional<ScanPhase> phase;
    std::optional<QString> message;
};

class TimingLines : public ::testing::TestWithParam<TimingCase>
{
};

TEST_P(TimingLines, SetThePhaseMessageAndFraction)
{
    NmapOutputParser parser;
    const auto progress = parser.parse(QString::fromUtf8(GetParam().line));
    ASSERT_TRUE(progress);
    EXPECT_DOUBLE_EQ(progress->percentComplete, GetParam().percent);
    EXPECT_EQ(progress->phase, GetParam().phase);
    EXPECT_EQ(progress->statusMessage, GetParam().message);
    EXPECT_TRUE(progress->discoveredPorts.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Nmap, TimingLines,
    ::testing::Values(
        TimingCase {"Syn", "SYN Stealth Scan Timing: About 12.50% done; ETC: 10:01 (0:00:35 remaining)",
                    0.125, ScanPhase::syn,
                    QStringLiteral("SYN stealth scan in progress, time remaining 0:00:35")},
        TimingCase {"Connect", "Connect Scan Timing: About 45.5% done; ETC: 10:01 (0:00:05 remaining)",
                    0.455, ScanPhase::connect,
                    QStringLiteral("Connect scan in progress, time remaining 0:00:05")},
        TimingCase {"ServiceLowerCase",
                    "Service scan Timing: About 50.00% done; ETC: 10:02 (0:00:10 remaining)", 0.5,
                    ScanPhase::service,
                    QStringLiteral("Service scan in progress, time remaining 0:00:10")},
        TimingCase {"Nse", "NSE Timing: About 96.88% done; ETC: 10:03 (0:00:00 remaining)", 0.9688,
                    ScanPhase::nse, QStringLiteral("NSE in progress, time remaining 0:00:00")},
        TimingCase {"PingScanIsNotAPhase",
                    "Ping Scan Timing: About 40.00% done; ETC: 10:00 (0:00:02 remaining)", 0.0,
                    std::nullopt, std::nullopt},
        TimingCase {"MalformedNumber",
                    "SYN Stealth Scan Timing: About 1.2.3% done; ETC: 10:01 (0:00:35 remaining)",
                    0.0, std::nullopt, std::nullopt},
        TimingCase {"NoTimingAtAll", "Initiating Connect Scan at 10:00", 0.0, std::nullopt,
                    std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(NmapOutputParser, AnnouncedPortsThenTableRowsFillTheSortedList)
{
    NmapOutputParser parser;
    ASSERT_TRUE(parser.parse(u"Discovered open port 443/tcp on 10.0.0.5\r\n"));
    ASSERT_TRUE(parser.parse(u"Discovered open port 22/tcp on 10.0.0.5\n"));
    ASSERT_TRUE(parser.parse(u"Discovered open port 22/tcp on 10.0.0.6\n"));
    ASSERT_EQ(parser.results().size(), 2);
    EXPECT_EQ(parser.results().at(0), (ScanResult {22, "open", "unknown", ""}));

    const auto progress = parser.parse(u"PORT     STATE    SERVICE VERSION\r\n"
                                       u"22/tcp   open     ssh     OpenSSH 9.6 (protocol 2.0)\r\n"
                                       u"25/tcp   filtered smtp\r\n"
                                       u"3306/tcp closed   mysql\r\n"
                                       u"8080/tcp open     http    \r\n");
    ASSERT_TRUE(progress);
    const QList<ScanResult> expected {{22, "open", "ssh", "OpenSSH 9.6 (protocol 2.0)"},
                                      {25, "filtered", "smtp", ""},
                                      {443, "open", "unknown", ""},
                                      {3306, "closed", "mysql", ""},
                                      {8080, "open", "http", ""}};
    EXPECT_EQ(progress->discoveredPorts, expected);
    EXPECT_EQ(progress->percentComplete, 0.0);
    EXPECT_FALSE(progress->statusMessage);
}

TEST(NmapOutputParser, LastTimingLineOfAReadWins)
{
    NmapOutputParser parser;
    const auto progress = parser.parse(
        u"Connect Scan Timing: About 10.00% done; ETC: 10:01 (0:00:09 remaining)\n"
        u"Service scan Timing: About 75.00% done; ETC: 10:02 (0:00:03 remaining)\n");
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->phase, ScanPhase::service);
    EXPECT_DOUBLE_EQ(progress->percentComplete, 0.75);
}

TEST(NmapOutputParser, RootMessagesSetTheFlagAndSuppressTheReport)
{
    for (const char16_t *text :
         {u"You requested a scan type which requires root privileges.\n",
          u"Discovered open port 21/tcp on 10.0.0.5\n"
          u"TCP/IP fingerprinting (for OS scan) requires root privileges.\n",
          u"sudo: a password is required\nsudo: no password was provided\n"}) {
        NmapOutputParser parser;
        EXPECT_FALSE(parser.parse(text)) << QString::fromUtf16(text).toStdString();
        EXPECT_TRUE(parser.didEncounterRootError());
    }
    NmapOutputParser parser;
    (void)parser.parse(u"Discovered open port 21/tcp on 10.0.0.5\n"
                       u"QUITTING! requires root privileges\n"
                       u"Discovered open port 80/tcp on 10.0.0.5\n");
    ASSERT_EQ(parser.results().size(), 1);
    EXPECT_EQ(parser.results().at(0).port, 21);
    parser.reset();
    EXPECT_FALSE(parser.didEncounterRootError());
    EXPECT_TRUE(parser.results().isEmpty());
}

TEST(NmapOutputParser, OversizedPortNumbers)
{
    NmapOutputParser parser;
    (void)parser.parse(u"Discovered open port 99999999999999999999/tcp on 10.0.0.5\n");
    EXPECT_TRUE(parser.results().isEmpty());
    (void)parser.parse(u"99999999999999999999/tcp open weird\n");
    ASSERT_EQ(parser.results().size(), 1);
    EXPECT_EQ(parser.results().at(0).port, 0);
}

TEST(NmapOutputReader, HandsOnOnlyCompleteLinesAndKeepsCharactersWhole)
{
    NmapOutputReader reader;
    const QByteArray line = QByteArrayLiteral(
        "Service scan Timing: About 50.00% done; ETC: 10:02 (0:00:10 remaining)\r\n");
    EXPECT_TRUE(reader.feed(line.left(30)).isEmpty());
    EXPECT_EQ(reader.feed(line.mid(30)), QString::fromLatin1(line));

    const QByteArray text = QStringLiteral("22/tcp open ssh Caf\u00e9 \u2713\n").toUtf8();
    const qsizetype cut = text.indexOf("\xc3") + 1; // inside the two bytes of the e-acute
    EXPECT_TRUE(reader.feed(text.left(cut)).isEmpty());
    EXPECT_EQ(reader.feed(text.mid(cut)), QStringLiteral("22/tcp open ssh Caf\u00e9 \u2713\n"));

    EXPECT_TRUE(reader.feed("Nmap done: 1 IP").isEmpty());
    EXPECT_EQ(reader.finish(), QStringLiteral("Nmap done: 1 IP"));
}

TEST(ScanResultList, JsonFormRoundTripsAndRejectsAnyFault)
{
    const QList<ScanResult> list {{22, "open", "ssh", "OpenSSH"}, {8080, "open", "http", ""}};
    const QByteArray json = ScanResult::encodeList(list);
    EXPECT_EQ(json, QByteArrayLiteral(R"([{"port":22,"service":"ssh","state":"open","version":"OpenSSH"},)"
                                      R"({"port":8080,"service":"http","state":"open","version":""}])"));
    EXPECT_EQ(ScanResult::decodeList(json), list);
    EXPECT_EQ(ScanResult::decodeList("[]"), QList<ScanResult>());
    for (const char *bad : {R"([{"port":22,"state":"open","service":"ssh"}])",
                            R"([{"port":"22","state":"open","service":"ssh","version":""}])",
                            R"([{"port":22.5,"state":"open","service":"ssh","version":""}])",
                            R"({"port":22})", "not json", R"([1])"}) {
        QString error;
        EXPECT_FALSE(ScanResult::decodeList(bad, &error)) << bad;
        EXPECT_FALSE(error.isEmpty());
    }
}

} // namespace
