// One window's port scanner: its settings and their fallbacks, the results file, the copied
// text, and a real scan of a port this test opens on 127.0.0.1.
#include "Modules/Network/PortScanner/PortScannerViewModel.h"
#include "Platform/UserDefaults.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>

namespace {

TEST(PortScannerViewModel, SettingsFallBackToTheirDefaults)
{
    PortScannerViewModel model(QStringLiteral("settings-window"));
    EXPECT_EQ(model.scanSpeed(), 4);
    EXPECT_EQ(model.scanType(), ScanType::connect);
    EXPECT_EQ(model.portRangeMode(), PortRangeMode::top100);
    EXPECT_TRUE(model.enableVersionDetection());
    EXPECT_FALSE(model.enableOSDetection());

    model.setScanTypeRawValue(QStringLiteral("udp"));
    model.setPortRangeModeRawValue(QStringLiteral("everything"));
    EXPECT_EQ(model.scanType(), ScanType::connect);
    EXPECT_EQ(model.portRangeMode(), PortRangeMode::top100);
    model.setScanTypeRawValue(QStringLiteral("syn"));
    EXPECT_EQ(model.scanType(), ScanType::syn);
    EXPECT_EQ(UserDefaults::standard().string("portScanner.settings-window.scanType"), "syn");

    PortScannerViewModel other(QStringLiteral("other-window"));
    EXPECT_EQ(other.scanType(), ScanType::connect);
}

TEST(PortScannerViewModel, ABlankTargetStartsNothing)
{
    PortScannerViewModel model(QStringLiteral("blank-window"));
    model.setTarget(QStringLiteral(" \n\t "));
    EXPECT_FALSE(model.canPressScan());
    model.startScan();
    EXPECT_FALSE(model.isScanning());
    EXPECT_FALSE(model.status());
    EXPECT_FALSE(model.statusLine());
}

TEST(PortScannerViewModel, CopyTextHasOneLinePerPortAndNoTrailingBreak)
{
    EXPECT_EQ(PortScannerViewModel::copyText({}), QString());
    EXPECT_EQ(PortScannerViewModel::copyText({{8080, "open", "http", ""}}), "8080/tcp  open  http  ");
    EXPECT_EQ(PortScannerViewModel::copyText(
                  {{22, "open", "ssh", "OpenSSH 9.6"}, {25, "filtered", "smtp", ""}}),
              "22/tcp  open  ssh  OpenSSH 9.6\n25/tcp  filtered  smtp  ");
}

TEST(PortScannerViewModel, ResultsFileIsKeptPerWindowAndAFaultyFileLeavesTheList)
{
    PortScannerViewModel model(QStringLiteral("file-window"));
    EXPECT_TRUE(model.scanResultsURL().endsWith("/portScannerResults.file-window.json"));
    model.loadScanResults(); // no file yet
    EXPECT_TRUE(model.scanResults().isEmpty());

    ASSERT_TRUE(testing_support::writeFile(
        model.scanResultsURL(), R"([{"port":22,"state":"open","service":"ssh","version":"x"}])"));
    model.loadScanResults();
    ASSERT_EQ(model.scanResults().size(), 1);

    ASSERT_TRUE(testing_support::writeFile(model.scanResultsURL(),
                                           R"([{"port":80,"state":"open","service":"http"}])"));
    model.loadScanResults();
    ASSERT_EQ(model.scanResults().size(), 1);
    EXPECT_EQ(model.scanResults().at(0).port, 22);
}

TEST(PortScannerViewModel, ScanOfAnOpenLoopbackPortFillsTableStatusAndFile)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    PortScannerViewModel model(QStringLiteral("scan-window"));
    model.setTarget(QStringLiteral("127.0.0.1"));
    model.setPortRangeModeRawValue(QStringLiteral("custom"));
    model.setPortRange(QString::number(server.serverPort()));
    model.setEnableVersionDetection(false);
    model.setScanSpeed(5);
    QSignalSpy installHelp(&model, &PortScannerViewModel::installHelpRequested);

    model.handleScanAction();
    EXPECT_TRUE(model.isScanning());
    EXPECT_EQ(model.statusLine(), QStringLiteral("Scanning\u2026"));
    EXPECT_TRUE(model.canPressScan());
    model.startScan(); // a second press while one runs does nothing
    ASSERT_TRUE(testing_support::waitUntil([&] { return !model.isScanning(); }, 60000));

    ASSERT_EQ(model.scanResults().size(), 1);
    EXPECT_EQ(model.scanResults().at(0).port, server.serverPort());
    EXPECT_EQ(model.scanResults().at(0).state, "open");
    ASSERT_TRUE(model.status());
    EXPECT_TRUE(model.status()->startsWith("Scan finished in ")) << model.status()->toStdString();
    EXPECT_EQ(ScanResult::decodeList(testing_support::readFile(model.scanResultsURL())),
              model.scanResults());
    EXPECT_EQ(installHelp.count(), 0);

    PortScannerViewModel reopened(QStringLiteral("scan-window"));
    reopened.loadScanResults();
    EXPECT_EQ(reopened.scanResults(), model.scanResults());
    EXPECT_FALSE(reopened.status());
}

TEST(PortScannerViewModel, MissingNmapAsksForTheInstallHelpAndKeepsTheStatus)
{
    QTemporaryDir empty;
    UserDefaults::standard().setString(NmapCommand::kSearchPathKey, empty.path());
    PortScannerViewModel model(QStringLiteral("missing-window"));
    model.setTarget(QStringLiteral("127.0.0.1"));
    QSignalSpy installHelp(&model, &PortScannerViewModel::installHelpRequested);
    model.startScan();
    UserDefaults::standard().remove(NmapCommand::kSearchPathKey);
    EXPECT_EQ(installHelp.count(), 1);
    EXPECT_FALSE(model.isScanning());
    EXPECT_FALSE(model.status());
}

TEST(PortScannerViewModel, StopShowsTheCancelledDescription)
{
    PortScannerViewModel model(QStringLiteral("stop-window"));
    model.setTarget(QStringLiteral("127.0.0.1"));
    model.setScanSpeed(1);
    model.setPortRangeModeRawValue(QStringLiteral("all"));
    model.startScan();
    testing_support::spinEventLoop(300);
    model.handleScanAction();
    EXPECT_FALSE(model.isScanning());
    ASSERT_TRUE(testing_support::waitUntil([&] { return model.status().has_value(); }, 10000));
    EXPECT_EQ(*model.status(), (PortScannerError {PortScannerError::Kind::cancelled, {}}.description()));
}

} // namespace
