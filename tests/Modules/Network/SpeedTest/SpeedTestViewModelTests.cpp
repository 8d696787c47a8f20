// The speed test against the shared loopback HTTP server: the server list, the closest server,
// whole runs with their records, and the runs that must keep nothing.
#include "Modules/Network/SpeedTest/SpeedTestViewModel.h"
#include "Platform/UserDefaults.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

using testing_support::LoopbackHttpServer;

namespace {

using Response = LoopbackHttpServer::Response;

QByteArray serverEntry(int id, const QString &name, const QString &base, const QString &ping,
                       const QString &download = QStringLiteral("garbage"),
                       const QString &upload = QStringLiteral("upload"))
{
    SpeedTestServer s;
    s.id = id;
    s.name = name;
    s.server = base;
    s.pingURL = ping;
    s.dlURL = download;
    s.ulURL = upload;
    s.getIpURL = QStringLiteral("ip");
    s.sponsorName = QStringLiteral("Sponsor ") + name;
    s.sponsorURL = QStringLiteral("https://sponsor.example/");
    s.country = QStringLiteral("NL");
    return SpeedTestServers::encodeList({s});
}

QByteArray list(const QList<QByteArray> &entries)
{
    QByteArray joined = "[";
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (i)
            joined += ",";
        joined += entries.at(i).mid(1, entries.at(i).size() - 2);
    }
    return joined + "]";
}

class SpeedTestRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UserDefaults::standard().setString(SpeedTestServers::kListHostKey, server.baseUrl());
        auto opened = ModelContainer::open(folder.path());
        ASSERT_TRUE(opened.ok());
        store = std::move(opened).value();
        server.setResponse("/ping", Response::text(200, ""));
        server.setResponse("/garbage", Response {200, {}, QByteArray(256 << 20, 'x')});
        server.setResponse("/upload", Response::text(200, ""));
        base = server.baseUrl() + "/";
    }
    void TearDown() override { UserDefaults::standard().remove(SpeedTestServers::kListHostKey); }

    void serveList(const QByteArray &document, int status = 200)
    {
        server.setResponse(SpeedTestServers::kListPath, Response::json(status, document));
    }

    static bool finish(SpeedTestViewModel & /*model*/, const std::function<void(std::function<void()>)> &work,
                       int ms = 20000)
    {
        bool done = false;
        work([&done] { done = true; });
        return testing_support::waitUntil([&] { return done; }, ms);
    }

    LoopbackHttpServer server;
    QTemporaryDir folder;
    std::unique_ptr<ModelContainer> store;
    QString base;
};

TEST_F(SpeedTestRun, ListLoadingSelectsTheFirstAndKeepsTheOldListOnAFault)
{
    SpeedTestViewModel model(store.get());
    serveList(list({serverEntry(1, "One", base, "ping"), serverEntry(2, "Two", base, "ping")}), 404);
    ASSERT_TRUE(finish(model, [&](auto done) { model.loadServerList(done); }));
    ASSERT_EQ(model.servers().size(), 2); // the status is not what decides
    EXPECT_EQ(model.selectedServer()->name, "One");
    model.setSelectedServer(model.servers().at(1));

    serveList("<html>Maintenance</html>");
    ASSERT_TRUE(finish(model, [&](auto done) { model.loadServerList(done); }));
    EXPECT_EQ(model.servers().size(), 2);
    EXPECT_EQ(model.selectedServer()->name, "Two");
    EXPECT_FALSE(model.isLoadingServers());

    serveList(list({serverEntry(1, "One", base, "ping"), serverEntry(2, "Two", base, "ping")}));
    ASSERT_TRUE(finish(model, [&](auto done) { model.loadServerList(done); }));
    EXPECT_EQ(model.selectedServer()->name, "One");

    serveList("[]");
    ASSERT_TRUE(finish(model, [&](auto done) { model.loadServerList(done); }));
    EXPECT_TRUE(model.servers().isEmpty());
    EXPECT_FALSE(model.selectedServer());
    ASSERT_TRUE(finish(model, [&](auto done) { model.measureLatenciesForAllServers(done); }));
    EXPECT_FALSE(model.closestServer());
}

TEST_F(SpeedTestRun, ClosestServerIsTheFastestThatAnswered200)
{
    server.setResponse("/broken", Response::text(500, ""));
    server.setResponse("/nothing", Response::text(204, ""));
    server.setResponse("/slow", Response {200, {}, {}, 150, false});
    serveList(list({serverEntry(1, "Broken", base, "broken"), serverEntry(2, "NoContent", base, "nothing"),
                    serverEntry(3, "Slow", base, "slow"), serverEntry(4, "Fast", base, "ping"),
                    serverEntry(5, "Bad address", "exa mple", "ping")}));
    SpeedTestViewModel model(store.get());
    ASSERT_TRUE(finish(model, [&](auto done) { model.loadServerList(done); }));
    ASSERT_TRUE(finish(model, [&](auto done) { model.measureLatenciesForAllServers(done); }));
    ASSERT_TRUE(model.closestServer());
    EXPECT_EQ(model.closestServer()->name, "Fast");
    EXPECT_EQ(model.selectedServer()->name, "Broken"); // the sweep does not select
    EXPECT_FALSE(model.isMeasuringLatencies());
}

TEST_F(SpeedTestRun, ACompleteRunIsStoredNewestFirstAndTheReadingsClearAfterwards)
{
    serveList(list({serverEntry(1, "Loopback", base, "ping")}));
    SpeedTestViewModel model(store.get());
    model.setTransferSeconds(1);
    ASSERT_TRUE(finish(model, [&](auto done) { model.loadServerList(done); }));
    QSignalSpy added(&model, &SpeedTestViewModel::resultAdded);
    bool sawDownloadLive = false;
    QObject::connect(&model, &SpeedTestViewModel::changed, [&] {
        if (model.isTestingDownload() && model.downloadSpeed())
            sawDownloadLive = true;
        EXPECT_TRUE(model.isTestingDownload() || model.isTestingUpload() || model.progress() == 0.0
                    || model.progress() == 1.0);
    });

    model.startTest();
    EXPECT_TRUE(model.isRunning());
    EXPECT_TRUE(model.isTestingLatency());
    model.startTest(); // ignored while running
    ASSERT_TRUE(testing_support::waitUntil([&] { return !model.isRunning(); }, 20000));
    ASSERT_TRUE(model.latency() && model.downloadSpeed() && model.uploadSpeed())
        << model.latency().has_value() << model.downloadSpeed().has_value()
        << model.uploadSpeed().has_value();
    ASSERT_EQ(added.count(), 1);
    ASSERT_EQ(model.results().size(), 1u);
    const SpeedTestResult record = model.results().front();
    EXPECT_EQ(record.serverName, "Loopback");
    EXPECT_EQ(record.country, "NL");
    EXPECT_GT(record.latency, 0);
    EXPECT_LT(record.latency, 0.5);
    EXPECT_GT(record.downloadSpeed, 0);
    EXPECT_GT(record.uploadSpeed, 0);
    EXPECT_TRUE(sawDownloadLive);
    EXPECT_EQ(model.progress(), 0.0);
    EXPECT_EQ(model.downloadSpeed(), record.downloadSpeed); // the final figure, not a late live one

    const QList<LoopbackHttpServer::Request> requests = server.requests();
    const int ping = int(std::count_if(requests.begin(), requests.end(),
                                       [](const auto &r) { return r.path == "/ping"; }));
    EXPECT_EQ(ping, SpeedTestViewModel::kLatencyAttempts);
    for (const auto &request : requests) {
        if (request.path == "/garbage") {
            EXPECT_EQ(request.queryItem("ckSize"), "500");
        }
        if (request.path == "/upload") {
            EXPECT_EQ(request.header("Content-Length"), "2000000");
            EXPECT_EQ(request.body.size(), 2000000);
        }
    }
    ASSERT_TRUE(testing_support::waitUntil([&] { return !model.latency(); }, 2000));
    EXPECT_FALSE(model.downloadSpeed());
    EXPECT_FALSE(model.uploadSpeed());

    SpeedTestViewModel reopened(store.get());
    reopened.loadResults();
    ASSERT_EQ(reopened.results().size(), 1u);
    EXPECT_EQ(reopened.results().front().id, record.id);
    EXPECT_DOUBLE_EQ(reopened.results().front().latency, record.latency);
}

TEST_F(SpeedTestRun, FailedPhasesMakeNoRecordAndCountNoErrorBodies)
{
    // The download answers 404 with a large body and the upload is refused.
    server.setResponse("/missing", Response {404, {}, QByteArray(2 << 20, 'e')});
    server.setResponse("/refused", Response::text(500, ""));
    serveList(list({serverEntry(1, "Failing", base, "ping", "missing", "refused")}));
    SpeedTestViewModel model(store.get());
    model.setTransferSeconds(0.5);
    ASSERT_TRUE(finish(model, [&](auto done) { model.loadServerList(done); }));
    ASSERT_TRUE(finish(model, [&](auto done) { model.runSpeedTest(done); }));
    EXPECT_TRUE(model.latency());
    EXPECT_FALSE(model.downloadSpeed());
    EXPECT_FALSE(model.uploadSpeed()); // not a speed of zero
    EXPECT_TRUE(model.results().empty());
    EXPECT_TRUE(store->fetchSpeedTestResults()->empty());
    testing_support::spinEventLoop(700);
    EXPECT_TRUE(model.latency()); // nothing was stored, so the readings stay
}

TEST_F(SpeedTestRun, NoServerSelectedRunsNothing)
{
    SpeedTestViewModel model(store.get());
    ASSERT_TRUE(finish(model, [&](auto done) { model.runSpeedTest(done); }, 100));
    EXPECT_FALSE(model.isRunning());
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(SpeedTestRun, HistoryLoadsNewestFirstAndDeletes)
{
    for (int hour : {9, 11, 10}) {
        SpeedTestResult r;
        r.created = QDateTime(QDate(2026, 5, 1), QTime(hour, 0), Qt::UTC);
        r.latency = 0.0125;
        r.serverName = QString::number(hour);
        ASSERT_TRUE(store->insert(r).ok());
    }
    SpeedTestViewModel model(store.get());
    model.loadResults();
    ASSERT_EQ(model.results().size(), 3u);
    EXPECT_EQ(model.results().at(0).serverName, "11");
    EXPECT_EQ(model.results().at(2).serverName, "9");
    EXPECT_DOUBLE_EQ(model.results().at(0).latency, 0.0125);

    SpeedTestResult stranger;
    stranger.id = 999;
    model.deleteResult(stranger);
    EXPECT_EQ(model.results().size(), 3u);
    model.deleteResult(model.results().at(1));
    EXPECT_EQ(store->fetchSpeedTestResults()->size(), 2u);
    model.deleteAllResults();
    EXPECT_TRUE(model.results().empty());
    model.loadResults();
    EXPECT_TRUE(model.results().empty());
}

} // namespace
