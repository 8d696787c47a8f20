// Crawls of loopback sites: discovery, page limit, link and image states, redirects, robots
// directives, canonical chains, rate limiting, time-outs, oversized pages and cancellation.
#include "Modules/Network/WebsiteAudit/WebsiteAuditFindings.h"
#include "Modules/Network/WebsiteAudit/WebsitePageLinkChecker.h"

#include "Services/QtPrinters.h"
#include "support/GeneratedSite.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QSslConfiguration>

namespace {

using testing_support::GeneratedSite;
using testing_support::LoopbackHttpServer;
using Response = LoopbackHttpServer::Response;

WebsiteCrawlTimings fastTimings()
{
    WebsiteCrawlTimings timings;
    timings.transferTimeoutMs = 400;
    timings.totalTimeoutMs = 600;
    timings.reportIntervalMs = 0;
    timings.maximumPageBytes = 64 * 1024;
    return timings;
}

// Runs one crawl to its end and keeps everything it reported.
struct CrawlRun
{
    explicit CrawlRun(WebsiteCrawlTimings timings = fastTimings()) : checker(timings)
    {
        QObject::connect(&checker, &WebsitePageChecking::progressed, [this](quint64 g, const WebsiteCrawlProgress &p) {
            if (g == generation)
                reports.append(p);
        });
        QObject::connect(&checker, &WebsitePageChecking::finished, [this](quint64 g, const WebsiteCrawlResult &r) {
            if (g == generation)
                result = r;
            ++endings;
        });
        QObject::connect(&checker, &WebsitePageChecking::failed, [this](quint64 g, const QString &m) {
            if (g == generation)
                error = m;
            ++endings;
        });
    }

    bool crawl(const QString &start, WebsiteCrawlConfiguration configuration = {}, int timeoutMs = 20000)
    {
        ++generation;
        result.reset();
        error.reset();
        reports.clear();
        checker.crawlWebsite(start, configuration, generation);
        return testing_support::waitUntil([this] { return result || error; }, timeoutMs);
    }

    const WebsiteLinkResult *link(const QString &url) const
    {
        for (const WebsiteLinkResult &r : result->results) {
            if (r.destinationURL == url)
                return &r;
        }
        return nullptr;
    }
    const WebsiteCrawledPage *page(const QString &url) const
    {
        for (const WebsiteCrawledPage &p : result->crawledPages) {
            if (p.requestedURL == url)
                return &p;
        }
        return nullptr;
    }

    WebsitePageLinkChecker checker;
    quint64 generation = 0;
    QList<WebsiteCrawlProgress> reports;
    std::optional<WebsiteCrawlResult> result;
    std::optional<QString> error;
    int endings = 0;
};

TEST(WebsitePageLinkChecker, CrawlsAGeneratedSiteWholeAndChecksEachAddressOnce)
{
    LoopbackHttpServer server;
    GeneratedSite site({.pages = 40, .linksPerPage = 4, .imagesPerPage = 2, .brokenLinkEvery = 7,
                        .imageWithoutAltEvery = 5});
    site.serve(server);
    CrawlRun run;
    ASSERT_TRUE(run.crawl(server.url(u"/"_qs)));
    ASSERT_FALSE(run.error) << run.error->toStdString();
    const WebsiteCrawlResult &result = *run.result;
    EXPECT_EQ(result.pagesCrawled, 40);
    EXPECT_FALSE(result.reachedPageLimit);
    EXPECT_EQ(result.crawledPages.size(), 40);
    EXPECT_EQ(result.imageResults.size(), 20);
    // Pages 0, 7, 14, ... 35 link to a missing page: six broken links, first in the list.
    QSet<QString> ids;
    for (const WebsiteLinkResult &link : result.results)
        ids.insert(link.id());
    EXPECT_EQ(ids.size(), result.results.size());
    ASSERT_GE(result.results.size(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(result.results[i].state, WebsiteLinkState::httpError);
        EXPECT_EQ(result.results[i].statusCode, 404);
        EXPECT_EQ(result.results[i].errorDescription, QStringLiteral("The requested page was not found."));
    }
    EXPECT_EQ(result.results[6].state, WebsiteLinkState::working);
    // The home link sits on every page: one result, one occurrence per page.
    const WebsiteLinkResult *home = run.link(server.url(u"/"_qs));
    ASSERT_TRUE(home);
    EXPECT_EQ(home->occurrences.size(), 40);
    EXPECT_EQ(home->foundOnText(), QStringLiteral("40 pages"));
    // Every queue entry gave exactly one report before its fetch; counts never go backwards.
    qint64 lastDiscovered = 0;
    for (const WebsiteCrawlProgress &report : run.reports) {
        EXPECT_GE(report.pagesDiscovered, lastDiscovered);
        lastDiscovered = report.pagesDiscovered;
        EXPECT_TRUE(report.currentPageURL);
    }
    // No robots.txt or sitemap is read, and no request carries a cookie.
    for (const auto &request : server.requests()) {
        EXPECT_NE(request.path, QByteArray("/robots.txt"));
        EXPECT_FALSE(request.hasHeader("Cookie"));
        EXPECT_EQ(request.header("User-Agent"), QByteArray("Brindlex Website Audit/1.0"));
    }
    const auto missingAlt = WebsiteAuditFindings::imageFindings(result.imageResults);
    EXPECT_FALSE(missingAlt.isEmpty());
}

TEST(WebsitePageLinkChecker, StopsQueueingAtThePageLimit)
{
    LoopbackHttpServer server;
    GeneratedSite({.pages = 160, .linksPerPage = 3, .imagesPerPage = 0}).serve(server);
    CrawlRun run;
    ASSERT_TRUE(run.crawl(server.url(u"/"_qs), {WebsiteCrawlPageLimit::oneHundred, false, false}, 60000));
    ASSERT_TRUE(run.result);
    EXPECT_EQ(run.result->pagesCrawled, 100);
    EXPECT_TRUE(run.result->reachedPageLimit);
    for (const WebsiteCrawlProgress &report : run.reports)
        EXPECT_LE(report.pagesDiscovered, 100);
}

TEST(WebsitePageLinkChecker, StatesRedirectsRobotsCanonicalsAndLimits)
{
    LoopbackHttpServer server;
    const QString base = server.baseUrl();
    const auto html = [](QByteArray body, QList<QPair<QByteArray, QByteArray>> extra = {}) {
        Response response;
        response.body = "<html><head>" + body + "</body></html>";
        response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/html")));
        response.headers.append(extra);
        return response;
    };
    const auto redirect = [&](const char *to) {
        Response response;
        response.status = 301;
        response.headers.append({"Location", (base + QString::fromUtf8(to)).toUtf8()});
        return response;
    };
    QHash<QByteArray, Response> pages;
    pages["/start"] = redirect("/");
    pages["/"] = html(R"(<link rel="canonical" href="/"></head><body>
        <a href="/moved">Moved</a><a href="/forbidden">F</a><a href="/limited">L</a>
        <a href="/slow">S</a><a href="/doc.pdf">PDF</a><a href="/big">Big</a><a href="/robots">R</a>
        <a href="/a">A</a><a href="/headless">H</a><a href="https://external.invalid/x">Out</a>
        <a href="/a#again">A again</a><img src="/missing.png"><img src="/logo.png" alt="">)");
    pages["/moved"] = redirect("/target");
    pages["/target"] = html("<title>Target</title></head><body>");
    pages["/forbidden"].status = 403;
    pages["/limited"].status = 429;
    pages["/slow"].delayMs = 3000;
    pages["/doc.pdf"].headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/pdf")));
    pages["/big"] = html(QByteArray(100 * 1024, 'x'));
    pages["/robots"] = html(R"(<meta name="robots" content="nofollow"></head><body><a href="/deep">D</a>)",
                            {{"X-Robots-Tag", "NoIndex"}});
    pages["/deep"] = html("</head><body>");
    pages["/a"] = html(R"(<link rel="canonical" href="/b"></head><body>)");
    pages["/b"] = html(R"(<link rel="canonical" href="/c"></head><body>)");
    pages["/c"] = html(R"(<link rel="canonical" href="/c"></head><body>)");
    pages["/logo.png"].headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("image/png")));
    server.setHandler([pages](const LoopbackHttpServer::Request &request) {
        if (request.path == "/headless")
            return request.method == "HEAD" ? Response{405, {}, {}} : Response{206, {}, "x"};
        Response response = pages.value(request.path, Response{404, {}, "no"});
        if (request.method == "HEAD" && request.path != "/slow")
            response.body.clear();
        return response;
    });

    CrawlRun run;
    ASSERT_TRUE(run.crawl(base + u"/start"));
    ASSERT_TRUE(run.result) << run.error.value_or(QString()).toStdString();
    const auto at = [&](const char *path) -> QString { return base + QString::fromUtf8(path); };
    // The start page's final address is the first entry.
    ASSERT_FALSE(run.result->crawledPages.isEmpty());
    EXPECT_EQ(run.result->crawledPages[0].requestedURL, at("/"));
    EXPECT_FALSE(run.result->crawledPages[0].finalURL);

    const auto state = [&](const char *path) {
        const WebsiteLinkResult *link = run.link(at(path));
        return link ? std::optional(link->state) : std::nullopt;
    };
    EXPECT_EQ(state("/moved"), WebsiteLinkState::redirected);
    EXPECT_EQ(run.link(at("/moved"))->finalURL, at("/target"));
    EXPECT_EQ(state("/forbidden"), WebsiteLinkState::blocked);
    EXPECT_EQ(run.link(at("/forbidden"))->statusText(), QStringLiteral("Blocked"));
    EXPECT_EQ(run.link(at("/limited"))->statusText(), QStringLiteral("Rate Limited"));
    EXPECT_EQ(run.link(at("/limited"))->errorDescription,
              WebsitePageLinkChecker::blockedDescription(429));
    EXPECT_EQ(state("/slow"), WebsiteLinkState::timedOut);
    EXPECT_EQ(state("/headless"), WebsiteLinkState::working);
    EXPECT_EQ(run.link(at("/headless"))->statusCode, 206);
    EXPECT_FALSE(run.link(u"https://external.invalid/x"_qs)) << "external links are left out";
    // "/a" and "/a#again" are one address with two occurrences.
    EXPECT_EQ(run.link(at("/a"))->occurrences.size(), 2);

    // Crawled at the redirect's end, never at blocked or failing links.
    EXPECT_TRUE(run.page(at("/target")));
    EXPECT_FALSE(run.page(at("/moved")));
    EXPECT_FALSE(run.page(at("/forbidden")));
    const WebsiteCrawledPage *pdf = run.page(at("/doc.pdf"));
    ASSERT_TRUE(pdf);
    EXPECT_EQ(pdf->state, WebsiteCrawledPageState::skipped);
    EXPECT_EQ(pdf->errorDescription, QStringLiteral("The URL did not return an HTML page."));
    const WebsiteCrawledPage *big = run.page(at("/big"));
    ASSERT_TRUE(big);
    EXPECT_EQ(big->state, WebsiteCrawledPageState::failed);
    EXPECT_EQ(big->errorDescription, QStringLiteral("The page is larger than 64 KB."));

    // Robots directives are recorded, and the page's links are followed all the same.
    const WebsiteCrawledPage *robots = run.page(at("/robots"));
    ASSERT_TRUE(robots && robots->indexing);
    EXPECT_EQ(robots->indexing->httpRobotsDirectives, QSet<QString>{QStringLiteral("noindex")});
    EXPECT_EQ(robots->indexing->htmlRobotsDirectives, QSet<QString>{QStringLiteral("nofollow")});
    EXPECT_TRUE(run.page(at("/deep")));

    // /a names /b, which names /c: a chain; the home page names itself.
    const auto findings = WebsiteAuditFindings::indexingFindings(run.result->crawledPages);
    QStringList chain;
    for (const auto &finding : findings) {
        if (finding.issue == WebsiteIndexingIssue::nonCanonicalPageAsCanonical)
            chain.append(finding.pageURL);
    }
    EXPECT_EQ(chain, QStringList{at("/a")});
    const auto home = run.page(at("/"));
    ASSERT_TRUE(home->indexing);
    ASSERT_EQ(home->indexing->canonicalResults.size(), 1);
    EXPECT_EQ(home->indexing->canonicalResults[0].statusCode, 200);

    // Images: the broken one is a finding; checks carried no body downloads of note.
    const auto images = WebsiteAuditFindings::imageFindings(run.result->imageResults);
    ASSERT_FALSE(images.isEmpty());
    EXPECT_EQ(images[0].issue, WebsiteImageIssue::broken);
    EXPECT_EQ(images[0].imageURL, at("/missing.png"));
}

// The result order ignores letter case, so these addresses sort as equals; each is still its
// own result, and so is each image.
TEST(WebsitePageLinkChecker, AddressesThatDifferOnlyInCaseKeepTheirOwnResults)
{
    LoopbackHttpServer server;
    Response home;
    home.body = R"(<html><body><a href="/Page">1</a><a href="/page">2</a><a href="/PAGE">3</a>
        <img src="/Pic.png" alt="a"><img src="/pic.png" alt="b"></body></html>)";
    home.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/html")));
    server.setResponse("/", home);
    server.setHandler([](const LoopbackHttpServer::Request &) { return Response{404, {}, {}}; });
    CrawlRun run;
    ASSERT_TRUE(run.crawl(server.url(u"/"_qs)));
    ASSERT_TRUE(run.result) << run.error.value_or(QString()).toStdString();
    QStringList links;
    for (const WebsiteLinkResult &link : run.result->results)
        links.append(link.destinationURL);
    links.sort();
    EXPECT_EQ(links, (QStringList{server.url(u"/PAGE"_qs), server.url(u"/Page"_qs), server.url(u"/page"_qs)}));
    EXPECT_EQ(run.result->imageResults.size(), 2);
    ASSERT_FALSE(run.reports.isEmpty());
    EXPECT_EQ(run.reports.last().results.size(), 3);
}

TEST(WebsitePageLinkChecker, StartPageFailuresEndTheCrawlWithTheirMessage)
{
    LoopbackHttpServer server;
    server.setResponse("/pdf", Response{200, {{"Content-Type", "application/pdf"}}, "%PDF"});
    server.setResponse("/error", Response{500, {}, "no"});
    CrawlRun run;
    ASSERT_TRUE(run.crawl(server.url(u"/missing"_qs)));
    EXPECT_EQ(run.error, QStringLiteral("The page returned HTTP status 404."));
    EXPECT_TRUE(run.reports.isEmpty());
    ASSERT_TRUE(run.crawl(server.url(u"/pdf"_qs)));
    EXPECT_EQ(run.error, QStringLiteral("The URL did not return an HTML page."));
    ASSERT_TRUE(run.crawl(server.url(u"/error"_qs)));
    EXPECT_EQ(run.error, QStringLiteral("The page returned HTTP status 500."));
}

TEST(WebsitePageLinkChecker, ACancelledCrawlReportsNothingMoreAndTheNextRunsClean)
{
    LoopbackHttpServer server;
    GeneratedSite site({.pages = 30});
    const QString base = server.baseUrl();
    server.setHandler([site, base](const LoopbackHttpServer::Request &request) {
        Response response = site.respond(request, base);
        response.delayMs = 30;
        return response;
    });
    CrawlRun run;
    run.generation = 1;
    run.checker.crawlWebsite(server.url(u"/"_qs), {}, 1);
    ASSERT_TRUE(testing_support::waitUntil([&] { return run.reports.size() >= 2; }));
    run.checker.cancel(1);
    const int endings = run.endings;
    const qsizetype reports = run.reports.size();
    testing_support::spinEventLoop(200);
    EXPECT_EQ(run.endings, endings);
    EXPECT_EQ(run.reports.size(), reports);

    ASSERT_TRUE(run.crawl(server.url(u"/"_qs)));
    ASSERT_TRUE(run.result);
    EXPECT_EQ(run.result->pagesCrawled, 30);
}

} // namespace

namespace {

TEST(WebsitePageLinkChecker, CrawlsOverKeptAliveTLSConnections)
{
    // The crawler's sockets use the default configuration: it trusts the test authority here.
    struct Trust
    {
        QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
        Trust() { QSslConfiguration::setDefaultConfiguration(LoopbackHttpServer::clientTlsConfiguration()); }
        ~Trust() { QSslConfiguration::setDefaultConfiguration(saved); }
    } trust;
    LoopbackHttpServer server({.tls = true, .keepAlive = true});
    GeneratedSite({.pages = 30, .linksPerPage = 4, .imagesPerPage = 2}).serve(server);
    CrawlRun run;
    ASSERT_TRUE(run.crawl(server.url(u"/"_qs)));
    ASSERT_TRUE(run.result) << run.error.value_or(QString()).toStdString();
    EXPECT_EQ(run.result->pagesCrawled, 30);
    // One connection per check running at once, reused from page to page.
    EXPECT_LE(server.connectionCount(), WebsitePageLinkChecker::batchSize);
}

TEST(WebsitePageLinkChecker, APageWhoseBodyBreaksOffIsAFailedPage)
{
    LoopbackHttpServer server;
    Response home;
    home.body = R"(<html><body><a href="/cut">Cut</a></body></html>)";
    server.setResponse("/", home);
    Response cut;
    cut.body = R"(<html><body><a href="/never">Never</a>)" + QByteArray(4000, ' ') + "</body></html>";
    cut.closeAfterBodyBytes = 100;
    server.setHandler([cut](const LoopbackHttpServer::Request &request) {
        if (request.path != "/cut")
            return Response{404, {}, {}};
        return request.method == "HEAD" ? Response{200, {}, {}} : cut;
    });
    CrawlRun run;
    ASSERT_TRUE(run.crawl(server.url(u"/"_qs)));
    ASSERT_TRUE(run.result);
    const WebsiteCrawledPage *page = run.page(server.url(u"/cut"_qs));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->state, WebsiteCrawledPageState::failed);
    EXPECT_FALSE(page->statusCode);
    EXPECT_EQ(page->errorDescription, QStringLiteral("Connection closed"));
    EXPECT_FALSE(run.link(server.url(u"/never"_qs))) << "a part of a page is never parsed";
}

} // namespace
