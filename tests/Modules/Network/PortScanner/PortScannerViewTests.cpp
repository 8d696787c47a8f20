// The Port Scanner window under the offscreen platform: the restored table, the Scan button's
// states, Copy, the settings popover and the help sheets.
#include "Components/ViewKit/CodeBlock.h"
#include "Modules/Network/PortScanner/PortScannerView.h"
#include "Modules/Network/PortScanner/PortScannerViewModel.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTcpServer>
#include <QToolButton>

namespace {

TEST(PortScannerView, ShowsTheSavedListAndCopiesIt)
{
    const QString window = QStringLiteral("view-window");
    {
        PortScannerViewModel writer(window);
        ASSERT_TRUE(testing_support::writeFile(
            writer.scanResultsURL(),
            R"([{"port":22,"state":"open","service":"ssh","version":"OpenSSH 9.2"},)"
            R"({"port":8080,"state":"open","service":"http","version":""}])"));
    }
    PortScannerView view(window);
    view.resize(800, 500);
    view.show();
    ASSERT_EQ(view.table()->rowCount(), 2);
    EXPECT_EQ(view.table()->item(1, 0)->text(), "8080/tcp");
    EXPECT_EQ(view.table()->item(0, 3)->text(), "OpenSSH 9.2");
    EXPECT_FALSE(view.statusLabel()->isVisible());
    EXPECT_FALSE(view.scanButton()->isEnabled()); // blank target
    ASSERT_TRUE(view.copyButton()->isEnabled());
    view.copyButton()->click();
    EXPECT_EQ(QApplication::clipboard()->text(), "22/tcp  open  ssh  OpenSSH 9.2\n8080/tcp  open  http  ");
}

TEST(PortScannerView, ScanRunsFromTheButtonAndShowsProgressThenTheEnd)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    PortScannerView view(QStringLiteral("view-scan-window"));
    view.model()->setPortRangeModeRawValue(QStringLiteral("custom"));
    view.model()->setPortRange(QString::number(server.serverPort()));
    view.model()->setEnableVersionDetection(false);
    view.show();
    view.targetField()->setText(QStringLiteral("127.0.0.1"));
    Q_EMIT view.targetField()->textEdited(view.targetField()->text());
    ASSERT_TRUE(view.scanButton()->isEnabled());
    view.scanButton()->click();
    EXPECT_FALSE(view.targetField()->isEnabled());
    EXPECT_FALSE(view.settingsButton()->isEnabled());
    EXPECT_TRUE(view.statusLabel()->isVisible());
    ASSERT_TRUE(testing_support::waitUntil([&] { return !view.model()->isScanning(); }, 60000));
    EXPECT_TRUE(view.targetField()->isEnabled());
    ASSERT_EQ(view.table()->rowCount(), 1);
    EXPECT_EQ(view.table()->item(0, 0)->text(), QString::number(server.serverPort()) + "/tcp");
    EXPECT_TRUE(view.statusLabel()->text().startsWith("Scan finished in "));
}

TEST(PortScannerView, SettingsPopoverAndHelpSheets)
{
    PortScannerView view(QStringLiteral("view-settings-window"));
    view.show();
    view.openSettings();
    ASSERT_TRUE(view.settingsPopover());
    auto *ports = view.settingsPopover()->findChild<QLineEdit *>("portScannerCustomPorts");
    ASSERT_TRUE(ports);
    EXPECT_TRUE(ports->isHidden());
    view.settingsPopover()->close();

    QDialog *install = view.showInstallHelp();
    const auto blocks = install->findChildren<CodeBlock *>();
    ASSERT_EQ(blocks.size(), 1);
    EXPECT_EQ(blocks.at(0)->code(), "sudo apt install nmap");
    install->close();

    QDialog *root = view.showRootHelp();
    const auto commands = root->findChildren<CodeBlock *>();
    ASSERT_EQ(commands.size(), 1);
    EXPECT_TRUE(commands.at(0)->code().startsWith("sudo setcap "));
    for (QLabel *label : root->findChildren<QLabel *>()) {
        EXPECT_FALSE(label->text().contains("NOPASSWD"));
        EXPECT_FALSE(label->text().contains("chmod"));
    }
    root->close();
}

} // namespace
