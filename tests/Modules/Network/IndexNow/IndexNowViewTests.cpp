// The IndexNow tool's window under the offscreen platform, over a sitemap and an endpoint on
// loopback: the profile sheet and removal, the table filling on refresh, submissions reaching
// the endpoint, refused ones shown as failures, the sitemap alert and the empty state.
#include "Components/ViewKit/ActivitySpinner.h"
#include "Components/ViewKit/CenteredMessageView.h"
#include "Modules/Network/IndexNow/IndexNowProfileSheet.h"
#include "Modules/Network/IndexNow/IndexNowView.h"
#include "Modules/Network/IndexNow/SitemapURLTableModel.h"
#include "Platform/UserDefaults.h"
#include "Services/ServiceHosts.h"
#include "SitemapFixtures.h"
#include "support/LoopbackHttpServer.h"
#include "support/Screenshots.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using testing_support::LoopbackHttpServer;
using testing_support::waitUntil;
using Response = LoopbackHttpServer::Response;

namespace {

class IndexNowWindow : public testing::Test
{
protected:
    testing_support::TemporaryXdgFolders folders;
    LoopbackHttpServer server;
    QWidget top;
    IndexNowView *view = nullptr;

    void SetUp() override
    {
        // The endpoint is the user's setting, pointed at the loopback server.
        UserDefaults::standard().setString(QString::fromLatin1(ServiceHosts::kIndexNowEndpointKey),
                                           server.url(QStringLiteral("/indexnow")));
        server.setResponse("/indexnow", Response::text(200, ""));
    }

    void open(const QByteArray &storedProfiles = {})
    {
        if (!storedProfiles.isEmpty())
            UserDefaults::standard().set(QStringLiteral("indexnow.profiles"), storedProfiles);
        IndexNowViewModel::Parts parts;
        parts.windowID = QStringLiteral("w1");
        parts.limits.startDelayMs = 20;
        parts.limits.batchDelayMs = 50;
        view = new IndexNowView(parts, &top);
        auto *layout = new QVBoxLayout(&top);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        top.resize(1000, 600);
        top.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));
    }

    // Adds a profile through the toolbar button and the sheet.
    void addProfile(const QString &name, const QString &sitemap, const QString &key)
    {
        view->addProfileButton()->click();
        ASSERT_TRUE(waitUntil([this] { return view->profileSheet() != nullptr; }));
        IndexNowProfileSheet *sheet = view->profileSheet();
        EXPECT_EQ(sheet->windowTitle(), QStringLiteral("New Website Profile"));
        QTest::keyClicks(sheet->nameField(), name);
        QTest::keyClicks(sheet->sitemapField(), sitemap);
        QTest::keyClicks(sheet->apiKeyField(), key);
        ASSERT_TRUE(sheet->saveButton()->isEnabled());
        sheet->saveButton()->click();
        ASSERT_TRUE(waitUntil([this] { return view->profileSheet() == nullptr; }));
    }

    void refreshAndWait(int rows)
    {
        view->refreshButton()->click();
        ASSERT_TRUE(waitUntil([&] { return view->table()->model()->rowCount() == rows; }, 10000))
            << view->table()->model()->rowCount();
        ASSERT_TRUE(waitUntil([&] { return !view->viewModel()->isRefreshing(); }));
    }

    QString cell(int row, int column) const
    {
        QAbstractItemModel *model = view->table()->model();
        return model->data(model->index(row, column), Qt::DisplayRole).toString();
    }

    QStringList column(int column) const
    {
        QStringList values;
        for (int row = 0; row < view->table()->model()->rowCount(); ++row)
            values.append(cell(row, column));
        return values;
    }
};

TEST_F(IndexNowWindow, RefreshFillsTheTableAndSubmitReachesTheEndpoint)
{
    server.setResponse("/sitemap.xml",
                       Response::text(200, urlSet({"https://site.test/a", "https://site.test/b",
                                                   "https://site.test/a"},
                                                  "2025-03-01T14:05:09.000Z")));
    open();
    // A fresh install starts with one empty profile; nothing is fetched on opening.
    EXPECT_EQ(view->profilePicker()->count(), 1);
    EXPECT_EQ(view->profilePicker()->currentText(), QStringLiteral("Website Profile"));
    EXPECT_EQ(server.requestCount(), 0);
    addProfile(QStringLiteral("Site"), server.url(QStringLiteral("/sitemap.xml")),
               QStringLiteral("k3y"));
    EXPECT_EQ(view->profilePicker()->count(), 2);
    EXPECT_EQ(view->profilePicker()->currentText(), QStringLiteral("Site"));
    EXPECT_FALSE(view->submitButton()->isEnabled()); // nothing listed yet
    EXPECT_TRUE(view->refreshButton()->isEnabled());
    EXPECT_FALSE(view->statusBar()->isVisible());

    QAbstractItemModel *rows = view->table()->model();
    for (int c = 0; c < SitemapURLTableModel::columnCount_; ++c)
        EXPECT_EQ(rows->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(),
                  (QStringList {"URL", "Status", "Last Modified", "Last Submitted"}).at(c));

    view->refreshButton()->click();
    EXPECT_TRUE(view->statusBar()->isVisible());
    EXPECT_EQ(view->statusLabel()->text(), QStringLiteral("Refreshing sitemap…"));
    EXPECT_TRUE(view->statusSpinner()->isVisible());
    EXPECT_TRUE(view->refreshButton()->isEnabled()); // the stop button
    EXPECT_EQ(view->refreshButton()->accessibleName(), QStringLiteral("Stop Refreshing"));
    EXPECT_FALSE(view->submitButton()->isEnabled());
    EXPECT_FALSE(view->addProfileButton()->isEnabled());
    EXPECT_FALSE(view->profilePicker()->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return rows->rowCount() == 3; }, 10000));
    ASSERT_TRUE(waitUntil([&] { return !view->viewModel()->isRefreshing(); }));
    EXPECT_EQ(view->statusLabel()->text(), QStringLiteral("Discovered 3 URLs."));
    EXPECT_FALSE(view->statusSpinner()->isVisible());
    EXPECT_EQ(column(SitemapURLTableModel::url),
              (QStringList {"https://site.test/a", "https://site.test/b", "https://site.test/a"}));
    EXPECT_EQ(column(SitemapURLTableModel::status),
              (QStringList {"Pending", "Pending", "Pending"}));
    EXPECT_EQ(cell(1, SitemapURLTableModel::lastModified), QStringLiteral("2025-03-01 14:05:09 +0000"));
    EXPECT_EQ(cell(1, SitemapURLTableModel::lastSubmitted), QStringLiteral("N/A"));
    EXPECT_TRUE(view->submitButton()->isEnabled());
    EXPECT_EQ(view->refreshButton()->accessibleName(), QStringLiteral("Refresh Sitemap"));

    server.clearRequests();
    view->submitButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !view->viewModel()->isSubmitting(); }, 10000));
    ASSERT_EQ(server.requestCount(), 1);
    const LoopbackHttpServer::Request request = server.requests().first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/indexnow");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    EXPECT_EQ(body.value("host").toString(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(body.value("key").toString(), QStringLiteral("k3y"));
    EXPECT_EQ(body.value("urlList").toArray().size(), 3);
    EXPECT_EQ(column(SitemapURLTableModel::status),
              (QStringList {"Submitted", "Submitted", "Submitted"}));
    for (const QString &date : column(SitemapURLTableModel::lastSubmitted))
        EXPECT_TRUE(date.endsWith(QStringLiteral(" +0000"))) << date.toStdString();
    testing_support::screenshot(&top, QStringLiteral("indexnow-submitted"));
}

TEST_F(IndexNowWindow, RefusedOrLostSubmissionsShowAsFailures)
{
    struct Case
    {
        const char *name;
        Response answer;
        const char *reason; // part of the Failed cell's tooltip
    };
    const Case cases[] = {
        {"wrong key", Response::text(403, "Forbidden"), "HTTP 403"},
        {"host mismatch", Response::text(422, "Unprocessable"), "HTTP 422"},
        {"too many requests", Response::text(429, ""), "HTTP 429"},
        {"server error", Response::text(500, ""), "HTTP 500"},
        {"connection dropped", Response::dropped(), ""},
    };
    server.setResponse("/sitemap.xml",
                       Response::text(200, urlSet({"https://site.test/a", "https://site.test/b"})));
    open();
    addProfile(QStringLiteral("Site"), server.url(QStringLiteral("/sitemap.xml")),
               QStringLiteral("bad"));
    refreshAndWait(2);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.setResponse("/indexnow", c.answer);
        view->submitButton()->click();
        ASSERT_TRUE(waitUntil([&] { return !view->viewModel()->isSubmitting(); }, 10000));
        EXPECT_EQ(column(SitemapURLTableModel::status), (QStringList {"Failed", "Failed"}));
        EXPECT_EQ(column(SitemapURLTableModel::lastSubmitted), (QStringList {"N/A", "N/A"}));
        QAbstractItemModel *rows = view->table()->model();
        const QString tip
            = rows->data(rows->index(0, SitemapURLTableModel::status), Qt::ToolTipRole).toString();
        EXPECT_TRUE(tip.contains(QLatin1String(c.reason))) << tip.toStdString();
        EXPECT_TRUE(view->refreshButton()->isEnabled());
    }
    testing_support::screenshot(&top, QStringLiteral("indexnow-failed"));
}

TEST_F(IndexNowWindow, TheStopButtonEndsASubmissionAndItsChunkFails)
{
    server.setResponse("/sitemap.xml", Response::text(200, urlSet({"https://site.test/a"})));
    Response slow = Response::text(200, "");
    slow.delayMs = 3000;
    server.setResponse("/indexnow", slow);
    open();
    addProfile(QStringLiteral("Site"), server.url(QStringLiteral("/sitemap.xml")),
               QStringLiteral("k"));
    refreshAndWait(1);
    view->submitButton()->click();
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() >= 2; }));
    EXPECT_EQ(view->statusLabel()->text(), QStringLiteral("Submitting URLs…"));
    EXPECT_TRUE(view->submitButton()->isEnabled());
    EXPECT_EQ(view->submitButton()->accessibleName(), QStringLiteral("Stop Submitting"));
    EXPECT_FALSE(view->refreshButton()->isEnabled());
    EXPECT_FALSE(view->editProfileButton()->isEnabled());
    view->submitButton()->click();
    EXPECT_FALSE(view->viewModel()->isSubmitting());
    EXPECT_EQ(column(SitemapURLTableModel::status), QStringList {"Failed"});
    EXPECT_EQ(view->statusLabel()->text(), QStringLiteral("Discovered 1 URL."));
    EXPECT_TRUE(view->refreshButton()->isEnabled());
}

TEST_F(IndexNowWindow, ASitemapThatCannotBeReadOpensTheAlertUntilOK)
{
    server.setResponse("/missing.xml", Response::text(404, "<html><body><p>Not found</body>"));
    open();
    addProfile(QStringLiteral("Site"), server.url(QStringLiteral("/missing.xml")),
               QStringLiteral("k"));
    view->refreshButton()->click();
    ASSERT_TRUE(waitUntil([&] { return view->sitemapErrorAlert() != nullptr; }, 10000));
    QMessageBox *alert = view->sitemapErrorAlert();
    EXPECT_EQ(alert->text(), QStringLiteral("Unable to Refresh Sitemap"));
    EXPECT_TRUE(alert->informativeText().startsWith(QStringLiteral("Failed to parse sitemap: ")))
        << alert->informativeText().toStdString();
    ASSERT_EQ(alert->buttons().size(), 1);
    EXPECT_EQ(alert->buttons().first()->text(), QStringLiteral("OK"));
    ASSERT_TRUE(waitUntil([&] { return !view->viewModel()->isRefreshing(); }));
    testing_support::screenshot(view->window(), QStringLiteral("indexnow-alert"));
    alert->buttons().first()->click();
    EXPECT_FALSE(view->viewModel()->sitemapParser().errorMessage().has_value());
    ASSERT_TRUE(waitUntil([&] { return view->sitemapErrorAlert() == nullptr; }));
    EXPECT_EQ(view->table()->model()->rowCount(), 0);
    EXPECT_FALSE(view->statusBar()->isVisible());
}

TEST_F(IndexNowWindow, WithoutProfilesOnlyAddIsOfferedOverTheEmptyState)
{
    open("[]");
    EXPECT_EQ(view->pages()->currentWidget(), view->emptyState());
    EXPECT_EQ(view->emptyState()->titleLabel()->text(), QStringLiteral("No Website Profiles"));
    EXPECT_EQ(view->emptyState()->iconKind(), QStringLiteral("none"));
    EXPECT_FALSE(view->profilePicker()->isVisible());
    EXPECT_TRUE(view->addProfileButton()->isEnabled());
    EXPECT_FALSE(view->editProfileButton()->isEnabled());
    EXPECT_FALSE(view->removeProfileButton()->isEnabled());
    EXPECT_FALSE(view->refreshButton()->isEnabled());
    EXPECT_FALSE(view->submitButton()->isEnabled());
    testing_support::screenshot(&top, QStringLiteral("indexnow-empty"));

    addProfile(QStringLiteral("Site"), QStringLiteral("https://site.test/sitemap.xml"),
               QString());
    EXPECT_EQ(view->pages()->currentIndex(), 1);
    EXPECT_TRUE(view->profilePicker()->isVisible());
    EXPECT_TRUE(view->editProfileButton()->isEnabled());
}

TEST_F(IndexNowWindow, TheSheetTrimsSavesEditsAndCancels)
{
    open("[]");
    view->addProfileButton()->click();
    ASSERT_TRUE(waitUntil([this] { return view->profileSheet() != nullptr; }));
    IndexNowProfileSheet *sheet = view->profileSheet();
    EXPECT_EQ(sheet->apiKeyField()->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(sheet->saveButton()->isEnabled());
    QTest::keyClicks(sheet->nameField(), QStringLiteral("   "));
    QTest::keyClicks(sheet->sitemapField(), QStringLiteral("https://site.test/s.xml"));
    EXPECT_FALSE(sheet->saveButton()->isEnabled()); // a blank name
    QTest::keyClicks(sheet->nameField(), QStringLiteral("Site "));
    QTest::keyClicks(sheet->apiKeyField(), QStringLiteral(" key "));
    EXPECT_TRUE(sheet->saveButton()->isEnabled()); // the key is not checked
    testing_support::screenshot(sheet, QStringLiteral("indexnow-sheet"));
    QTest::keyClick(sheet->sitemapField(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([this] { return view->profileSheet() == nullptr; }));
    const QList<IndexNowWebsiteProfile> saved = view->viewModel()->profiles().profiles();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved.first().name, QStringLiteral("Site"));
    EXPECT_EQ(saved.first().sitemapURL, QStringLiteral("https://site.test/s.xml"));
    EXPECT_EQ(saved.first().apiKey, QStringLiteral(" key "));

    // Edit opens on the selected profile; Escape closes it and changes nothing.
    view->editProfileButton()->click();
    ASSERT_TRUE(waitUntil([this] { return view->profileSheet() != nullptr; }));
    sheet = view->profileSheet();
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Edit Website Profile"));
    EXPECT_EQ(sheet->nameField()->text(), QStringLiteral("Site"));
    QTest::keyClicks(sheet->nameField(), QStringLiteral(" Two"));
    QTest::keyClick(sheet, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([this] { return view->profileSheet() == nullptr; }));
    EXPECT_EQ(view->viewModel()->profiles().profiles(), saved);

    view->editProfileButton()->click();
    ASSERT_TRUE(waitUntil([this] { return view->profileSheet() != nullptr; }));
    sheet = view->profileSheet();
    sheet->nameField()->selectAll();
    QTest::keyClicks(sheet->nameField(), QStringLiteral("Renamed"));
    sheet->saveButton()->click();
    ASSERT_TRUE(waitUntil([this] { return view->profileSheet() == nullptr; }));
    EXPECT_EQ(view->viewModel()->profiles().profiles().first().id, saved.first().id);
    EXPECT_EQ(view->profilePicker()->currentText(), QStringLiteral("Renamed"));
}

TEST_F(IndexNowWindow, SwitchingAndRemovingProfilesEmptiesTheTable)
{
    server.setResponse("/a.xml", Response::text(200, urlSet({"https://a.test/1"})));
    open("[]");
    addProfile(QStringLiteral("Alpha"), server.url(QStringLiteral("/a.xml")), QStringLiteral("ka"));
    addProfile(QStringLiteral("Beta"), server.url(QStringLiteral("/b.xml")), QStringLiteral("kb"));
    Q_EMIT view->profilePicker()->activated(0);
    EXPECT_EQ(view->profilePicker()->currentText(), QStringLiteral("Alpha"));
    refreshAndWait(1);
    EXPECT_TRUE(view->statusBar()->isVisible());

    // Another profile: the table and the status line are emptied, nothing is fetched.
    server.clearRequests();
    QTest::keyClick(view->profilePicker(), Qt::Key_Down);
    EXPECT_EQ(view->profilePicker()->currentText(), QStringLiteral("Beta"));
    EXPECT_EQ(view->table()->model()->rowCount(), 0);
    EXPECT_FALSE(view->statusBar()->isVisible());
    EXPECT_EQ(server.requestCount(), 0);

    view->removeProfileButton()->click();
    ASSERT_TRUE(waitUntil([this] { return view->deleteConfirmation() != nullptr; }));
    QMessageBox *confirm = view->deleteConfirmation();
    EXPECT_EQ(confirm->text(), QStringLiteral("Delete Website Profile?"));
    EXPECT_EQ(confirm->informativeText(), QStringLiteral("This will remove \"Beta\"."));
    testing_support::screenshot(confirm, QStringLiteral("indexnow-remove"));
    QPushButton *cancel = nullptr;
    QPushButton *remove = nullptr;
    for (QAbstractButton *button : confirm->buttons()) {
        if (button->text() == QLatin1String("Cancel"))
            cancel = qobject_cast<QPushButton *>(button);
        if (button->text() == QLatin1String("Delete Profile"))
            remove = qobject_cast<QPushButton *>(button);
    }
    ASSERT_TRUE(cancel && remove);
    EXPECT_EQ(confirm->buttonRole(remove), QMessageBox::DestructiveRole);
    cancel->click();
    ASSERT_TRUE(waitUntil([this] { return view->deleteConfirmation() == nullptr; }));
    EXPECT_EQ(view->profilePicker()->count(), 2);

    view->removeProfileButton()->click();
    ASSERT_TRUE(waitUntil([this] { return view->deleteConfirmation() != nullptr; }));
    for (QAbstractButton *button : view->deleteConfirmation()->buttons()) {
        if (button->text() == QLatin1String("Delete Profile")) {
            button->click();
            break;
        }
    }
    ASSERT_TRUE(waitUntil([this] { return view->deleteConfirmation() == nullptr; }));
    EXPECT_EQ(view->profilePicker()->count(), 1);
    EXPECT_EQ(view->profilePicker()->currentText(), QStringLiteral("Alpha"));
    refreshAndWait(1);
    EXPECT_EQ(cell(0, SitemapURLTableModel::url), QStringLiteral("https://a.test/1"));
}

} // namespace
