// The audit model: start, progress folding, stop, errors, status lines, restore, and that a
// stopped run's late reports, endings and a late restore never touch the run that follows.
#include "Modules/Network/WebsiteAudit/WebsiteAuditModel.h"

#include "Services/QtPrinters.h"
#include "support/GeneratedSite.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {

// Stands in for the crawler: records what the model asks, and lets the test report.
class ScriptedChecker final : public WebsitePageChecking
{
public:
    void crawlWebsite(const QString &start, const WebsiteCrawlConfiguration &, quint64 generation) override
    {
        starts.append({start, generation});
    }
    void cancel(quint64 generation) override { cancels.append(generation); }

    QList<std::pair<QString, quint64>> starts;
    QList<quint64> cancels;
};

WebsiteCrawlProgress progress(qint64 crawled, qint64 discovered, const char *current = "https://e.com/")
{
    WebsiteCrawlProgress p;
    p.pagesCrawled = crawled;
    p.pagesDiscovered = discovered;
    p.currentPageURL = QString::fromUtf8(current);
    WebsiteCrawledPage page;
    page.requestedURL = QStringLiteral("https://e.com/%1").arg(crawled);
    p.crawledPages.append(page);
    return p;
}

struct Fixture
{
    ScriptedChecker checker;
    WebsiteAuditModel model{&checker, 100};

    quint64 startRun(const char *input = "e.com")
    {
        model.setInput(QString::fromUtf8(input));
        model.start({});
        testing_support::waitUntil([&] { return !checker.starts.isEmpty() && checker.starts.back().second == model.restoreTicket(); }, 1000);
        return checker.starts.isEmpty() ? 0 : checker.starts.back().second;
    }
};

TEST(WebsiteAuditModel, StartValidatesInputAndShowsLoading)
{
    Fixture f;
    f.model.setInput(u"   "_qs);
    f.model.start({});
    EXPECT_EQ(f.model.errorMessage(), QStringLiteral("Enter a valid website URL."));
    EXPECT_FALSE(f.model.isChecking());
    EXPECT_EQ(f.model.input(), QStringLiteral("   "));
    f.model.setInput(u"ftp://e.com"_qs);
    f.model.start({});
    EXPECT_EQ(f.model.errorMessage(), QStringLiteral("Website Audit supports HTTP and HTTPS URLs."));

    f.startRun("e.com/docs");
    EXPECT_FALSE(f.model.errorMessage());
    EXPECT_EQ(f.model.input(), QStringLiteral("https://e.com/docs"));
    EXPECT_TRUE(f.model.isChecking());
    EXPECT_EQ(f.model.statusMessage(), QStringLiteral("Loading page\u2026"));
    EXPECT_EQ(f.model.currentPageURL(), QStringLiteral("https://e.com/docs"));
    ASSERT_EQ(f.checker.starts.size(), 1);
    EXPECT_EQ(f.checker.starts[0].first, QStringLiteral("https://e.com/docs"));
}

TEST(WebsiteAuditModel, ReportsAreFoldedIntoOneUpdatePerInterval)
{
    Fixture f;
    const quint64 g = f.startRun();
    Q_EMIT f.checker.progressed(g, progress(1, 3));
    Q_EMIT f.checker.progressed(g, progress(2, 5));
    EXPECT_EQ(f.model.pagesCrawled(), 0) << "never applied on arrival";
    ASSERT_TRUE(testing_support::waitUntil([&] { return f.model.pagesCrawled() == 2; }, 2000));
    EXPECT_EQ(f.model.statusMessage(), QStringLiteral("Crawled 2 of 5 discovered pages."));
    EXPECT_EQ(f.model.crawledPages().size(), 1);

    // Stop applies the pending report first, then the stopped line.
    Q_EMIT f.checker.progressed(g, progress(3, 6));
    f.model.cancel();
    EXPECT_EQ(f.model.pagesCrawled(), 3);
    EXPECT_EQ(f.model.statusMessage(), QStringLiteral("Crawl stopped after 3 pages."));
    EXPECT_FALSE(f.model.currentPageURL());
    EXPECT_FALSE(f.model.isChecking());
    ASSERT_TRUE(testing_support::waitUntil([&] { return f.checker.cancels == QList<quint64>{g}; }, 1000));

    // A cancel with nothing running changes nothing.
    QSignalSpy status(&f.model, &WebsiteAuditModel::statusMessageChanged);
    f.model.cancel();
    EXPECT_EQ(status.count(), 0);
}

TEST(WebsiteAuditModel, AStoppedRunNeverTouchesTheNextOne)
{
    Fixture f;
    const quint64 old = f.startRun();
    f.model.cancel();
    const quint64 fresh = f.startRun();
    ASSERT_NE(old, fresh);
    // The old run's late report, ending and failure arrive after the quick restart.
    Q_EMIT f.checker.progressed(old, progress(9, 9));
    WebsiteCrawlResult stale;
    stale.pagesCrawled = 9;
    Q_EMIT f.checker.finished(old, stale);
    Q_EMIT f.checker.failed(old, u"Cancelled."_qs);
    testing_support::spinEventLoop(250);
    EXPECT_TRUE(f.model.isChecking());
    EXPECT_EQ(f.model.pagesCrawled(), 0);
    EXPECT_FALSE(f.model.errorMessage());
    EXPECT_EQ(f.model.statusMessage(), QStringLiteral("Loading page\u2026"));

    WebsiteCrawlResult done;
    done.pagesCrawled = 1000;
    done.reachedPageLimit = true;
    Q_EMIT f.checker.finished(fresh, done);
    EXPECT_FALSE(f.model.isChecking());
    EXPECT_EQ(f.model.statusMessage(), QStringLiteral("Crawl completed. 1000 pages crawled. The 100-page limit was reached."));
}

TEST(WebsiteAuditModel, CrawlErrorsAndRestores)
{
    Fixture f;
    const quint64 g = f.startRun();
    Q_EMIT f.checker.failed(g, u"The URL did not return an HTML page."_qs);
    EXPECT_EQ(f.model.errorMessage(), QStringLiteral("The URL did not return an HTML page."));
    EXPECT_FALSE(f.model.statusMessage());
    EXPECT_FALSE(f.model.isChecking());

    WebsiteAuditSnapshot snapshot;
    snapshot.statusMessage = QStringLiteral("Crawl completed. 1 page crawled.");
    snapshot.pagesCrawled = 1;
    snapshot.crawledPages.append(WebsiteCrawledPage{QStringLiteral("https://e.com/"), {}, {}, 200, 0, {}, {}, {}});
    f.model.restore(snapshot);
    EXPECT_FALSE(f.model.errorMessage());
    EXPECT_EQ(f.model.statusMessage(), snapshot.statusMessage);
    EXPECT_EQ(f.model.pagesCrawled(), 1);
    EXPECT_EQ(f.model.input(), QStringLiteral("https://e.com/"));
    EXPECT_EQ(f.model.snapshot(), snapshot);
    // The memoised findings follow the restored lists.
    EXPECT_EQ(f.model.metadataFindingCount(), 0);
    f.model.restore(WebsiteAuditSnapshot{{}, {}, {WebsiteCrawledPage{QStringLiteral("https://e.com/"), {}, {}, 200, 0, {},
                                                                     WebsitePageMetadata{}, {}}}, {}, 1});
    EXPECT_EQ(f.model.metadataFindingCount(), 4);

    // A restore read in the background that lands after the user started a crawl is dropped.
    const quint64 ticket = f.model.restoreTicket();
    const quint64 run = f.startRun();
    f.model.restore(snapshot, ticket);
    EXPECT_TRUE(f.model.isChecking());
    EXPECT_TRUE(f.checker.cancels.isEmpty() || f.checker.cancels.back() != run);
    f.model.restore(snapshot, f.model.restoreTicket());
    EXPECT_FALSE(f.model.isChecking());
}

TEST(WebsiteAuditModel, StatusLines)
{
    using M = WebsiteAuditModel;
    EXPECT_EQ(M::summary(1, false, WebsiteCrawlPageLimit::unlimited), QStringLiteral("Crawl completed. 1 page crawled."));
    EXPECT_EQ(M::summary(0, false, WebsiteCrawlPageLimit::oneHundred), QStringLiteral("Crawl completed. 0 pages crawled."));
    EXPECT_EQ(M::summary(1000, true, WebsiteCrawlPageLimit::oneThousand),
              QStringLiteral("Crawl completed. 1000 pages crawled. The 1,000-page limit was reached."));
    EXPECT_EQ(M::cancelledSummary(1), QStringLiteral("Crawl stopped after 1 page."));
    EXPECT_EQ(M::cancelledSummary(0), QStringLiteral("Crawl stopped after 0 pages."));
    EXPECT_EQ(M::progressSummary(1, 1), QStringLiteral("Crawled 1 of 1 discovered pages."));
}

TEST(WebsiteAuditModel, RunsAGeneratedSiteOnTheCrawlerThreadAndStopsWhenClosed)
{
    testing_support::LoopbackHttpServer server;
    testing_support::GeneratedSite site({.pages = 25, .brokenLinkEvery = 6, .imageWithoutAltEvery = 4});
    site.serve(server);
    WebsiteCrawlTimings timings;
    timings.reportIntervalMs = 0;
    WebsiteCrawlerThread crawler(timings);
    {
        WebsiteAuditModel model(crawler.checker(), 50);
        model.setInput(server.url(u"/"_qs));
        model.start({});
        ASSERT_TRUE(testing_support::waitUntil([&] { return !model.isChecking(); }, 20000));
        EXPECT_EQ(model.statusMessage(), QStringLiteral("Crawl completed. 25 pages crawled."));
        EXPECT_EQ(model.linkFindingCount(), 5);
        EXPECT_GT(model.imageFindingCount(), 0);
        EXPECT_EQ(model.metadataFindingCount(), 0);

        // Closing the window while a crawl runs stops it.
        server.clearRequests();
        model.start({});
        ASSERT_TRUE(testing_support::waitUntil([&] { return server.requestCount() > 0; }, 5000));
    }
    testing_support::spinEventLoop(300);
    const int after = server.requestCount();
    testing_support::spinEventLoop(300);
    EXPECT_EQ(server.requestCount(), after);
    EXPECT_LT(after, 60);
}

TEST(WebsiteAuditModel, StartingAgainFromTheEndOfARunOnTheSameThreadIsSafe)
{
    testing_support::LoopbackHttpServer server;
    testing_support::GeneratedSite({.pages = 5}).serve(server);
    WebsiteCrawlTimings timings;
    timings.reportIntervalMs = 0;
    WebsitePageLinkChecker checker(timings);
    WebsiteAuditModel model(&checker, 10);
    int completions = 0;
    QObject::connect(&model, &WebsiteAuditModel::isCheckingChanged, [&] {
        if (!model.isChecking() && ++completions == 1)
            model.start({});
    });
    model.setInput(server.url(u"/"_qs));
    model.start({});
    ASSERT_TRUE(testing_support::waitUntil([&] { return completions == 2; }, 10000));
    EXPECT_EQ(model.statusMessage(), QStringLiteral("Crawl completed. 5 pages crawled."));
}

} // namespace
