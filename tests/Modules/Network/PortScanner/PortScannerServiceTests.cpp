// The scan service: nmap's argument lists and privilege routes, and whole scans with the real
// nmap against ports this test opens on 127.0.0.1 (and a stand-in nmap for endings nmap
// cannot be made to show on loopback).
#include "Modules/Network/PortScanner/PortScannerService.h"
#include "Platform/UserDefaults.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QtEndian>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

namespace {

PortScanOptions options(const QString &target = QStringLiteral("10.0.0.1"))
{
    PortScanOptions o;
    o.target = target;
    return o;
}

struct ArgumentCase
{
    const char *name;
    PortScanOptions options;
    PrivilegeRoute route;
    QStringList expected; // after the program
};

class NmapArguments : public ::testing::TestWithParam<ArgumentCase>
{
};

TEST_P(NmapArguments, AreBuiltInOrder)
{
    EXPECT_EQ(NmapCommand::request(GetParam().options, "/usr/bin/nmap", GetParam().route).arguments,
              GetParam().expected);
}

ArgumentCase makeCase(const char *name, PrivilegeRoute route, QStringList expected,
                      const std::function<void(PortScanOptions &)> &change)
{
    PortScanOptions o = options();
    change(o);
    return {name, o, route, std::move(expected)};
}

INSTANTIATE_TEST_SUITE_P(
    Scans, NmapArguments,
    ::testing::Values(
        makeCase("SynTop100WithVersions", PrivilegeRoute::alreadyRoot,
                 {"-v", "--stats-every", "1s", "-T4", "-sS", "-sV", "--top-ports", "100", "10.0.0.1"},
                 [](PortScanOptions &o) { o.scanType = ScanType::syn; }),
        makeCase("ConnectAllPortsNoVersions", PrivilegeRoute::notNeeded,
                 {"-v", "--stats-every", "1s", "-T2", "-sT", "-p-", "10.0.0.1"},
                 [](PortScanOptions &o) {
                     o.scanSpeed = 2;
                     o.portRangeMode = PortRangeMode::all;
                     o.enableVersionDetection = false;
                 }),
        makeCase("OSDetectionTop1000WithCapabilities", PrivilegeRoute::capabilities,
                 {"--privileged", "-v", "--stats-every", "1s", "-T4", "-sT", "-sV", "-O",
                  "--top-ports", "1000", "10.0.0.1"},
                 [](PortScanOptions &o) {
                     o.enableOSDetection = true;
                     o.portRangeMode = PortRangeMode::top1000;
                 }),
        makeCase("UnderSudo", PrivilegeRoute::sudo,
                 {"-n", "/usr/bin/nmap", "-v", "--stats-every", "1s", "-T9", "-sS", "-sV",
                  "--top-ports", "100", "10.0.0.1"},
                 [](PortScanOptions &o) {
                     o.scanType = ScanType::syn;
                     o.scanSpeed = 9;
                 }),
        makeCase("CustomPortsKeepTheirBlanks", PrivilegeRoute::notNeeded,
                 {"-v", "--stats-every", "1s", "-T4", "-sT", "-sV", "-p", " 22,80 ", "10.0.0.1"},
                 [](PortScanOptions &o) {
                     o.portRangeMode = PortRangeMode::custom;
                     o.portRange = QStringLiteral(" 22,80 ");
                 }),
        makeCase("BlankCustomPortsMeanNmapsDefault", PrivilegeRoute::notNeeded,
                 {"-v", "--stats-every", "1s", "-T4", "-sT", "-sV", "10.0.0.1"},
                 [](PortScanOptions &o) {
                     o.portRangeMode = PortRangeMode::custom;
                     o.portRange = QStringLiteral(" \t ");
                 }),
        makeCase("TargetIsOneArgumentWhateverItHolds", PrivilegeRoute::notNeeded,
                 {"-v", "--stats-every", "1s", "-T4", "-sT", "-sV", "--top-ports", "100",
                  "a b'c;$(touch x)"},
                 [](PortScanOptions &o) { o.target = QStringLiteral("a b'c;$(touch x)"); })),
    [](const auto &info) { return std::string(info.param.name); });

TEST(NmapCommand, SudoRunsNmapWithItsPathAndNothingElseUsesAShell)
{
    const PseudoTerminalRequest sudo = NmapCommand::request(options(), "/usr/bin/nmap",
                                                            PrivilegeRoute::sudo);
    EXPECT_EQ(sudo.program, "/usr/bin/sudo");
    const PseudoTerminalRequest plain = NmapCommand::request(options(), "/usr/bin/nmap",
                                                             PrivilegeRoute::notNeeded);
    EXPECT_EQ(plain.program, "/usr/bin/nmap");
    EXPECT_FALSE(plain.inheritEnvironment);
    EXPECT_TRUE(plain.environment.contains("PATH"));
}

TEST(NmapCommand, PrivilegeRouteRunsOnlyTheTestsItNeeds)
{
    int capabilityTests = 0;
    int sudoTests = 0;
    auto caps = [&](bool answer) {
        return [&capabilityTests, answer] { ++capabilityTests; return answer; };
    };
    auto sudo = [&](bool answer) { return [&sudoTests, answer] { ++sudoTests; return answer; }; };

    EXPECT_EQ(NmapCommand::privilegeRoute(false, false, caps(true), sudo(true)),
              PrivilegeRoute::notNeeded);
    EXPECT_EQ(NmapCommand::privilegeRoute(true, true, caps(true), sudo(true)),
              PrivilegeRoute::alreadyRoot);
    EXPECT_EQ(capabilityTests + sudoTests, 0);
    EXPECT_EQ(NmapCommand::privilegeRoute(true, false, caps(true), sudo(true)),
              PrivilegeRoute::capabilities);
    EXPECT_EQ(sudoTests, 0);
    EXPECT_EQ(NmapCommand::privilegeRoute(true, false, caps(false), sudo(true)),
              PrivilegeRoute::sudo);
    EXPECT_EQ(NmapCommand::privilegeRoute(true, false, caps(false), sudo(false)),
              PrivilegeRoute::unavailable);
    EXPECT_TRUE(PortScannerTypes::needsRoot(ScanType::syn, false));
    EXPECT_TRUE(PortScannerTypes::needsRoot(ScanType::connect, true));
    EXPECT_FALSE(PortScannerTypes::needsRoot(ScanType::connect, false));
}

TEST(NmapCommand, CapabilityValueMustGrantRawSocketsAndAdministration)
{
    auto value = [](quint32 magic, quint32 permitted) {
        QByteArray bytes(20, '\0');
        qToLittleEndian(magic, bytes.data());
        qToLittleEndian(permitted, bytes.data() + 4);
        return bytes;
    };
    const quint32 raw = 1u << 13, admin = 1u << 12, bind = 1u << 10;
    EXPECT_TRUE(NmapCommand::grantsRawSockets(value(0x02000001, raw | admin | bind)));
    EXPECT_TRUE(NmapCommand::grantsRawSockets(value(0x03000000, raw | admin)));
    EXPECT_FALSE(NmapCommand::grantsRawSockets(value(0x02000001, raw)));
    EXPECT_FALSE(NmapCommand::grantsRawSockets(value(0x07000000, raw | admin)));
    EXPECT_FALSE(NmapCommand::grantsRawSockets(QByteArray(3, '\xff')));
    EXPECT_FALSE(NmapCommand::hasRawSocketCapabilities(QStringLiteral("/nonexistent/nmap")));
}

// Holds the settings key for the search path for the test's life.
class SearchPath
{
public:
    explicit SearchPath(const QString &folders)
    {
        UserDefaults::standard().setString(NmapCommand::kSearchPathKey, folders);
    }
    ~SearchPath() { UserDefaults::standard().remove(NmapCommand::kSearchPathKey); }
};

struct Outcome
{
    QList<ScanProgress> reports;
    std::optional<std::optional<PortScannerError>> completion;
    int completions = 0;
};

void start(PortScannerService &service, const PortScanOptions &o, Outcome &outcome)
{
    service.startScan(
        o, [&outcome](const ScanProgress &p) { outcome.reports.append(p); },
        [&outcome](const std::optional<PortScannerError> &e) {
            outcome.completion = e;
            ++outcome.completions;
        });
}

bool waitForEnd(Outcome &outcome, int ms = 60000)
{
    return testing_support::waitUntil([&] { return outcome.completion.has_value(); }, ms);
}

// An SSH-looking server on 127.0.0.1 that greets every connection, so -sV names it.
class BannerServer
{
public:
    BannerServer()
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->write("SSH-2.0-OpenSSH_9.2p1 Debian-2+deb12u3\r\n");
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    [[nodiscard]] quint16 port() const { return m_server.serverPort(); }

private:
    QTcpServer m_server;
};

quint16 closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

TEST(PortScannerService, ScansLoopbackPortsWithVersionsEndToEnd)
{
    BannerServer open;
    const quint16 closed = closedPort();
    PortScannerService service;
    PortScanOptions o = options(QStringLiteral("127.0.0.1"));
    o.scanSpeed = 5;
    o.portRangeMode = PortRangeMode::custom;
    o.portRange = QStringLiteral("%1,%2").arg(open.port()).arg(closed);
    Outcome outcome;
    start(service, o, outcome);
    ASSERT_TRUE(waitForEnd(outcome));
    ASSERT_FALSE(*outcome.completion) << outcome.completion->value().description().toStdString();
    ASSERT_FALSE(outcome.reports.isEmpty());
    const ScanProgress &last = outcome.reports.last();
    EXPECT_EQ(last.percentComplete, 1.0);
    EXPECT_TRUE(last.statusMessage->startsWith("Scan finished in "));
    EXPECT_TRUE(last.statusMessage->endsWith(" seconds."));

    QList<ScanResult> found = last.discoveredPorts;
    ASSERT_EQ(found.size(), 2);
    const qsizetype openIndex = found.at(0).port == open.port() ? 0 : 1;
    EXPECT_EQ(found.at(openIndex).state, "open");
    EXPECT_EQ(found.at(openIndex).service, "ssh");
    EXPECT_TRUE(found.at(openIndex).version.contains("OpenSSH")) << found.at(openIndex).version.toStdString();
    EXPECT_EQ(found.at(1 - openIndex).port, closed);
    EXPECT_EQ(found.at(1 - openIndex).state, "closed");
    EXPECT_LT(found.at(0).port, found.at(1).port);
    EXPECT_EQ(outcome.completions, 1);
}

TEST(PortScannerService, ANmapErrorIsAFailedScanNotASuccess)
{
    PortScannerService service;
    PortScanOptions o = options(QStringLiteral("127.0.0.1"));
    o.portRangeMode = PortRangeMode::custom;
    o.portRange = QStringLiteral("99999");
    Outcome outcome;
    start(service, o, outcome);
    ASSERT_TRUE(waitForEnd(outcome));
    ASSERT_TRUE(*outcome.completion);
    EXPECT_EQ((*outcome.completion)->kind, PortScannerError::Kind::nmapFailed);
    EXPECT_TRUE((*outcome.completion)->description().contains("status 1"))
        << (*outcome.completion)->description().toStdString();
    for (const ScanProgress &p : outcome.reports)
        EXPECT_FALSE(p.statusMessage && p.statusMessage->startsWith("Scan finished"));
}

TEST(PortScannerService, SynchronousRefusalsComeBeforeAnythingStarts)
{
    PortScannerService service;
    struct Case
    {
        QString target;
        PortScannerError::Kind kind;
    };
    for (const Case &c : {Case {"", PortScannerError::Kind::targetEmpty},
                          Case {"-oN/tmp/owned", PortScannerError::Kind::targetRefused},
                          Case {"  --script=x 127.0.0.1", PortScannerError::Kind::targetRefused}}) {
        Outcome outcome;
        start(service, options(c.target), outcome);
        ASSERT_TRUE(outcome.completion) << c.target.toStdString();
        ASSERT_TRUE(*outcome.completion);
        EXPECT_EQ((*outcome.completion)->kind, c.kind) << c.target.toStdString();
        EXPECT_FALSE(service.isRunning());
    }

    QTemporaryDir empty;
    SearchPath path(empty.path());
    Outcome outcome;
    start(service, options(QString()), outcome);
    ASSERT_TRUE(outcome.completion && *outcome.completion);
    EXPECT_EQ((*outcome.completion)->kind, PortScannerError::Kind::nmapNotInstalled);
}

TEST(PortScannerService, StopEndsTheScanAsCancelledWithoutAFinalReport)
{
    PortScannerService service;
    PortScanOptions o = options(QStringLiteral("127.0.0.1"));
    o.scanSpeed = 1; // slow enough to be stopped in the middle
    o.portRangeMode = PortRangeMode::all;
    o.enableVersionDetection = false;
    Outcome outcome;
    start(service, o, outcome);
    ASSERT_TRUE(testing_support::waitUntil([&] { return service.isRunning(); }, 5000));
    testing_support::spinEventLoop(300);
    service.stopScan();
    ASSERT_TRUE(waitForEnd(outcome, 10000));
    ASSERT_TRUE(*outcome.completion);
    EXPECT_EQ((*outcome.completion)->kind, PortScannerError::Kind::cancelled);
    for (const ScanProgress &p : outcome.reports)
        EXPECT_FALSE(p.statusMessage && p.statusMessage->startsWith("Scan finished"));
}

// A stand-in nmap that prints what the test wants and exits with the status it wants.
QString writeFakeNmap(const QString &folder, const QByteArray &body)
{
    const QString path = folder + QStringLiteral("/nmap");
    testing_support::writeFile(path, "#!/bin/sh\n" + body);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

TEST(PortScannerService, OutputPrintedJustBeforeExitIsParsedBeforeTheEnd)
{
    QTemporaryDir folder;
    writeFakeNmap(folder.path(), "printf '22/tcp open ssh OpenSSH 9.2\\r\\n80/tcp closed http'\n"
                                 "exit 0\n");
    SearchPath path(folder.path());
    PortScannerService service;
    Outcome outcome;
    start(service, options(QStringLiteral("127.0.0.1")), outcome);
    ASSERT_TRUE(waitForEnd(outcome, 10000));
    ASSERT_FALSE(*outcome.completion);
    const QList<ScanResult> expected {{22, "open", "ssh", "OpenSSH 9.2"}, {80, "closed", "http", ""}};
    EXPECT_EQ(outcome.reports.last().discoveredPorts, expected);

    writeFakeNmap(folder.path(), "echo 'QUITTING!'\nexit 3\n");
    Outcome failed;
    start(service, options(QStringLiteral("127.0.0.1")), failed);
    ASSERT_TRUE(waitForEnd(failed, 10000));
    ASSERT_TRUE(*failed.completion);
    EXPECT_EQ((*failed.completion)->description(),
              "The scan failed: nmap exited with status 3 (QUITTING!).");

    writeFakeNmap(folder.path(), "echo 'Failed to resolve \"nowhere.invalid\".'\n"
                                 "echo 'WARNING: No targets were specified, so 0 hosts scanned.'\n"
                                 "exit 0\n");
    Outcome unresolved;
    start(service, options(QStringLiteral("nowhere.invalid")), unresolved);
    ASSERT_TRUE(waitForEnd(unresolved, 10000));
    ASSERT_TRUE(*unresolved.completion);
    EXPECT_EQ((*unresolved.completion)->description(),
              "The scan failed: nmap scanned no host (Failed to resolve \"nowhere.invalid\".).");

    writeFakeNmap(folder.path(), "echo 'TCP/IP fingerprinting (for OS scan) requires root privileges.'\nexit 1\n");
    Outcome root;
    start(service, options(QStringLiteral("127.0.0.1")), root);
    ASSERT_TRUE(waitForEnd(root, 10000));
    ASSERT_TRUE(*root.completion);
    EXPECT_EQ((*root.completion)->kind, PortScannerError::Kind::noRoot);
    EXPECT_TRUE(service.scanResults().isEmpty());
}

} // namespace
