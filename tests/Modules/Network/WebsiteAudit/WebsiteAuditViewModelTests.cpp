// The audit screen's state without widgets: stored options per window, what a start resets,
// selections kept valid, the snapshot file across starts, stops and the screen's end, the
// overview's cards and a page's links, and the CSV export's file.
#include "Modules/Network/WebsiteAudit/WebsiteAuditModel.h"
#include "Modules/Network/WebsiteAudit/WebsiteAuditSnapshot.h"
#include "Modules/Network/WebsiteAudit/WebsiteAuditViewModel.h"
#include "Platform/UserDefaults.h"

#include "Services/QtPrinters.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Stands in for the crawler: records what is asked and reports when the test says so.
class RecordingChecker final : public WebsitePageChecking
{
public:
    void crawlWebsite(const QString &start, const WebsiteCrawlConfiguration &configuration, quint64 generation) override
    {
        starts.append({start, generation});
        configurations.append(configuration);
    }
    void cancel(quint64 generation) override { cancels.append(generation); }

    QList<std::pair<QString, quint64>> starts;
    QList<WebsiteCrawlConfiguration> configurations;
    QList<quint64> cancels;
};

WebsiteLinkResult link(const QString &url, WebsiteLinkState state, std::optional<qint64> status = std::nullopt,
                       QList<WebsiteLinkOccurrence> occurrences = {})
{
    WebsiteLinkResult result;
    result.destinationURL = url;
    result.state = state;
    result.statusCode = status;
    result.occurrences = std::move(occurrences);
    return result;
}

WebsiteCrawledPage page(const QString &url, WebsiteCrawledPageState state = WebsiteCrawledPageState::crawled)
{
    WebsiteCrawledPage p;
    p.requestedURL = url;
    p.state = state;
    if (state == WebsiteCrawledPageState::crawled) {
        p.statusCode = 200;
        p.linksFound = 1;
    }
    return p;
}

WebsiteImageResult image(const QString &url, WebsiteLinkState state, bool hasAlt = true)
{
    WebsiteImageResult result;
    result.imageURL = url;
    result.state = state;
    WebsiteImageOccurrence occurrence;
    occurrence.sourceURL = QStringLiteral("https://e.com/");
    occurrence.imageURL = url;
    occurrence.hasAltAttribute = hasAlt;
    occurrence.altText = hasAlt ? std::optional(QStringLiteral("A picture")) : std::nullopt;
    occurrence.checksAltText = true;
    occurrence.originalSource = url;
    result.occurrences = {occurrence};
    return result;
}

struct Screen
{
    RecordingChecker checker;
    WebsiteAuditViewModel screen;

    explicit Screen(const QString &windowID = QStringLiteral("W1")) : screen(windowID, &checker, 20) {}

    WebsiteAuditModel &model() { return *screen.model(); }
    // Lets the start reach the checker and the queued saves reach the disk.
    void settle()
    {
        testing_support::spinEventLoop(30);
        WebsiteAuditSnapshotStore::shared().waitUntilIdle();
    }
    std::optional<WebsiteAuditSnapshot> onDisk()
    {
        settle();
        return WebsiteAuditSnapshotStore::loadNow(screen.snapshotURL());
    }
    quint64 generation() const { return checker.starts.isEmpty() ? 0 : checker.starts.back().second; }
};

TEST(WebsiteAuditViewModel, OptionsLiveInTheWindowsUserDefaults)
{
    {
        Screen fresh(QStringLiteral("A"));
        EXPECT_EQ(fresh.screen.input(), QString());
        EXPECT_EQ(fresh.screen.pageLimit(), WebsiteCrawlPageLimit::oneHundred);
        EXPECT_TRUE(fresh.screen.checkExternalLinks());
        EXPECT_FALSE(fresh.screen.crawlSubdomains());
        EXPECT_EQ(fresh.screen.selectedPanel(), WebsiteAuditPanel::overview);
        EXPECT_FALSE(fresh.screen.canPressCrawlButton());
        fresh.screen.setInput(QStringLiteral("example.com"));
        fresh.screen.setPageLimit(WebsiteCrawlPageLimit::oneThousand);
        fresh.screen.setCheckExternalLinks(false);
        fresh.screen.setCrawlSubdomains(true);
    }
    UserDefaults &defaults = UserDefaults::standard();
    EXPECT_EQ(defaults.string(u"websiteAudit.A.input"_qs), QStringLiteral("example.com"));
    EXPECT_EQ(defaults.string(u"websiteAudit.A.pageLimit"_qs), QStringLiteral("oneThousand"));
    EXPECT_EQ(defaults.object(u"websiteAudit.A.checkExternalLinks"_qs), std::optional(QVariant(false)));
    EXPECT_EQ(defaults.object(u"websiteAudit.A.crawlSubdomains"_qs), std::optional(QVariant(true)));

    Screen again(QStringLiteral("A"));
    EXPECT_EQ(again.screen.input(), QStringLiteral("example.com"));
    EXPECT_EQ(again.screen.pageLimit(), WebsiteCrawlPageLimit::oneThousand);
    EXPECT_TRUE(again.screen.crawlSubdomains());
    EXPECT_TRUE(again.screen.canPressCrawlButton());
    Screen other(QStringLiteral("B"));
    EXPECT_EQ(other.screen.input(), QString());
    EXPECT_NE(other.screen.snapshotURL(), again.screen.snapshotURL());
    EXPECT_TRUE(other.screen.snapshotURL().endsWith(u"/websiteAuditResults.B.json"_qs));

    // A stored limit that names no case crawls with 100 pages and stays stored.
    defaults.setString(u"websiteAudit.B.pageLimit"_qs, u"twelve"_qs);
    other.screen.handleCrawlAction(u"e.com"_qs);
    other.settle();
    ASSERT_EQ(other.checker.configurations.size(), 1);
    EXPECT_EQ(other.checker.configurations[0].pageLimit, WebsiteCrawlPageLimit::oneHundred);
    EXPECT_TRUE(other.checker.configurations[0].checkExternalLinks);
    EXPECT_EQ(defaults.string(u"websiteAudit.B.pageLimit"_qs), u"twelve"_qs);
}

TEST(WebsiteAuditViewModel, StartResetsTheScreenAndSavesWhatItLeft)
{
    Screen s;
    WebsiteAuditSnapshot old;
    old.crawledPages = {page(u"https://old.com/"_qs)};
    old.statusMessage = u"Crawl completed. 1 page crawled."_qs;
    ASSERT_TRUE(WebsiteAuditSnapshotStore::saveNow(old, s.screen.snapshotURL()));

    s.screen.setSelectedPanel(WebsiteAuditPanel::images);
    s.screen.setPageSelection(u"p"_qs);
    s.screen.setLinkSelection(u"l"_qs);
    s.screen.setMetadataSelection(u"m"_qs);
    s.screen.setIndexingSelection(u"i"_qs);
    s.screen.setImageSelection(u"g"_qs);
    s.screen.setSelectedLinkFilters({WebsiteLinkFilter::blocked});
    s.screen.setSelectedMetadataFilters({});
    s.screen.setSelectedIndexingFilters({WebsiteIndexingIssue::noindexPage});
    s.screen.setSelectedImageFilters({WebsiteImageIssue::emptyAlt});
    s.screen.setCrawlSubdomains(true);

    s.screen.handleCrawlAction(u"e.com/docs"_qs);
    EXPECT_EQ(s.screen.selectedPanel(), WebsiteAuditPanel::overview);
    EXPECT_FALSE(s.screen.pageSelection());
    EXPECT_FALSE(s.screen.linkSelection());
    EXPECT_FALSE(s.screen.metadataSelection());
    EXPECT_FALSE(s.screen.indexingSelection());
    EXPECT_FALSE(s.screen.imageSelection());
    EXPECT_EQ(s.screen.selectedLinkFilters(), WebsiteAuditViewModel::allLinkFilters());
    EXPECT_EQ(s.screen.selectedMetadataFilters().size(), 10);
    EXPECT_EQ(s.screen.selectedIndexingFilters().size(), 8);
    EXPECT_EQ(s.screen.selectedImageFilters().size(), 4);
    EXPECT_TRUE(s.model().isChecking());
    // The field keeps what was typed; the model holds the start address.
    EXPECT_EQ(s.model().input(), u"https://e.com/docs"_qs);

    const auto saved = s.onDisk();
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->crawledPages.isEmpty());
    EXPECT_EQ(saved->statusMessage, u"Loading page\u2026"_qs);
    ASSERT_EQ(s.checker.configurations.size(), 1);
    EXPECT_TRUE(s.checker.configurations[0].crawlSubdomains);
}

TEST(WebsiteAuditViewModel, ReturnInABlankFieldRunsTheActionAndTheRejectionIsSaved)
{
    Screen s;
    EXPECT_FALSE(s.screen.canPressCrawlButton()); // the button is off ...
    s.screen.handleCrawlAction(u"  \n "_qs); // ... but Return still runs the action
    EXPECT_EQ(s.model().errorMessage(), u"Enter a valid website URL."_qs);
    EXPECT_FALSE(s.model().isChecking());
    EXPECT_TRUE(s.checker.starts.isEmpty());
    const auto saved = s.onDisk();
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->results.isEmpty());
    EXPECT_FALSE(saved->statusMessage);
}

TEST(WebsiteAuditViewModel, AStoppedRunNeverTouchesTheRunStartedRightAfter)
{
    Screen s;
    s.screen.handleCrawlAction(u"e.com"_qs);
    s.settle();
    const quint64 first = s.generation();
    s.screen.handleCrawlAction(u"e.com"_qs); // Stop
    EXPECT_FALSE(s.model().isChecking());
    EXPECT_EQ(s.model().statusMessage(), u"Crawl stopped after 0 pages."_qs);
    s.screen.handleCrawlAction(u"e.com"_qs); // and Start again at once
    s.settle();
    const quint64 second = s.generation();
    ASSERT_NE(first, second);
    EXPECT_TRUE(s.checker.cancels.contains(first));
    EXPECT_FALSE(s.checker.cancels.contains(second));

    // The old run's late report and ending arrive now.
    WebsiteCrawlProgress late;
    late.pagesCrawled = 7;
    late.crawledPages = {page(u"https://e.com/old"_qs)};
    Q_EMIT s.checker.progressed(first, late);
    WebsiteCrawlResult lateEnd;
    lateEnd.pagesCrawled = 7;
    lateEnd.crawledPages = late.crawledPages;
    Q_EMIT s.checker.finished(first, lateEnd);
    Q_EMIT s.checker.failed(first, u"boom"_qs);
    s.settle();
    EXPECT_TRUE(s.model().isChecking());
    EXPECT_TRUE(s.model().crawledPages().isEmpty());
    EXPECT_FALSE(s.model().errorMessage());

    WebsiteCrawlResult end;
    end.pagesCrawled = 1;
    end.crawledPages = {page(u"https://e.com/"_qs)};
    Q_EMIT s.checker.finished(second, end);
    EXPECT_FALSE(s.model().isChecking());
    EXPECT_EQ(s.model().crawledPages().size(), 1);
    // The end of a crawl is saved.
    const auto saved = s.onDisk();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->crawledPages, end.crawledPages);
    EXPECT_EQ(saved->statusMessage, u"Crawl completed. 1 page crawled."_qs);
}

TEST(WebsiteAuditViewModel, ARestoreThatEndsAfterAStartLeavesTheCrawlRunning)
{
    Screen s;
    WebsiteAuditSnapshot old;
    old.crawledPages = {page(u"https://old.com/"_qs)};
    old.pagesCrawled = 1;
    ASSERT_TRUE(WebsiteAuditSnapshotStore::saveNow(old, s.screen.snapshotURL()));

    s.screen.restoreSnapshot(); // the read runs in the background ...
    s.screen.handleCrawlAction(u"e.com"_qs); // ... and the user starts before it is back
    s.settle();
    testing_support::spinEventLoop(50);
    EXPECT_TRUE(s.model().isChecking());
    EXPECT_TRUE(s.model().crawledPages().isEmpty());
    EXPECT_TRUE(s.checker.cancels.isEmpty());
    EXPECT_EQ(s.checker.starts.size(), 1);

    // Without a start in between the snapshot is shown.
    Screen later(QStringLiteral("W2"));
    ASSERT_TRUE(WebsiteAuditSnapshotStore::saveNow(old, later.screen.snapshotURL()));
    later.screen.restoreSnapshot();
    ASSERT_TRUE(testing_support::waitUntil([&] { return !later.model().crawledPages().isEmpty(); }));
    EXPECT_EQ(later.model().crawledPages(), old.crawledPages);
}

TEST(WebsiteAuditViewModel, TheScreensEndStopsTheCrawlAndKeepsItsPartialResults)
{
    const QString window = QStringLiteral("closing");
    RecordingChecker checker; // outlives the screen here only to see the cancel
    auto screen = std::make_unique<WebsiteAuditViewModel>(window, &checker, 20);
    screen->handleCrawlAction(u"e.com"_qs);
    testing_support::spinEventLoop(30);
    ASSERT_EQ(checker.starts.size(), 1);
    const quint64 running = checker.starts.back().second;
    WebsiteCrawlProgress progress;
    progress.pagesCrawled = 2;
    progress.pagesDiscovered = 5;
    progress.crawledPages = {page(u"https://e.com/"_qs), page(u"https://e.com/a"_qs)};
    Q_EMIT checker.progressed(running, progress);
    ASSERT_TRUE(testing_support::waitUntil([&] { return screen->model()->crawledPages().size() == 2; }));

    screen.reset(); // the window closes, or shows another tool
    testing_support::spinEventLoop(30);
    EXPECT_TRUE(checker.cancels.contains(running));
    WebsiteAuditSnapshotStore::shared().waitUntilIdle();

    // A screen that goes before its restore is back leaves the file as it was.
    {
        Screen quick(window);
        quick.screen.restoreSnapshot();
    }
    WebsiteAuditSnapshotStore::shared().waitUntilIdle();

    Screen next(window);
    next.screen.restoreSnapshot();
    ASSERT_TRUE(testing_support::waitUntil([&] { return next.model().crawledPages().size() == 2; }));
    EXPECT_EQ(next.model().statusMessage(), u"Crawl stopped after 2 pages."_qs);
    EXPECT_FALSE(next.model().isChecking());
}

TEST(WebsiteAuditViewModel, SelectionsFollowTheirListsAndFilters)
{
    Screen s;
    const auto broken = link(u"https://e.com/gone"_qs, WebsiteLinkState::httpError, 404);
    const auto moved = link(u"https://e.com/moved"_qs, WebsiteLinkState::redirected, 301);
    WebsiteAuditSnapshot snapshot;
    snapshot.results = {broken, moved, link(u"https://e.com/ok"_qs, WebsiteLinkState::working, 200)};
    snapshot.crawledPages = {page(u"https://e.com/"_qs), page(u"https://e.com/b"_qs)};
    snapshot.imageResults = {image(u"https://e.com/a.png"_qs, WebsiteLinkState::httpError)};
    s.model().restore(snapshot);

    s.screen.setLinkSelection(broken.id());
    s.screen.setPageSelection(u"https://e.com/b"_qs);
    ASSERT_FALSE(s.screen.visibleImageFindings().isEmpty());
    s.screen.setImageSelection(s.screen.visibleImageFindings().front().id());

    // Another filter off: the selected row is still listed.
    s.screen.setSelectedLinkFilters({WebsiteLinkFilter::broken, WebsiteLinkFilter::blocked});
    EXPECT_EQ(s.screen.linkSelection(), broken.id());
    // Its own category off: cleared, and switching it back on does not bring it back.
    s.screen.setSelectedLinkFilters({WebsiteLinkFilter::redirected});
    EXPECT_FALSE(s.screen.linkSelection());
    s.screen.setSelectedLinkFilters(WebsiteAuditViewModel::allLinkFilters());
    EXPECT_FALSE(s.screen.linkSelection());

    // New results that still hold a selected row leave it alone; results without it clear it.
    s.screen.setLinkSelection(moved.id());
    snapshot.results.append(link(u"https://e.com/new"_qs, WebsiteLinkState::failed));
    s.model().restore(snapshot);
    EXPECT_EQ(s.screen.linkSelection(), moved.id());
    EXPECT_EQ(s.screen.pageSelection(), u"https://e.com/b"_qs);
    snapshot.results.removeAt(1);
    snapshot.crawledPages.removeLast();
    snapshot.imageResults.clear();
    s.model().restore(snapshot);
    EXPECT_FALSE(s.screen.linkSelection());
    EXPECT_FALSE(s.screen.pageSelection());
    EXPECT_FALSE(s.screen.imageSelection());
    EXPECT_FALSE(s.screen.selectedPage());
}

TEST(WebsiteAuditViewModel, OverviewCardsOrderErrorsFirstThenCategoryThenTitle)
{
    QList<WebsiteAuditIssueSummaryItem> all;
    qint64 count = 1;
    for (WebsiteLinkFilter f : WebsiteLinkFilters::allCases)
        all.append({WebsiteLinkFilters::overviewTitle(f), u"Links"_qs, WebsiteLinkFilters::severity(f), count *= 3, {f}});
    for (WebsiteMetadataIssue i : WebsiteIssues::allMetadataIssues())
        all.append({WebsiteIssues::overviewTitle(i), u"Metadata"_qs, WebsiteIssues::severity(i), 1, {i}});
    for (WebsiteIndexingIssue i : WebsiteIssues::allIndexingIssues())
        all.append({WebsiteIssues::overviewTitle(i), u"Indexing"_qs, WebsiteIssues::severity(i), 1, {i}});
    for (WebsiteImageIssue i : WebsiteIssues::allImageIssues())
        all.append({WebsiteIssues::title(i), u"Images"_qs, WebsiteIssues::severity(i), 1000, {i}});
    QStringList titles;
    for (const auto &item : WebsiteAuditViewModel::sortedOverviewIssueItems(all))
        titles.append(item.title);
    const QStringList expected = {
        u"Broken Images"_qs, u"Canonical Redirect"_qs, u"Canonical to 4XX"_qs, u"Canonical to 5XX"_qs,
        u"Broken Links"_qs, u"Connection Errors"_qs, u"Missing Title"_qs, u"Multiple Descriptions"_qs,
        u"Multiple Title Tags"_qs, u"Empty Alt"_qs, u"Missing Alt"_qs, u"Redirected Images"_qs,
        u"Canonical Chain"_qs};
    ASSERT_EQ(titles.size(), 26);
    EXPECT_EQ(titles.mid(0, expected.size()), expected);
    // The two Nofollow and the two Noindex titles, in the locale's order between themselves.
    EXPECT_TRUE(titles.mid(13, 2).contains(u"Nofollow Page"_qs));
    EXPECT_TRUE(titles.mid(13, 2).contains(u"Nofollow: HTML/HTTP"_qs));
    EXPECT_TRUE(titles.mid(15, 2).contains(u"Noindex Page"_qs));
    EXPECT_EQ(titles.mid(17), (QStringList{u"Blocked Links"_qs, u"Redirected Links"_qs, u"Description Too Long"_qs,
                                            u"Description Too Short"_qs, u"Low Word Count"_qs, u"Missing Description"_qs,
                                            u"Missing H1"_qs, u"Title Too Long"_qs, u"Title Too Short"_qs}));
}

TEST(WebsiteAuditViewModel, OverviewCountsKindsAndCardsOpenTheirPanelNarrowed)
{
    struct Case
    {
        QList<WebsiteLinkResult> links;
        const char *summary;
        QStringList ids;
    };
    const QList<Case> cases = {
        {{}, "0 errors \u00b7 0 warnings", {}},
        {{link(u"https://e.com/a"_qs, WebsiteLinkState::httpError, 404),
          link(u"https://e.com/b"_qs, WebsiteLinkState::httpError, 500)},
         "1 error \u00b7 0 warnings", {u"links:broken"_qs}},
        {{link(u"https://e.com/a"_qs, WebsiteLinkState::redirected, 301),
          link(u"https://e.com/b"_qs, WebsiteLinkState::blocked, 429),
          link(u"https://e.com/c"_qs, WebsiteLinkState::working, 200)},
         "0 errors \u00b7 2 warnings", {u"links:blocked"_qs, u"links:redirected"_qs}},
    };
    for (const Case &c : cases) {
        Screen s;
        WebsiteAuditSnapshot snapshot;
        snapshot.results = c.links;
        s.model().restore(snapshot);
        EXPECT_EQ(s.screen.overviewIssueSummaryText(), QString::fromUtf8(c.summary));
        QStringList ids;
        for (const auto &item : s.screen.overviewIssueItems())
            ids.append(item.id());
        EXPECT_EQ(ids, c.ids);
    }

    Screen s;
    WebsiteAuditSnapshot snapshot;
    snapshot.results = {link(u"https://e.com/a"_qs, WebsiteLinkState::httpError, 404)};
    snapshot.imageResults = {image(u"https://e.com/p.png"_qs, WebsiteLinkState::working, false)};
    s.model().restore(snapshot);
    const auto items = s.screen.overviewIssueItems();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].title, u"Broken Links"_qs);
    EXPECT_EQ(items[0].affectedCount, 1);
    EXPECT_EQ(items[1].id(), u"images:missingAlt"_qs);

    s.screen.setLinkSelection(snapshot.results[0].id());
    s.screen.openOverviewIssue(items[0]);
    EXPECT_EQ(s.screen.selectedPanel(), WebsiteAuditPanel::links);
    EXPECT_EQ(s.screen.selectedLinkFilters(), QSet<WebsiteLinkFilter>{WebsiteLinkFilter::broken});
    EXPECT_FALSE(s.screen.linkSelection());
    s.screen.openOverviewIssue(items[1]);
    EXPECT_EQ(s.screen.selectedPanel(), WebsiteAuditPanel::images);
    EXPECT_EQ(s.screen.selectedImageFilters(), QSet<WebsiteImageIssue>{WebsiteImageIssue::missingAlt});
    EXPECT_EQ(s.screen.visibleImageFindings().size(), 1);
    // Coming back to the overview keeps what the card narrowed.
    s.screen.setSelectedPanel(WebsiteAuditPanel::overview);
    EXPECT_EQ(s.screen.selectedLinkFilters().size(), 1);
}

TEST(WebsiteAuditViewModel, APageListsEachOccurrenceOfItsLinksProblemsFirst)
{
    Screen s;
    const QString home = u"https://e.com/"_qs;
    const QString final = u"https://e.com/home"_qs;
    const auto on = [](const QString &source, const char *anchor) {
        return WebsiteLinkOccurrence{source, QString::fromUtf8(anchor), u"x"_qs};
    };
    WebsiteAuditSnapshot snapshot;
    snapshot.results = {
        link(u"https://e.com/page10"_qs, WebsiteLinkState::working, 200, {on(final, "ten")}),
        link(u"https://e.com/page9"_qs, WebsiteLinkState::working, 200, {on(final, "nine"), on(final, "again")}),
        link(u"https://e.com/zzz"_qs, WebsiteLinkState::httpError, 404, {on(final, "gone")}),
        link(u"https://e.com/elsewhere"_qs, WebsiteLinkState::working, 200, {on(home, "requested")}),
    };
    WebsiteCrawledPage redirected = page(home);
    redirected.finalURL = final;
    snapshot.crawledPages = {redirected, page(u"https://e.com/plain"_qs)};
    s.model().restore(snapshot);

    QStringList rows;
    for (const WebsitePageLinkRow &row : s.screen.containedLinks(redirected))
        rows.append(row.result.destinationURL.mid(14) + u'/' + row.occurrence.anchorText);
    EXPECT_EQ(rows, (QStringList{u"zzz/gone"_qs, u"page9/nine"_qs, u"page9/again"_qs, u"page10/ten"_qs}));
    // Without a final address the requested one is matched.
    WebsiteCrawledPage direct = page(home);
    EXPECT_EQ(s.screen.containedLinks(direct).size(), 1);
    EXPECT_TRUE(s.screen.containedLinks(snapshot.crawledPages[1]).isEmpty());
}

TEST(WebsiteAuditViewModel, ExportsWhatAPanelShowsAndReportsWriteFailures)
{
    Screen s;
    WebsiteAuditSnapshot snapshot;
    WebsiteCrawledPage skipped = page(u"https://Docs.Example.COM/skip"_qs, WebsiteCrawledPageState::skipped);
    snapshot.crawledPages = {page(u"https://docs.example.com/"_qs), skipped};
    snapshot.results = {link(u"https://e.com/a"_qs, WebsiteLinkState::blocked, 429),
                        link(u"https://e.com/=cmd"_qs, WebsiteLinkState::httpError, 404)};
    snapshot.results[1].destinationURL = u"=HYPERLINK(\"http://evil\")"_qs;
    s.model().restore(snapshot);
    s.model().setInput(u"not a url ::"_qs);

    const auto overview = s.screen.csvExport(WebsiteAuditPanel::overview);
    ASSERT_TRUE(overview);
    EXPECT_EQ(overview->fileName, u"brindlex-docs-example-com-overview.csv"_qs);
    EXPECT_EQ(overview->contents, u"Status,URL,HTTP,Links Found\r\nCrawled,https://docs.example.com/,200,1\r\n"
                                  "Skipped,https://Docs.Example.COM/skip,,\r\n"_qs);

    s.screen.setSelectedLinkFilters({WebsiteLinkFilter::blocked});
    auto links = s.screen.csvExport(WebsiteAuditPanel::links);
    ASSERT_TRUE(links);
    EXPECT_EQ(links->contents, u"Status,URL,Final URL,HTTP,Type\r\nRate Limited,https://e.com/a,,429,Internal\r\n"_qs);
    s.screen.setSelectedLinkFilters({WebsiteLinkFilter::broken});
    links = s.screen.csvExport(WebsiteAuditPanel::links);
    ASSERT_TRUE(links);
    // A spreadsheet would run it as a formula: it goes out as plain text.
    EXPECT_EQ(links->contents, u"Status,URL,Final URL,HTTP,Type\r\n"
                               "404,\"'=HYPERLINK(\"\"http://evil\"\")\",,404,Internal\r\n"_qs);
    s.screen.setSelectedLinkFilters({});
    EXPECT_FALSE(s.screen.csvExport(WebsiteAuditPanel::links));
    EXPECT_FALSE(s.screen.csvExport(WebsiteAuditPanel::metadata));

    QTemporaryDir dir;
    const QString missingFolder = dir.filePath(u"gone/out.csv"_qs);
    EXPECT_FALSE(s.screen.writeExport(missingFolder, overview->contents));
    ASSERT_TRUE(s.screen.exportErrorMessage());
    EXPECT_FALSE(s.screen.exportErrorMessage()->isEmpty());
    EXPECT_FALSE(QFile::exists(missingFolder));
    const QString target = dir.filePath(u"out.csv"_qs);
    EXPECT_TRUE(s.screen.writeExport(target, overview->contents));
    EXPECT_FALSE(s.screen.exportErrorMessage());
    EXPECT_EQ(testing_support::readFile(target), overview->contents.toUtf8());
}

} // namespace
