// The Links, Metadata, Indexing and Images panels under the offscreen platform, on a restored
// audit: filters, the table and its live address cell, empty states and details panes.
#include "Components/ViewKit/CenteredMessageView.h"
#include "Modules/Network/WebsiteAudit/HoverURLActionCell.h"
#include "Modules/Network/WebsiteAudit/WebsiteAuditFindingsPanel.h"
#include "Extensions/SystemColors.h"
#include "Modules/Network/WebsiteAudit/WebsiteAuditColors.h"
#include "Modules/Network/WebsiteAudit/WebsiteAuditModel.h"
#include "Modules/Network/WebsiteAudit/WebsiteAuditOverviewPanel.h"
#include "Modules/Network/WebsiteAudit/WebsiteAuditView.h"
#include "Modules/Network/WebsiteAudit/WebsiteAuditViewModel.h"
#include "support/Screenshots.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QToolButton>

namespace {

const QString kHome = QStringLiteral("https://e.com/");

WebsiteLinkResult link(const QString &url, WebsiteLinkState state, std::optional<qint64> status,
                       std::optional<QString> error, QList<WebsiteLinkOccurrence> occurrences)
{
    return {url,    std::nullopt,     WebsiteLinkKind::internal, state,
            status, std::move(error), std::move(occurrences)};
}

WebsiteAuditSnapshot audit()
{
    WebsiteAuditSnapshot snapshot;
    WebsiteCrawledPage home {
        kHome,
        std::nullopt,
        WebsiteCrawledPageState::crawled,
        200,
        4,
        std::nullopt,
        WebsitePageMetadata {{QStringLiteral("Home")}, {}, {QStringLiteral("Welcome")}, 12},
        WebsitePageIndexing {{}, {QStringLiteral("noindex")}, {}, {}}};
    snapshot.crawledPages = {home};
    snapshot.results = {
        link(QStringLiteral("https://e.com/gone"), WebsiteLinkState::httpError, 404,
             QStringLiteral("The requested page was not found."),
             {{kHome, QStringLiteral("Gone"), QStringLiteral("/gone")},
              {QStringLiteral("https://e.com/b"), QString(), QStringLiteral("/gone")}}),
        link(QStringLiteral("https://e.com/busy"), WebsiteLinkState::blocked, 429,
             QStringLiteral("The server is receiving too many requests. Try again later."), {}),
        link(QStringLiteral("https://e.com/fine"), WebsiteLinkState::working, 200, std::nullopt,
             {{kHome, QStringLiteral("Fine"), QStringLiteral("/fine")}}),
    };
    WebsiteImageResult image {QStringLiteral("https://e.com/a.png"),
                              std::nullopt,
                              WebsiteLinkState::httpError,
                              404,
                              std::nullopt,
                              {{kHome, QStringLiteral("https://e.com/a.png"), std::nullopt, false,
                                true, QStringLiteral("a.png")}}};
    snapshot.imageResults = {image};
    snapshot.statusMessage = QStringLiteral("Crawl completed. 1 page crawled.");
    snapshot.pagesCrawled = 1;
    return snapshot;
}

struct Screen
{
    explicit Screen(const WebsiteAuditSnapshot &snapshot = audit())
        : view(QStringLiteral("panels-window"))
    {
        view.resize(1100, 760);
        view.show();
        view.model()->restore(snapshot);
        settle();
    }
    void settle() { testing_support::spinEventLoop(30); }
    WebsiteAuditFindingsPanel *open(WebsiteAuditPanel panel)
    {
        view.viewModel()->setSelectedPanel(panel);
        settle();
        return qobject_cast<WebsiteAuditFindingsPanel *>(view.currentPanelWidget());
    }
    testing_support::TemporaryXdgFolders folders;
    WebsiteAuditView view;
};

QStringList column(const WebsiteAuditFindingsTable *table, int index)
{
    QStringList texts;
    for (const WebsiteAuditTableRow &row : table->rows())
        texts.append(row.cells.value(index).text);
    return texts;
}

TEST(WebsiteAuditPanelsView, LinksPanelFiltersByCategoryAndClosesTheHiddenSelection)
{
    Screen s;
    WebsiteAuditFindingsPanel *panel = s.open(WebsiteAuditPanel::links);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->summaryLabel()->text(), QStringLiteral("3 links checked \u00b7 2 issues"));
    EXPECT_EQ(panel->filterButton()->text(), QStringLiteral("Filter"));
    EXPECT_FALSE(panel->showAllAction()->isEnabled());
    QStringList items;
    for (QAction *action : panel->filterActions())
        items.append(action->text());
    EXPECT_EQ(
        items,
        (QStringList {QStringLiteral("Broken (1)"), QStringLiteral("Redirected (0)"),
                      QStringLiteral("Blocked (1)"), QStringLiteral("Connection Errors (0)")}));
    EXPECT_EQ(column(panel->table(), 0),
              (QStringList {QStringLiteral("404"), QStringLiteral("Rate Limited")}));
    EXPECT_EQ(column(panel->table(), 2),
              (QStringList {QStringLiteral("2 pages"), QStringLiteral("\u2014")}));
    EXPECT_FALSE(panel->emptyMessageView()->isVisible());

    // Picking the broken link opens its details: the error badge and both source pages.
    panel->table()->selectRow(0);
    s.settle();
    EXPECT_EQ(s.view.viewModel()->linkSelection(), QStringLiteral("https://e.com/gone"));
    ASSERT_NE(panel->detailsPane(), nullptr);
    auto *sources = panel->detailsPane()->findChild<WebsiteAuditFindingsTable *>();
    ASSERT_NE(sources, nullptr);
    EXPECT_EQ(column(sources, 1), (QStringList {QStringLiteral("Gone"), QStringLiteral("\u2014")}));
    testing_support::screenshot(&s.view, QStringLiteral("website-audit-links-details"));

    // Switching the broken category off hides the row, its pane and the selection for good.
    panel->filterActions().at(0)->trigger();
    s.settle();
    EXPECT_EQ(panel->filterButton()->text(), QStringLiteral("Filter (3 of 4)"));
    EXPECT_TRUE(panel->showAllAction()->isEnabled());
    EXPECT_EQ(panel->detailsPane(), nullptr);
    EXPECT_EQ(s.view.viewModel()->linkSelection(), std::nullopt);
    panel->showAllAction()->trigger();
    s.settle();
    EXPECT_EQ(panel->table()->rows().size(), 2);
    EXPECT_EQ(panel->detailsPane(), nullptr);

    // Every category off: an empty table under the message, and nothing to export.
    for (QAction *action : panel->filterActions())
        action->trigger();
    s.settle();
    EXPECT_EQ(panel->filterButton()->text(), QStringLiteral("Filter (0 of 4)"));
    EXPECT_TRUE(panel->table()->rows().isEmpty());
    EXPECT_TRUE(panel->emptyMessageView()->isVisible());
    EXPECT_EQ(panel->emptyMessageView()->titleLabel()->text(),
              QStringLiteral("No link issues match the selected filters"));
    EXPECT_FALSE(panel->exportButton()->isEnabled());
}

TEST(WebsiteAuditPanelsView, BlockedLinkDetailsCarryTheStatusOnAnAmberBadgeAndAnEmptySourceTable)
{
    Screen s;
    WebsiteAuditFindingsPanel *panel = s.open(WebsiteAuditPanel::links);
    s.view.viewModel()->setLinkSelection(QStringLiteral("https://e.com/busy"));
    s.settle();
    ASSERT_NE(panel->detailsPane(), nullptr);
    QStringList badges;
    for (QLabel *label :
         panel->detailsPane()->findChildren<QLabel *>(QStringLiteral("detailBadge")))
        badges.append(label->text());
    EXPECT_EQ(badges, QStringList {QStringLiteral("Rate Limited")});
    auto *empty
        = panel->detailsPane()->findChild<QLabel *>(QStringLiteral("websiteAuditDetailsEmpty"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->text(), QStringLiteral("No source pages were recorded for this link."));

    auto *close = panel->detailsPane()->findChild<QToolButton *>(
        QStringLiteral("websiteAuditCloseDetails"));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->toolTip(), QStringLiteral("Close link details."));
    close->click();
    s.settle();
    EXPECT_EQ(s.view.viewModel()->linkSelection(), std::nullopt);
    EXPECT_EQ(panel->detailsPane(), nullptr);
}

TEST(WebsiteAuditPanelsView, MetadataDetailsExplainTheFindingAndShowThePagesFacts)
{
    Screen s;
    WebsiteAuditFindingsPanel *panel = s.open(WebsiteAuditPanel::metadata);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->summaryLabel()->text(), QStringLiteral("1 page checked \u00b7 3 issues"));
    EXPECT_EQ(
        column(panel->table(), 0),
        (QStringList {QStringLiteral("Title Too Short"), QStringLiteral("Missing Description"),
                      QStringLiteral("Low Word Count")}));
    EXPECT_EQ(
        column(panel->table(), 2),
        (QStringList {QStringLiteral("Home"), QStringLiteral("\u2014"), QStringLiteral("\u2014")}));
    EXPECT_EQ(panel->table()->rows().at(1).cells.at(2).toolTip, QStringLiteral("No value"));
    EXPECT_EQ(column(panel->table(), 3),
              (QStringList {QStringLiteral("4"), QStringLiteral("\u2014"), QStringLiteral("12")}));

    panel->table()->selectRow(0);
    s.settle();
    ASSERT_NE(panel->detailsPane(), nullptr);
    QStringList texts;
    for (QLabel *label : panel->detailsPane()->findChildren<QLabel *>())
        if (label->objectName() == QStringLiteral("detailValue")
            || label->objectName() == QStringLiteral("detailBadge"))
            texts.append(label->text());
    EXPECT_EQ(
        texts,
        (QStringList {QStringLiteral("Warning"),
                      QStringLiteral("The title has 4 characters; the recommended minimum is 50."),
                      QStringLiteral("Home"), QStringLiteral("Missing"), QStringLiteral("Welcome"),
                      QStringLiteral("12")}));
    testing_support::screenshot(&s.view, QStringLiteral("website-audit-metadata-details"));

    // New progress that leaves the finding listed leaves the open pane as it is.
    QWidget *pane = panel->detailsPane();
    WebsiteAuditSnapshot more = audit();
    more.results.append(link(QStringLiteral("https://e.com/new"), WebsiteLinkState::working, 200,
                             std::nullopt, {}));
    s.view.model()->restore(more);
    s.view.viewModel()->setMetadataSelection(panel->table()->rows().at(0).id);
    s.settle();
    EXPECT_EQ(panel->detailsPane(), pane);
}

TEST(WebsiteAuditPanelsView, IndexingAndImagesPanelsListTheirFindings)
{
    Screen s;
    WebsiteAuditFindingsPanel *indexing = s.open(WebsiteAuditPanel::indexing);
    ASSERT_NE(indexing, nullptr);
    EXPECT_EQ(column(indexing->table(), 0), QStringList {QStringLiteral("Noindex Page")});
    EXPECT_EQ(column(indexing->table(), 2), QStringList {QStringLiteral("HTML")});
    EXPECT_EQ(column(indexing->table(), 3), QStringList {QStringLiteral("\u2014")});

    WebsiteAuditFindingsPanel *images = s.open(WebsiteAuditPanel::images);
    ASSERT_NE(images, nullptr);
    EXPECT_EQ(images->summaryLabel()->text(), QStringLiteral("1 image checked \u00b7 2 issues"));
    EXPECT_EQ(column(images->table(), 0),
              (QStringList {QStringLiteral("Broken Images"), QStringLiteral("Missing Alt")}));
    EXPECT_EQ(column(images->table(), 2), (QStringList {kHome, kHome}));
    EXPECT_EQ(column(images->table(), 4),
              (QStringList {QStringLiteral("404"), QStringLiteral("404")}));
    images->table()->selectRow(0);
    s.settle();
    ASSERT_NE(images->detailsPane(), nullptr);
    QStringList badges;
    for (QLabel *label :
         images->detailsPane()->findChildren<QLabel *>(QStringLiteral("detailBadge")))
        badges.append(label->text());
    EXPECT_EQ(badges, QStringList {QStringLiteral("Error")});
}

TEST(WebsiteAuditPanelsView, StatusDotIsGreenAmberOrRedByState)
{
    using S = WebsiteLinkState;
    const std::pair<S, QColor> cases[] = {
        {S::working, SystemColors::systemGreen()},   {S::redirected, WebsiteAuditColors::warning()},
        {S::blocked, WebsiteAuditColors::warning()}, {S::httpError, WebsiteAuditColors::error()},
        {S::timedOut, WebsiteAuditColors::error()},  {S::unreachable, WebsiteAuditColors::error()},
        {S::failed, WebsiteAuditColors::error()},
    };
    for (const auto &[state, expected] : cases) {
        const WebsiteLinkResult result = link(kHome, state, std::nullopt, std::nullopt, {});
        EXPECT_EQ(WebsiteAuditOverviewPanel::linkStatusColor(result), expected) << caseName(state).toStdString();
    }
}

TEST(WebsiteAuditPanelsView, EmptyTablesSayWhy)
{
    Screen s(WebsiteAuditSnapshot {});
    for (const auto &[panel, message] :
         {std::pair {WebsiteAuditPanel::links, "Enter a page URL to check its links"},
          std::pair {WebsiteAuditPanel::metadata, "Enter a page URL to check its metadata"},
          std::pair {WebsiteAuditPanel::indexing, "Enter a page URL to check its indexing"},
          std::pair {WebsiteAuditPanel::images, "Enter a page URL to check its images"}}) {
        WebsiteAuditFindingsPanel *shown = s.open(panel);
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->emptyMessageView()->isVisible());
        EXPECT_EQ(shown->emptyMessageView()->titleLabel()->text(), QString::fromUtf8(message));
        EXPECT_FALSE(shown->filterButton()->isEnabled());
        EXPECT_FALSE(shown->exportButton()->isEnabled());
    }
}

// Thousands of findings hold one live address cell at most: the one under the pointer.
TEST(WebsiteAuditPanelsView, OnlyTheHoveredAddressIsALiveCell)
{
    WebsiteAuditSnapshot many = audit();
    for (int i = 0; i < 3000; ++i)
        many.results.append(link(QStringLiteral("https://e.com/missing/%1").arg(i),
                                 WebsiteLinkState::httpError, 404, std::nullopt,
                                 {{kHome, QString(), QStringLiteral("/x")}}));
    Screen s(many);
    WebsiteAuditFindingsPanel *panel = s.open(WebsiteAuditPanel::links);
    ASSERT_NE(panel, nullptr);
    WebsiteAuditFindingsTable *table = panel->table();
    EXPECT_EQ(table->rows().size(), 3002);
    EXPECT_TRUE(table->findChildren<HoverURLActionCell *>().isEmpty());

    table->hoverAt(3, 0); // not an address column
    EXPECT_EQ(table->hoverCell(), nullptr);
    table->hoverAt(3, 1);
    ASSERT_NE(table->hoverCell(), nullptr);
    EXPECT_EQ(table->hoverCell()->url(), table->rows().at(3).cells.at(1).text);
    EXPECT_TRUE(table->hoverCell()->isRevealPending());
    table->hoverAt(4, 1);
    s.settle();
    EXPECT_EQ(table->findChildren<HoverURLActionCell *>().size(), 1);
    EXPECT_EQ(table->hoverCell()->url(), table->rows().at(4).cells.at(1).text);

    // A refresh with the same rows keeps the cell; a changed list drops it.
    s.view.viewModel()->setSelectedLinkFilters(WebsiteAuditViewModel::allLinkFilters());
    s.settle();
    EXPECT_NE(table->hoverCell(), nullptr);
    s.view.viewModel()->setSelectedLinkFilters({WebsiteLinkFilter::blocked});
    s.settle();
    EXPECT_EQ(table->hoverCell(), nullptr);
    EXPECT_EQ(table->rows().size(), 1);
}

// The pointer brings the live cell along, and a click on it still picks its row.
TEST(WebsiteAuditPanelsView, ThePointerCarriesTheLiveCellAndClicksThroughIt)
{
    Screen s;
    WebsiteAuditFindingsPanel *panel = s.open(WebsiteAuditPanel::links);
    WebsiteAuditFindingsTable *table = panel->table();
    QWidget *viewport = table->viewport();
    const QPoint second = table->visualRect(table->model()->index(1, 1)).center();
    QTest::mouseMove(viewport, second);
    s.settle();
    ASSERT_NE(table->hoverCell(), nullptr);
    EXPECT_EQ(table->hoverCell()->url(), QStringLiteral("https://e.com/busy"));

    QTest::mouseClick(table->hoverCell(), Qt::LeftButton, {}, QPoint(5, table->hoverCell()->height() / 2));
    s.settle();
    EXPECT_EQ(s.view.viewModel()->linkSelection(), QStringLiteral("https://e.com/busy"));
    EXPECT_NE(panel->detailsPane(), nullptr);

    // Off the address column, no live cell remains.
    QTest::mouseMove(viewport, table->visualRect(table->model()->index(0, 3)).center());
    s.settle();
    EXPECT_EQ(table->hoverCell(), nullptr);
    EXPECT_TRUE(table->findChildren<HoverURLActionCell *>().isEmpty());
}

TEST(WebsiteAuditPanelsView, APaletteSwitchRebuildsTheOpenDetails)
{
    Screen s;
    WebsiteAuditFindingsPanel *panel = s.open(WebsiteAuditPanel::images);
    panel->table()->selectRow(1);
    s.settle();
    QWidget *before = panel->detailsPane();
    ASSERT_NE(before, nullptr);
    QPalette dark = s.view.palette();
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::Base, QColor(20, 20, 20));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    s.view.setPalette(dark);
    s.settle();
    ASSERT_NE(panel->detailsPane(), nullptr);
    EXPECT_NE(panel->detailsPane(), before);
    EXPECT_EQ(s.view.viewModel()->imageSelection(), panel->table()->rows().at(1).id);
    // The list follows too: the table's empty area is painted dark.
    const QImage table = panel->table()->viewport()->grab().toImage();
    EXPECT_LT(table.pixelColor(10, table.height() - 5).lightness(), 80);
    testing_support::screenshot(&s.view, QStringLiteral("website-audit-images-details-dark"));
}

} // namespace
