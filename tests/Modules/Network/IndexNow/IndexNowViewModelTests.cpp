// The IndexNow tool end to end against a sitemap and an endpoint on loopback, without widgets.
#include "Modules/Network/IndexNow/IndexNowViewModel.h"
#include "Modules/Network/IndexNow/SitemapURLTableModel.h"

#include "Platform/UserDefaults.h"
#include "SitemapFixtures.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testing_support::LoopbackHttpServer;
using testing_support::waitUntil;
using Response = LoopbackHttpServer::Response;

namespace {

class IndexNowViewModelTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    UserDefaults defaults {dir.filePath(QStringLiteral("defaults.json"))};
    LoopbackHttpServer server;
    std::unique_ptr<IndexNowViewModel> model;

    void SetUp() override
    {
        IndexNowViewModel::Parts parts;
        parts.windowID = QStringLiteral("W");
        parts.defaults = &defaults;
        parts.cachePath = dir.filePath(QStringLiteral("indexnow_cache.json"));
        parts.limits.startDelayMs = 20;
        parts.limits.batchDelayMs = 50;
        parts.endpoint = server.url(QStringLiteral("/indexnow"));
        model = std::make_unique<IndexNowViewModel>(parts);
        model->loadProfiles();
        server.setResponse("/indexnow", Response::text(200, ""));
    }

    QString addProfile(const QString &name, const QString &sitemap, const QString &key)
    {
        IndexNowProfiles &profiles = model->profiles();
        profiles.presentAddProfileSheet();
        profiles.profileDraft()
            = IndexNowProfileDraft(IndexNowWebsiteProfile {{}, name, sitemap, key});
        profiles.saveProfileFromSheet();
        model->selectionMayHaveChanged();
        return profiles.selectedProfileID();
    }

    bool refreshed()
    {
        model->refreshButtonClicked();
        const bool done = waitUntil([&] { return !model->isRefreshing(); }, 10000);
        testing_support::spinEventLoop(150);
        return done;
    }

    QStringList statuses()
    {
        QStringList list;
        for (const SitemapURL &row : model->sitemapParser().urls())
            list.append(row.status);
        return list;
    }
};

TEST_F(IndexNowViewModelTest, RefreshesListsAndSubmitsUnderTheProfilesHostAndKey)
{
    server.setResponse(
        "/sitemap.xml",
        Response::text(200,
                       urlSet({"https://site.test/a", "https://site.test/b", "https://site.test/a"},
                              "2025-03-01T14:05:09.000Z")));
    addProfile(QStringLiteral("Site"), server.url(QStringLiteral("/sitemap.xml")),
               QStringLiteral("k3y"));
    EXPECT_TRUE(model->isSubmitDisabled()); // nothing listed yet
    ASSERT_TRUE(refreshed());
    EXPECT_EQ(model->statusMessage(), "Discovered 3 URLs.");
    EXPECT_EQ(statuses(), (QStringList {"Pending", "Pending", "Pending"}));
    const SitemapURL first = model->sitemapParser().urls().first();
    EXPECT_EQ(model->lastModifiedText(first), "2025-03-01 14:05:09 +0000");
    EXPECT_EQ(model->lastSubmittedText(first), "N/A");

    model->submitButtonClicked();
    EXPECT_TRUE(model->isSubmitting());
    EXPECT_EQ(model->statusMessage(), "Submitting URLs…");
    EXPECT_TRUE(model->isRefreshDisabled());
    EXPECT_FALSE(model->isSubmitDisabled()); // the stop button
    ASSERT_TRUE(waitUntil([&] { return !model->isSubmitting(); }));

    const auto request = server.requests().last();
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    EXPECT_EQ(body.value("host").toString(), "127.0.0.1");
    EXPECT_EQ(body.value("key").toString(), "k3y");
    EXPECT_EQ(statuses(), (QStringList {"Submitted", "Submitted", "Submitted"}));
    EXPECT_NE(model->lastSubmittedText(first), "N/A");
    EXPECT_TRUE(URLCache(dir.filePath("indexnow_cache.json"))
                    .getLastSubmittedDate("https://site.test/b")
                    .has_value());
}

TEST_F(IndexNowViewModelTest, ARejectedSubmissionMarksRowsFailed)
{
    server.setResponse("/sitemap.xml", Response::text(200, urlSet({"https://site.test/a"})));
    server.setResponse("/indexnow", Response::text(403, "wrong key"));
    addProfile(QStringLiteral("Site"), server.url(QStringLiteral("/sitemap.xml")),
               QStringLiteral("bad"));
    ASSERT_TRUE(refreshed());
    model->submitButtonClicked();
    ASSERT_TRUE(waitUntil([&] { return !model->isSubmitting(); }));
    EXPECT_EQ(statuses(), QStringList {"Failed"});
    EXPECT_EQ(model->lastSubmittedText(model->sitemapParser().urls().first()), "N/A");
}

TEST_F(IndexNowViewModelTest, ChangingProfileDropsTheOldSitesRowsEvenWhenTheyArriveLate)
{
    auto slow = Response::text(200, urlSet({"https://old.test/a"}));
    slow.delayMs = 300;
    server.setResponse("/old.xml", slow);
    const QString oldID = addProfile(QStringLiteral("Old"), server.url(QStringLiteral("/old.xml")),
                                     QStringLiteral("old-key"));
    const QString newID = addProfile(QStringLiteral("New"), server.url(QStringLiteral("/new.xml")),
                                     QStringLiteral("new-key"));
    model->selectProfile(oldID);
    model->refreshButtonClicked();
    EXPECT_TRUE(model->isRefreshing());
    EXPECT_TRUE(model->isProfileToolbarDisabled());
    EXPECT_TRUE(model->isSubmitDisabled());
    ASSERT_TRUE(waitUntil([&] { return server.requestCount() == 1; }));
    model->selectProfile(newID);
    EXPECT_FALSE(model->isRefreshing());
    testing_support::spinEventLoop(600);
    EXPECT_TRUE(model->sitemapParser().urls().isEmpty());
    EXPECT_EQ(model->statusMessage(), std::nullopt);

    // Rows of the old profile that are still listed are never sent under the new one.
    model->selectProfile(oldID);
    server.setResponse("/old.xml", Response::text(200, urlSet({"https://old.test/a"})));
    ASSERT_TRUE(refreshed());
    ASSERT_EQ(model->sitemapParser().urls().size(), 1);
    model->profiles().setSelectedProfileID(newID); // changed without the view noticing
    server.clearRequests();
    model->submitURLs();
    EXPECT_FALSE(model->isSubmitting());
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(IndexNowViewModelTest, UnusableAddressesChangeNothing)
{
    // The first profile of a fresh install has no sitemap address.
    EXPECT_EQ(model->profiles().profiles().size(), 1);
    model->refreshSitemap();
    EXPECT_FALSE(model->isRefreshing());

    server.setResponse("/s.xml", Response::text(200, urlSet({"https://site.test/a"})));
    addProfile(QStringLiteral("Site"), server.url(QStringLiteral("/s.xml")), QStringLiteral("k"));
    ASSERT_TRUE(refreshed());
    model->profiles().presentEditProfileSheet();
    model->profiles().profileDraft().sitemapURL = QStringLiteral("/just/a/path.xml");
    model->profiles().saveProfileFromSheet();
    EXPECT_EQ(model->sitemapParser().urls().size(), 1); // editing keeps the list
    server.clearRequests();
    model->submitURLs();
    EXPECT_FALSE(model->isSubmitting());
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(IndexNowViewModelTest, ButtonsTurnIntoStopButtonsAndProfileChangesWaitForTheWork)
{
    EXPECT_EQ(model->refreshIconName(), "icons8-refresh");
    EXPECT_EQ(model->submitIconName(), "icons8-send");
    auto slow = Response::text(200, urlSet({"https://site.test/a"}));
    slow.delayMs = 300;
    server.setResponse("/s.xml", slow);
    addProfile(QStringLiteral("Site"), server.url(QStringLiteral("/s.xml")), QStringLiteral("k"));
    model->refreshButtonClicked();
    EXPECT_EQ(model->refreshIconName(), "icons8-stop");
    EXPECT_EQ(model->submitIconName(), "icons8-send");
    // Disabled controls ignore clicks.
    model->presentAddProfileSheet();
    model->presentEditProfileSheet();
    model->confirmProfileDeletion();
    EXPECT_FALSE(model->profiles().showProfileSheet());
    EXPECT_FALSE(model->profiles().showDeleteProfileConfirmation());
    model->refreshButtonClicked(); // stop
    EXPECT_FALSE(model->isRefreshing());
    EXPECT_EQ(model->refreshIconName(), "icons8-refresh");
    model->presentEditProfileSheet();
    EXPECT_TRUE(model->profiles().showProfileSheet());
    EXPECT_EQ(model->profiles().profileDraft().name, "Site");
    model->cancelProfileSheet();
    EXPECT_FALSE(model->profiles().showProfileSheet());
}

TEST_F(IndexNowViewModelTest, TheSitemapAlertShowsTheParsersErrorUntilDismissed)
{
    EXPECT_EQ(model->sitemapErrorAlertMessage(), std::nullopt);
    model->sitemapParser().setErrorMessage(QString());
    EXPECT_EQ(model->sitemapErrorAlertMessage(), "Unknown error");

    server.setResponse("/bad.xml", Response::text(200, "<urlset><url>"));
    addProfile(QStringLiteral("Site"), server.url(QStringLiteral("/bad.xml")), QStringLiteral("k"));
    EXPECT_EQ(model->sitemapErrorAlertMessage(), std::nullopt); // a new profile clears it
    ASSERT_TRUE(refreshed());
    const auto message = model->sitemapErrorAlertMessage();
    ASSERT_TRUE(message.has_value());
    EXPECT_TRUE(message->startsWith("Failed to parse sitemap: ")) << message->toStdString();
    model->dismissSitemapError();
    EXPECT_EQ(model->sitemapErrorAlertMessage(), std::nullopt);
    EXPECT_EQ(model->sitemapParser().errorMessage(), std::nullopt);
}

TEST_F(IndexNowViewModelTest, ShownAgainAfterAnotherWindowRemovedTheProfileDropsItsRows)
{
    server.setResponse("/s.xml", Response::text(200, urlSet({"https://site.test/a"})));
    const QString site
        = addProfile(QStringLiteral("Site"), server.url(QStringLiteral("/s.xml")), QStringLiteral("k"));
    ASSERT_TRUE(refreshed());
    ASSERT_EQ(model->sitemapParser().urls().size(), 1);

    // Shown again with the list unchanged: the rows stay.
    model->loadProfiles();
    EXPECT_EQ(model->sitemapParser().urls().size(), 1);

    // Another window removed "Site" from the shared list meanwhile.
    QList<IndexNowWebsiteProfile> others = model->profiles().profiles();
    others.removeIf([&](const IndexNowWebsiteProfile &p) { return p.id == QUuid(site); });
    defaults.set(QStringLiteral("indexnow.profiles"), encodeIndexNowProfiles(others));
    model->loadProfiles();
    EXPECT_NE(model->profiles().selectedProfileID(), site);
    EXPECT_TRUE(model->sitemapParser().urls().isEmpty());
    EXPECT_EQ(model->statusMessage(), std::nullopt);
}

TEST_F(IndexNowViewModelTest, TheTableFillsAndMarkingRewritesCellsWithoutAReset)
{
    server.setResponse("/s.xml", Response::text(200, urlSet({"https://site.test/a", "https://site.test/b"})));
    addProfile(QStringLiteral("Site"), server.url(QStringLiteral("/s.xml")), QStringLiteral("k"));
    SitemapURLTableModel table(model.get());
    EXPECT_EQ(table.rowCount(), 0);
    EXPECT_EQ(table.columnCount(), 4);
    ASSERT_TRUE(refreshed());
    ASSERT_EQ(table.rowCount(), 2);
    EXPECT_EQ(table.data(table.index(1, SitemapURLTableModel::url), Qt::DisplayRole), "https://site.test/b");

    // A reset would throw away the scroll position of a long list each time a chunk lands.
    int resets = 0;
    int changes = 0;
    QObject::connect(&table, &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(&table, &QAbstractItemModel::dataChanged, [&] { ++changes; });
    model->submitButtonClicked();
    ASSERT_TRUE(waitUntil([&] { return !model->isSubmitting(); }));
    EXPECT_EQ(resets, 0);
    EXPECT_GE(changes, 1);
    EXPECT_EQ(table.data(table.index(0, SitemapURLTableModel::status), Qt::DisplayRole), "Submitted");
    EXPECT_NE(table.data(table.index(0, SitemapURLTableModel::lastSubmitted), Qt::DisplayRole), "N/A");
    EXPECT_FALSE(table.data(table.index(0, SitemapURLTableModel::status), Qt::ToolTipRole).isValid());

    // Another profile empties the table.
    addProfile(QStringLiteral("Other"), server.url(QStringLiteral("/o.xml")), QStringLiteral("k"));
    EXPECT_EQ(table.rowCount(), 0);
    EXPECT_FALSE(table.data(table.index(0, 0), Qt::DisplayRole).isValid());
}

TEST(IndexNowStatusText, CountsTakeSingularOnlyForOne)
{
    struct Case
    {
        qsizetype indexes;
        qsizetype urls;
        std::optional<QString> text;
    };
    const Case cases[] = {
        {1, 0, "Discovered 1 sitemap index and 0 URLs."},
        {3, 1, "Discovered 3 sitemap indexes and 1 URL."},
        {0, 2, "Discovered 2 URLs."},
        {0, 1, "Discovered 1 URL."},
        {0, 0, std::nullopt},
    };
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("defaults.json")));
    IndexNowViewModel model(
        {QStringLiteral("W"), &defaults, dir.filePath(QStringLiteral("c.json"))});
    for (const Case &c : cases) {
        model.sitemapParser().setDiscoveredIndexesCount(c.indexes);
        model.sitemapParser().setDiscoveredURLsCount(c.urls);
        EXPECT_EQ(model.statusMessage(), c.text) << c.indexes << " " << c.urls;
    }
    EXPECT_EQ(IndexNowViewModel::dateText(
                  QDateTime(QDate(2025, 3, 1), QTime(16, 5, 9), Qt::OffsetFromUTC, 7200)),
              "2025-03-01 14:05:09 +0000");
}

TEST(IndexNowControls, WithoutProfilesOnlyAddIsUsable)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("defaults.json")));
    defaults.set(QStringLiteral("indexnow.profiles"), QByteArray("[]"));
    IndexNowViewModel model(
        {QStringLiteral("W"), &defaults, dir.filePath(QStringLiteral("c.json"))});
    model.loadProfiles();
    EXPECT_FALSE(model.isProfileToolbarDisabled());
    EXPECT_TRUE(model.isEditProfileDisabled());
    EXPECT_TRUE(model.isRemoveProfileDisabled());
    EXPECT_TRUE(model.isRefreshDisabled());
    EXPECT_TRUE(model.isSubmitDisabled());
}

} // namespace
