// The bulk check's rows, sliding window, messages, stop and snapshots, against a loopback
// bootstrap server and the whois stand-in.
#include "FakeWhois.h"
#include "Modules/Network/Whois/WhoisBulkCheckModel.h"
#include "Services/ServiceHosts.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

using testing_support::LoopbackHttpServer;
using Status = WhoisBulkDomainStatus;

namespace {

QString names(int count, const char *prefix = "name")
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(QStringLiteral("%1%2.com").arg(QLatin1String(prefix)).arg(i));
    return list.join(QLatin1Char('\n'));
}

class BulkModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UserDefaults::standard().setString(QString::fromLatin1(ServiceHosts::kRDAPBootstrapKey),
                                           server.baseUrl());
        server.setResponse("/rdap/dns.json",
                           LoopbackHttpServer::Response::json(200, "{\"services\": []}"));
        QObject::connect(&model, &WhoisBulkCheckModel::changed, [this] {
            int checking = 0;
            for (const auto &r : model.results())
                checking += r.status == Status::checking ? 1 : 0;
            maxChecking = std::max(maxChecking, checking);
        });
    }

    // A stopped run leaves its aborted bootstrap request to Qt's network thread. Qt's manager,
    // when it goes at exit, ends that thread without handling what is still queued there, and
    // the request's objects then leak; so the thread gets a moment before the next test or exit.
    void TearDown() override { testing_support::spinEventLoop(500); }

    bool waitForEnd(int ms = 20000)
    {
        return testing_support::waitUntil([this] { return !model.isChecking(); }, ms);
    }

    LoopbackHttpServer server;
    FakeWhois whois;
    WhoisBulkCheckModel model {RDAPService::AddressPolicy::httpsOrLoopbackHTTP};
    int maxChecking = 0;
};

TEST_F(BulkModelTest, RunsThreeAtATimeAndEndsWithTheCompletionMessage)
{
    model.start(names(9) + QStringLiteral("\nfree-one.com\nnot_valid\n"));
    ASSERT_EQ(model.results().size(), 11);
    EXPECT_TRUE(model.isChecking());
    EXPECT_EQ(model.results().last(),
              (WhoisBulkDomainResult {QStringLiteral("not_valid"), Status::unknown,
                                      QStringLiteral("Enter a valid domain name.")}));
    // The invalid row counts as finished from the start.
    EXPECT_EQ(model.statusMessage(), QStringLiteral("Checked 1 of 11 domains."));
    EXPECT_EQ(model.counterText(), QStringLiteral("1 of 11 checked"));
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(maxChecking, 3);
    EXPECT_EQ(model.statusMessage(), QStringLiteral("Check completed. 11 domains checked."));
    EXPECT_EQ(model.results()[0].status, Status::registered);
    EXPECT_EQ(model.results()[9].status, Status::available);
    EXPECT_EQ(whois.log().size(), 10);
    EXPECT_EQ(server.requestCount(), 1); // one bootstrap fetch per run
}

TEST_F(BulkModelTest, TheLimitCountsEveryEntry)
{
    model.start(names(100));
    EXPECT_EQ(model.results().size(), 100);
    EXPECT_EQ(model.statusMessage(), QStringLiteral("Checked 0 of 100 domains."));
    model.stop();

    model.start(names(101));
    EXPECT_EQ(model.results().size(), 100);
    EXPECT_EQ(model.statusMessage(),
              QStringLiteral("Checked 0 of 100 domains. Only the first 100 domains are included."));
    model.stop();

    QStringList invalidFirst;
    for (int i = 0; i < 100; ++i)
        invalidFirst.append(QStringLiteral("bad%1").arg(i));
    model.start(invalidFirst.join(QLatin1Char(' ')) + QStringLiteral(" good.com"));
    EXPECT_FALSE(model.isChecking());
    EXPECT_EQ(model.results().size(), 100);
    EXPECT_EQ(model.statusMessage(), QStringLiteral("No valid domain names to check."));
}

TEST_F(BulkModelTest, LimitedRunsSayItWhenTheyComplete)
{
    model.start(QStringLiteral("only.com ") + names(100, "x"));
    ASSERT_TRUE(waitForEnd(60000));
    EXPECT_EQ(model.statusMessage(),
              QStringLiteral("Check completed. 100 domains checked. Only the first 100 domains were checked."));
}

TEST_F(BulkModelTest, EmptyInputGivesNoRowsAndNoMessage)
{
    model.start(QStringLiteral(" \n "));
    EXPECT_TRUE(model.results().isEmpty());
    EXPECT_FALSE(model.statusMessage());
    EXPECT_FALSE(model.isChecking());
    EXPECT_TRUE(model.counterText().isEmpty());
}

TEST_F(BulkModelTest, StopEndsTheRunAndItsProgramsAndMarksOpenRows)
{
    model.stop(); // nothing runs: nothing changes
    EXPECT_FALSE(model.statusMessage());

    model.start(QStringLiteral("a.com slow1.com slow2.com slow3.com slow4.com"));
    ASSERT_TRUE(testing_support::waitUntil([this] { return model.finishedCount() == 1; }, 10000));
    QElapsedTimer timer;
    timer.start();
    model.stop();
    EXPECT_LT(timer.elapsed(), 2000); // the sleeping programs were ended, not waited for
    EXPECT_FALSE(model.isChecking());
    EXPECT_EQ(model.statusMessage(), QStringLiteral("Stopped after checking 1 of 5 domains."));
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(model.results()[i],
                  (WhoisBulkDomainResult {model.results()[i].domain, Status::unknown,
                                          QStringLiteral("The check was stopped.")}));
    testing_support::spinEventLoop(300);
    EXPECT_EQ(model.statusMessage(), QStringLiteral("Stopped after checking 1 of 5 domains."));
}

TEST_F(BulkModelTest, StartingAgainReplacesRowsAndMessage)
{
    model.start(QStringLiteral("a.com b.com"));
    ASSERT_TRUE(waitForEnd());
    model.start(QStringLiteral("free-c.com"));
    EXPECT_EQ(model.results().size(), 1);
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(model.results()[0].status, Status::available);
    EXPECT_EQ(model.statusMessage(), QStringLiteral("Check completed. 1 domains checked."));
}

TEST_F(BulkModelTest, SnapshotsAreStrictAndOpenRowsComeBackInterrupted)
{
    model.start(QStringLiteral("a.com b.com"));
    const WhoisBulkCheckSnapshot atStart = model.snapshot();
    const QByteArray json = atStart.toJSON();
    EXPECT_FALSE(json.contains('\n'));
    EXPECT_FALSE(json.contains("details"));
    const auto decoded = WhoisBulkCheckSnapshot::fromJSON(json);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, atStart);

    WhoisBulkCheckModel other;
    other.restore(*decoded);
    EXPECT_FALSE(other.isChecking());
    EXPECT_EQ(other.results()[0], (WhoisBulkDomainResult {QStringLiteral("a.com"), Status::unknown,
                                                          QStringLiteral("The previous check was interrupted.")}));
    EXPECT_EQ(other.statusMessage(), atStart.statusMessage);

    EXPECT_FALSE(WhoisBulkCheckSnapshot::fromJSON(R"({"results": [{"domain": "a.com", "status": "gone"}]})"));
    EXPECT_FALSE(WhoisBulkCheckSnapshot::fromJSON(R"({"results": [{"status": "unknown"}]})"));
    EXPECT_FALSE(WhoisBulkCheckSnapshot::fromJSON(R"({"statusMessage": "x"})"));
    EXPECT_FALSE(WhoisBulkCheckSnapshot::fromJSON(R"({"results": [], "statusMessage": 3})"));
    const auto reordered = WhoisBulkCheckSnapshot::fromJSON(
        R"({"statusMessage": "m", "results": [{"details": "d", "status": "available", "domain": "x.com"}]})");
    ASSERT_TRUE(reordered);
    EXPECT_EQ(reordered->results[0].details, QStringLiteral("d"));
}

TEST_F(BulkModelTest, SnapshotFilesAreWrittenAndIgnoredWhenUnreadable)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("whoisBulkResults.w.json"));
    model.start(QStringLiteral("free-a.com"));
    ASSERT_TRUE(waitForEnd());
    model.saveSnapshot(path);
    WhoisBulkCheckModel restored;
    restored.restoreSnapshot(path);
    EXPECT_EQ(restored.snapshot(), model.snapshot());

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"results": [{"domain": "a.com", "status": "other"}]})");
    file.close();
    WhoisBulkCheckModel untouched;
    untouched.restoreSnapshot(path);
    untouched.restoreSnapshot(dir.filePath(QStringLiteral("missing.json")));
    EXPECT_TRUE(untouched.results().isEmpty());
}

} // namespace
