// The audit screen under the offscreen platform: its controls in each state, a crawl of a
// generated loopback site through the real crawler, the alerts, closing the window mid-crawl,
// the overview's cards and page details, the address cell's delayed buttons and CSV export.
#include "Components/ViewKit/TabPicker.h"
#include "Extensions/FileManagerStorage.h"
#include "Modules/Network/WebsiteAudit/HoverURLActionCell.h"
#include "Modules/Network/WebsiteAudit/WebsiteAuditFindingsTable.h"
#include "Modules/Network/WebsiteAudit/WebsiteAuditModel.h"
#include "Modules/Network/WebsiteAudit/WebsiteAuditOverviewPanel.h"
#include "Modules/Network/WebsiteAudit/WebsiteAuditSnapshot.h"
#include "Modules/Network/WebsiteAudit/WebsiteAuditView.h"
#include "Modules/Network/WebsiteAudit/WebsiteAuditViewModel.h"
#include "Platform/UserDefaults.h"

#include "Services/QtPrinters.h"
#include "support/GeneratedSite.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

class HeldChecker final : public WebsitePageChecking
{
public:
    void crawlWebsite(const QString &, const WebsiteCrawlConfiguration &, quint64 generation) override
    {
        starts.append(generation);
    }
    void cancel(quint64 generation) override { cancels.append(generation); }
    QList<quint64> starts;
    QList<quint64> cancels;
};

WebsiteAuditOverviewPanel *overviewOf(WebsiteAuditView &view)
{
    return qobject_cast<WebsiteAuditOverviewPanel *>(view.currentPanelWidget());
}

void settle()
{
    testing_support::spinEventLoop(20);
}

TEST(WebsiteAuditView, AFreshWindowShowsItsDefaultsAndReturnInABlankFieldAlerts)
{
    HeldChecker checker;
    WebsiteAuditView view(QStringLiteral("fresh"), nullptr, &checker, 20);
    view.resize(1000, 700);
    view.show();
    settle();
    EXPECT_EQ(view.addressField()->text(), QString());
    EXPECT_EQ(view.addressField()->placeholderText(), u"Enter a website address"_qs);
    ASSERT_EQ(view.pageLimitActions().size(), 4);
    EXPECT_EQ(view.pageLimitActions()[0]->text(), u"100"_qs);
    EXPECT_TRUE(view.pageLimitActions()[0]->isChecked());
    EXPECT_EQ(view.pageLimitActions()[2]->text(), u"1,000"_qs);
    EXPECT_TRUE(view.checkExternalLinksAction()->isChecked());
    EXPECT_FALSE(view.crawlSubdomainsAction()->isChecked());
    EXPECT_NE(overviewOf(view), nullptr);
    EXPECT_TRUE(view.panelPicker()->badgeText(1).isEmpty());
    EXPECT_FALSE(view.statusLabel()->isVisible());
    EXPECT_EQ(view.crawlButtonLabel()->text(), u"Start"_qs);
    EXPECT_FALSE(view.crawlButton()->isEnabled());

    QTest::keyClicks(view.addressField(), u"  "_qs);
    EXPECT_FALSE(view.crawlButton()->isEnabled());
    QTest::keyClick(view.addressField(), Qt::Key_Return);
    ASSERT_TRUE(testing_support::waitUntil([&] { return view.auditAlert() && view.auditAlert()->isVisible(); }));
    EXPECT_EQ(view.auditAlert()->windowTitle(), u"Unable to Audit Website"_qs);
    EXPECT_EQ(view.auditAlert()->text(), u"Enter a valid website URL."_qs);
    EXPECT_TRUE(checker.starts.isEmpty());
    view.auditAlert()->button(QMessageBox::Ok)->click();
    ASSERT_TRUE(testing_support::waitUntil([&] { return !view.model()->errorMessage(); }));

    // Options go to the window's defaults.
    view.pageLimitActions()[1]->trigger();
    view.crawlSubdomainsAction()->trigger();
    EXPECT_EQ(UserDefaults::standard().string(u"websiteAudit.fresh.pageLimit"_qs), u"fiveHundred"_qs);
    EXPECT_EQ(UserDefaults::standard().object(u"websiteAudit.fresh.crawlSubdomains"_qs), std::optional(QVariant(true)));
    EXPECT_EQ(UserDefaults::standard().string(u"websiteAudit.fresh.input"_qs), u"  "_qs);
}

TEST(WebsiteAuditView, CrawlsAGeneratedSiteAndACardOpensItsPanel)
{
    testing_support::LoopbackHttpServer server;
    testing_support::GeneratedSite site({.pages = 12, .linksPerPage = 3, .imagesPerPage = 1,
                                         .brokenLinkEvery = 4, .imageWithoutAltEvery = 3});
    // Each answer waits a little, so the crawl is still running when the controls are checked.
    const QString base = server.baseUrl();
    server.setHandler([site, base](const testing_support::LoopbackHttpServer::Request &request) {
        testing_support::LoopbackHttpServer::Response response = site.respond(request, base);
        response.delayMs = 20;
        return response;
    });
    WebsiteAuditView view(QStringLiteral("live"), nullptr, nullptr, 50);
    view.resize(1100, 800);
    view.show();
    settle();
    QTest::keyClicks(view.addressField(), server.baseUrl());
    ASSERT_TRUE(view.crawlButton()->isEnabled());
    view.crawlButton()->click();
    settle();
    EXPECT_TRUE(view.model()->isChecking());
    EXPECT_FALSE(view.addressField()->isEnabled());
    EXPECT_FALSE(view.optionsButton()->isEnabled());
    EXPECT_TRUE(view.crawlButton()->isEnabled());
    ASSERT_TRUE(testing_support::waitUntil([&] { return !view.model()->isChecking(); }, 20000));
    settle();
    EXPECT_EQ(view.statusLabel()->text(), u"Crawl completed. 12 pages crawled."_qs);
    EXPECT_TRUE(view.statusLabel()->isVisible());
    EXPECT_EQ(view.crawlButtonLabel()->text(), u"Start"_qs);
    EXPECT_TRUE(view.addressField()->isEnabled());
    // The field keeps the text as typed.
    EXPECT_EQ(view.addressField()->text(), server.baseUrl());

    WebsiteAuditOverviewPanel *overview = overviewOf(view);
    ASSERT_NE(overview, nullptr);
    EXPECT_EQ(overview->pagesTable()->model()->rowCount(), 12);
    // Only the row under the pointer holds a live address cell, however many pages are listed.
    EXPECT_TRUE(overview->pagesTable()->findChildren<HoverURLActionCell *>().isEmpty());
    overview->pagesTable()->hoverAt(0, 1);
    EXPECT_EQ(overview->pagesTable()->findChildren<HoverURLActionCell *>().size(), 1);
    EXPECT_TRUE(overview->exportButton()->isEnabled());
    EXPECT_FALSE(view.panelPicker()->badgeText(1).isEmpty());
    EXPECT_FALSE(view.panelPicker()->badgeText(4).isEmpty());
    EXPECT_TRUE(overview->issueSummary()->isVisible());
    WebsiteAuditIssueCard *broken = nullptr;
    for (WebsiteAuditIssueCard *card : overview->issueCards())
        if (card->item().id() == u"links:broken"_qs)
            broken = card;
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->toolTip(), u"View broken links in Links."_qs);
    EXPECT_EQ(overview->issueCards().front()->item().severity, WebsiteIssueSeverity::error);

    // The start page's details list its links, the broken one first.
    overview->pagesTable()->selectRow(0);
    settle();
    ASSERT_TRUE(overview->pageDetails()->isVisible());
    ASSERT_GT(overview->pageLinksTable()->model()->rowCount(), 1);
    EXPECT_EQ(overview->pageLinksTable()->model()->index(0, 0).data().toString(), u"404"_qs);
    overview->closeDetailsButton()->click();
    settle();
    EXPECT_FALSE(view.viewModel()->pageSelection());
    EXPECT_FALSE(overview->pageDetails()->isVisible());

    QTest::mouseClick(broken, Qt::LeftButton);
    settle();
    EXPECT_EQ(view.viewModel()->selectedPanel(), WebsiteAuditPanel::links);
    EXPECT_EQ(view.panelPicker()->selectedIndex(), 1);
    EXPECT_EQ(view.viewModel()->selectedLinkFilters(), QSet<WebsiteLinkFilter>{WebsiteLinkFilter::broken});
    EXPECT_EQ(overviewOf(view), nullptr); // only the picked panel exists
}

TEST(WebsiteAuditView, ClosingTheWindowStopsItsCrawl)
{
    HeldChecker checker;
    auto *window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    auto *view = new WebsiteAuditView(QStringLiteral("closing-window"), window, &checker, 20);
    QPointer<WebsiteAuditView> guard = view;
    window->resize(900, 600);
    window->show();
    settle();
    QTest::keyClicks(view->addressField(), u"e.com"_qs);
    QTest::keyClick(view->addressField(), Qt::Key_Return);
    settle();
    ASSERT_EQ(checker.starts.size(), 1);
    ASSERT_EQ(view->crawlButtonLabel()->text(), u"Stop"_qs);
    window->close();
    ASSERT_TRUE(testing_support::waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return guard.isNull();
    }));
    settle();
    EXPECT_TRUE(checker.cancels.contains(checker.starts.front()));
    WebsiteAuditSnapshotStore::shared().waitUntilIdle();
    const auto saved = WebsiteAuditSnapshotStore::loadNow(
        FileManager::storageURL(WebsiteAuditSnapshotStore::fileName(QStringLiteral("closing-window"))));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->statusMessage, u"Crawl stopped after 0 pages."_qs);
}

TEST(WebsiteAuditView, StopStopsTheCrawlAndStartsNothing)
{
    HeldChecker checker;
    WebsiteAuditView view(QStringLiteral("stop"), nullptr, &checker, 20);
    view.resize(900, 600);
    view.show();
    settle();
    QTest::keyClicks(view.addressField(), u"e.com"_qs);
    QTest::mouseClick(view.crawlButton(), Qt::LeftButton);
    settle();
    ASSERT_EQ(checker.starts.size(), 1);
    ASSERT_EQ(view.crawlButtonLabel()->text(), u"Stop"_qs);
    // Where the spinner sits, as a user would press it.
    QTest::mouseClick(view.crawlButton(), Qt::LeftButton, {}, QPoint(18, view.crawlButton()->height() / 2));
    settle();
    EXPECT_EQ(checker.starts.size(), 1);
    EXPECT_FALSE(view.model()->isChecking());
    EXPECT_EQ(view.crawlButtonLabel()->text(), u"Start"_qs);
    EXPECT_EQ(view.statusLabel()->text(), u"Crawl stopped after 0 pages."_qs);
    EXPECT_TRUE(view.addressField()->isEnabled());
}

TEST(WebsiteAuditView, ShowingTheScreenRestoresTheSnapshotButNotTheField)
{
    const QString window = QStringLiteral("restored");
    UserDefaults::standard().setString(u"websiteAudit.restored.input"_qs, u"typed.example"_qs);
    WebsiteAuditSnapshot snapshot;
    WebsiteCrawledPage home;
    home.requestedURL = u"https://shown.example/"_qs;
    home.statusCode = 200;
    home.linksFound = 3;
    WebsiteCrawledPage failed;
    failed.requestedURL = u"https://shown.example/broken"_qs;
    failed.state = WebsiteCrawledPageState::failed;
    failed.errorDescription = u"The server encountered an internal error."_qs;
    snapshot.crawledPages = {home, failed};
    snapshot.statusMessage = u"Crawl stopped after 2 pages."_qs;
    snapshot.pagesCrawled = 2;
    HeldChecker checker;
    {
        WebsiteAuditViewModel writer(window, &checker);
        ASSERT_TRUE(WebsiteAuditSnapshotStore::saveNow(snapshot, writer.snapshotURL()));
    }
    WebsiteAuditView view(window, nullptr, &checker, 20);
    view.resize(1000, 700);
    view.show();
    ASSERT_TRUE(testing_support::waitUntil([&] { return view.model()->crawledPages().size() == 2; }));
    settle();
    EXPECT_EQ(view.addressField()->text(), u"typed.example"_qs);
    EXPECT_EQ(view.statusLabel()->text(), u"Crawl stopped after 2 pages."_qs);
    WebsiteAuditOverviewPanel *overview = overviewOf(view);
    ASSERT_NE(overview, nullptr);
    ASSERT_EQ(overview->pagesTable()->model()->rowCount(), 2);
    EXPECT_EQ(overview->pagesTable()->model()->index(1, 0).data().toString(), u"Failed"_qs);
    EXPECT_EQ(overview->pagesTable()->model()->index(1, 2).data().toString(), u"\u2014"_qs);
    EXPECT_EQ(overview->pagesTable()->model()->index(1, 3).data().toString(), u"\u2014"_qs);
    EXPECT_FALSE(overview->issueSummary()->isVisible());

    view.viewModel()->setPageSelection(failed.id());
    settle();
    ASSERT_TRUE(overview->pageDetails()->isVisible());
    const QList<QLabel *> labels = overview->detailRows()->findChildren<QLabel *>();
    QStringList texts;
    for (QLabel *label : labels)
        texts.append(label->text());
    EXPECT_TRUE(texts.contains(u"Details"_qs));
    EXPECT_TRUE(texts.contains(failed.errorDescription.value()));
    EXPECT_EQ(overview->pageLinksMessage()->text(), u"No links were extracted from this page."_qs);
    view.viewModel()->setPageSelection(home.id());
    settle();
    EXPECT_EQ(overview->pageLinksMessage()->text(), u"No HTTP or HTTPS links were found on this page."_qs);
}

TEST(WebsiteAuditView, AddressCellsShowTheirButtonsOnlyAfterThePointerRests)
{
    const QString url = u"https://example.com/a/very/long/path/that/does/not/fit/in/the/cell/at/all.html"_qs;
    HoverURLActionCell cell(url, u"Open page."_qs, u"Copy page URL."_qs);
    cell.resize(260, 24);
    cell.show();
    settle();
    EXPECT_EQ(cell.toolTip(), url);
    EXPECT_EQ(cell.openButton()->toolTip(), u"Open page."_qs);
    EXPECT_TRUE(cell.displayedText().contains(u"\u2026"_qs)); // shortened in the middle
    EXPECT_TRUE(cell.displayedText().startsWith(u"https://"_qs));
    const QString shortened = cell.displayedText();
    const QRect buttons = cell.buttonGroup()->geometry();

    // Passing over: nothing shows.
    cell.pointerEntered();
    EXPECT_TRUE(cell.isRevealPending());
    testing_support::spinEventLoop(100);
    cell.pointerLeft();
    testing_support::spinEventLoop(HoverURLActionCell::revealDelayMs + 100);
    EXPECT_FALSE(cell.showsActions());
    EXPECT_TRUE(cell.buttonGroup()->testAttribute(Qt::WA_TransparentForMouseEvents));

    // Resting: they show after the delay and take clicks.
    cell.pointerEntered();
    ASSERT_TRUE(testing_support::waitUntil([&] { return cell.showsActions(); }, 2000));
    EXPECT_FALSE(cell.buttonGroup()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(cell.buttonGroup()->geometry(), buttons);
    EXPECT_EQ(cell.displayedText(), shortened);
    QApplication::clipboard()->setText(u"something else"_qs);
    cell.copyButton()->click();
    EXPECT_EQ(QApplication::clipboard()->text(), url);
    cell.pointerLeft();
    EXPECT_FALSE(cell.showsActions());
    EXPECT_TRUE(cell.buttonGroup()->testAttribute(Qt::WA_TransparentForMouseEvents));

    // A cell that goes away drops its pending reveal.
    cell.pointerEntered();
    cell.hide();
    EXPECT_FALSE(cell.isRevealPending());
}

TEST(WebsiteAuditView, ExportWritesTheShownRowsAndAlertsOnFailure)
{
    HeldChecker checker;
    WebsiteAuditView view(QStringLiteral("export"), nullptr, &checker, 20);
    WebsiteAuditSnapshot snapshot;
    WebsiteCrawledPage home;
    home.requestedURL = u"https://Shop.Example.com/"_qs;
    home.statusCode = 200;
    home.linksFound = 1;
    snapshot.crawledPages = {home};
    view.model()->restore(snapshot);
    view.resize(900, 600);
    view.show();
    settle();

    QTemporaryDir dir;
    QString target;
    QStringList asked;
    view.setSaveDialog([&](QWidget *, const QString &title, const QString &fileName,
                           std::function<void(std::optional<QString>)> answer) {
        asked << title << fileName;
        answer(target.isEmpty() ? std::nullopt : std::optional(target));
    });
    WebsiteAuditOverviewPanel *overview = overviewOf(view);
    ASSERT_NE(overview, nullptr);
    ASSERT_TRUE(overview->exportButton()->isEnabled());
    EXPECT_EQ(overview->exportButton()->toolTip(), u"Export the currently shown issues as CSV."_qs);

    overview->exportButton()->click(); // cancelled
    EXPECT_EQ(asked, (QStringList{u"Export Overview Issues"_qs, u"brindlex-shop-example-com-overview.csv"_qs}));
    settle();
    EXPECT_FALSE(view.exportAlert());

    target = dir.filePath(u"missing/x.csv"_qs);
    overview->exportButton()->click();
    ASSERT_TRUE(testing_support::waitUntil([&] { return view.exportAlert() && view.exportAlert()->isVisible(); }));
    EXPECT_EQ(view.exportAlert()->windowTitle(), u"Unable to Export CSV"_qs);
    EXPECT_FALSE(view.exportAlert()->text().isEmpty());
    view.exportAlert()->button(QMessageBox::Ok)->click();
    ASSERT_TRUE(testing_support::waitUntil([&] { return !view.viewModel()->exportErrorMessage(); }));

    target = dir.filePath(u"pages.csv"_qs);
    overview->exportButton()->click();
    EXPECT_EQ(testing_support::readFile(target),
              QByteArray("Status,URL,HTTP,Links Found\r\nCrawled,https://Shop.Example.com/,200,1\r\n"));
    EXPECT_FALSE(view.viewModel()->exportErrorMessage());
}

} // namespace
