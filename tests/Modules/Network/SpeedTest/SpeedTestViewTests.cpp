// The Speed Test window under the offscreen platform: a whole run against the loopback server
// with the gauge and tiles following it, the history cards and their deletion, and the help.
#include "Modules/Network/SpeedTest/SpeedGaugeView.h"
#include "Modules/Network/SpeedTest/SpeedTestHelpView.h"
#include "Modules/Network/SpeedTest/SpeedTestView.h"
#include "Modules/Network/SpeedTest/SpeedTestViewModel.h"
#include "Platform/UserDefaults.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

using testing_support::LoopbackHttpServer;

namespace {

TEST(SpeedTestView, RunsAgainstTheLoopbackServerAndKeepsTheCard)
{
    LoopbackHttpServer server;
    server.setResponse("/ping", LoopbackHttpServer::Response::text(200, ""));
    server.setResponse("/garbage", {200, {}, QByteArray(256 << 20, 'x')});
    server.setResponse("/upload", LoopbackHttpServer::Response::text(200, ""));
    SpeedTestServer entry;
    entry.id = 1;
    entry.name = QStringLiteral("Loopback");
    entry.server = server.baseUrl() + "/";
    entry.pingURL = QStringLiteral("ping");
    entry.dlURL = QStringLiteral("garbage");
    entry.ulURL = QStringLiteral("upload");
    entry.sponsorName = QStringLiteral("Local | Sponsor");
    entry.sponsorURL = QStringLiteral("https://sponsor.example/");
    entry.country = QStringLiteral("NL");
    server.setResponse(SpeedTestServers::kListPath,
                       LoopbackHttpServer::Response::json(200, SpeedTestServers::encodeList({entry})));
    UserDefaults::standard().setString(SpeedTestServers::kListHostKey, server.baseUrl());

    QTemporaryDir folder;
    auto store = std::move(ModelContainer::open(folder.path())).value();
    SpeedTestView view(store.get());
    view.model()->setTransferSeconds(1);
    view.resize(1000, 640);
    view.show();
    EXPECT_TRUE(view.showsEmptyHistory());
    EXPECT_FALSE(view.deleteAllButton()->isVisible());
    EXPECT_EQ(view.latencyTile()->valueText(), "0");
    EXPECT_TRUE(view.latencyTile()->isMuted());
    ASSERT_TRUE(testing_support::waitUntil([&] { return !view.model()->isMeasuringLatencies()
                                                        && view.model()->closestServer(); }, 10000));
    EXPECT_EQ(view.serverPicker()->currentText(), "Loopback");
    ASSERT_TRUE(view.startButton()->isEnabled());

    bool gaugeMoved = false;
    QObject::connect(view.model(), &SpeedTestViewModel::changed, [&] {
        if (view.gauge()->speed() > 0)
            gaugeMoved = true;
    });
    view.startButton()->click();
    EXPECT_FALSE(view.startButton()->isEnabled());
    EXPECT_FALSE(view.serverPicker()->isEnabled());
    view.startButton()->click(); // a disabled button starts nothing more
    ASSERT_TRUE(testing_support::waitUntil([&] { return !view.model()->isRunning(); }, 20000));
    EXPECT_TRUE(gaugeMoved);
    EXPECT_EQ(view.gauge()->speed(), 0.0);
    EXPECT_FALSE(view.showsEmptyHistory());
    EXPECT_TRUE(view.deleteAllButton()->isVisible());
    const auto cards = view.historyList()->findChildren<QWidget *>("speedTestCard");
    ASSERT_EQ(cards.size(), 1);
    ASSERT_TRUE(testing_support::waitUntil([&] { return view.downloadTile()->valueText() == "0"; }, 2000));

    QDialog *help = view.showHelp();
    auto *helpView = help->findChild<SpeedTestHelpView *>();
    ASSERT_TRUE(helpView);
    EXPECT_TRUE(helpView->shownText().contains("| Loopback | [Local \\| Sponsor](<https://sponsor.example/>) |"));
    EXPECT_FALSE(helpView->shownText().contains("{server_list}"));
    help->close();

    auto *remove = cards.first()->findChild<QToolButton *>("speedTestDeleteResult");
    ASSERT_TRUE(remove);
    remove->click();
    ASSERT_TRUE(testing_support::waitUntil([&] { return view.showsEmptyHistory(); }, 2000));
    EXPECT_TRUE(store->fetchSpeedTestResults()->empty());
    UserDefaults::standard().remove(SpeedTestServers::kListHostKey);
}

TEST(SpeedGaugeView, NeedleSwingsToTheSpeedAndPinsAboveTheScale)
{
    SpeedGaugeView gauge;
    gauge.resize(250, 250);
    gauge.show();
    gauge.setValues(94.6, 0.5);
    EXPECT_EQ(gauge.readingText(), "95");
    ASSERT_TRUE(testing_support::waitUntil([&] { return std::abs(gauge.needleDegrees() - gauge.targetDegrees()) < 1e-6; }, 2000));
    gauge.setValues(2500, 1);
    EXPECT_DOUBLE_EQ(gauge.targetDegrees(), 30);
    gauge.setValues(0.2, 0);
    EXPECT_EQ(gauge.readingText(), "0");
    EXPECT_DOUBLE_EQ(gauge.targetDegrees(), -210 + 240.0 / 7 * 0.2 / 5);
}

} // namespace
