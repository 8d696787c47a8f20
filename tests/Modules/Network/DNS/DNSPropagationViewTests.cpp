#include "Modules/Network/DNS/DNSPropagationView.h"

#include "Components/ViewKit/CenteredLoadingView.h"
#include "Components/ViewKit/CenteredMessageView.h"
#include "Components/WorldMap/RobinsonWorldMapView.h"
#include "Extensions/NotificationNames.h"
#include "Modules/Network/DNS/DNSWireResolver.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "support/LoopbackDNSServer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using testing_support::LoopbackDNSServer;

namespace {

class PropagationViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_windowID = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        for (int i = 0; i < 3; ++i)
            m_servers.push_back(std::make_unique<LoopbackDNSServer>([this, i](const LoopbackDNSServer::Question &q) {
                LoopbackDNSServer::Reply reply {
                    LoopbackDNSServer::response(q, { { q.name, 1, 60, LoopbackDNSServer::a(QStringLiteral("192.0.2.%1").arg(i + 10)) } }) };
                reply.delayMs = m_delayMs;
                if (i == 2 && m_lastIsSilent)
                    reply.silent = true;
                return reply;
            }));
    }

    // A fresh catalogue cache naming the three loopback servers; the last has no position.
    void writeCatalogue()
    {
        QJsonArray list;
        for (int i = 0; i < 3; ++i) {
            QJsonObject o { { "id", QStringLiteral("r%1").arg(i) }, { "name", QStringLiteral("Resolver <b>%1</b>").arg(i) },
                            { "address", "127.0.0.1" }, { "city", "Lund" }, { "country", "SE" },
                            { "port", int(m_servers[size_t(i)]->port()) } };
            if (i < 2) {
                o.insert("latitude", 55.7 + i);
                o.insert("longitude", 13.2 + i);
            }
            list.append(o);
        }
        ASSERT_TRUE(testing_support::writeFile(
            cachePath(), QJsonDocument(QJsonObject { { "version", 1 }, { "resolvers", list } }).toJson()));
    }
    QString cachePath() const { return m_dir.filePath(QStringLiteral("cache.json")); }

    std::unique_ptr<DNSPropagationView> makeView(const QString &hostname = QString())
    {
        auto *vm = new DNSPropagationViewModel(m_windowID, hostname, std::make_shared<DNSWireResolver>(1.0),
                                               &m_store);
        auto view = std::make_unique<DNSPropagationView>(vm);
        view->resize(1200, 700);
        view->show();
        return view;
    }

    static bool settled(DNSPropagationView &view) { return !view.viewModel()->model()->isLoading(); }

    QTemporaryDir m_dir;
    QString m_windowID;
    std::vector<std::unique_ptr<LoopbackDNSServer>> m_servers;
    std::atomic<int> m_delayMs { 0 };
    std::atomic<bool> m_lastIsSilent { false };
    DNSResolverCatalogStore m_store { QUrl(QStringLiteral("http://127.0.0.1:1/none")), cachePath(), 3600, 1 };
};

TEST_F(PropagationViewTest, BlankNameKeepsTheButtonOffButReturnReportsIt)
{
    auto view = makeView(QStringLiteral("  "));
    EXPECT_EQ(view->actionButton()->text(), QStringLiteral("Check"));
    EXPECT_FALSE(view->actionButton()->isEnabled());
    EXPECT_EQ(view->emptyState()->titleLabel()->text(), QStringLiteral("No Result"));
    EXPECT_EQ(view->emptyState()->iconKind(), QStringLiteral("none"));
    QTest::keyClick(view->hostnameField(), Qt::Key_Return);
    EXPECT_EQ(view->emptyState()->titleLabel()->text(), QStringLiteral("Enter a valid domain or hostname."));
    EXPECT_EQ(view->emptyState()->iconKind(), QStringLiteral("system"));
    EXPECT_EQ(view->recordTypeMenu()->count(), 9);
    EXPECT_EQ(view->recordTypeMenu()->itemText(0), QStringLiteral("A"));
    EXPECT_EQ(view->recordTypeMenu()->itemText(8), QStringLiteral("PTR"));
}

TEST_F(PropagationViewTest, CheckShowsRowsAndMarkersAndIsSavedForTheWindow)
{
    writeCatalogue();
    auto view = makeView();
    QTest::keyClicks(view->hostnameField(), QStringLiteral("Example.Test"));
    EXPECT_EQ(view->viewModel()->hostname(), QStringLiteral("Example.Test"));
    QTest::mouseClick(view->actionButton(), Qt::LeftButton);
    ASSERT_TRUE(testing_support::waitUntil([&] { return settled(*view); }));
    ASSERT_TRUE(view->showsResults());
    ASSERT_EQ(view->rows().size(), 3);
    EXPECT_EQ(view->rows()[1]->resultLines(), QStringList { QStringLiteral("192.0.2.11") });
    EXPECT_TRUE(view->rows()[1]->elapsedText().endsWith(QStringLiteral(" ms")));
    // Names from the catalogue are plain text.
    const QList<QLabel *> labels = view->rows()[0]->findChildren<QLabel *>();
    for (QLabel *label : labels)
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
    // Two of the three resolvers have a position.
    ASSERT_EQ(view->map()->markers().size(), 2);
    EXPECT_EQ(view->map()->markers()[0].symbol, QStringLiteral("checkmark"));
    EXPECT_EQ(view->map()->markers()[0].color, dnsPropagationSuccessColor());
    EXPECT_EQ(view->map()->markers()[0].toolTip, QString::fromUtf8("Resolver <b>0</b>, \U0001F1F8\U0001F1EA Lund, SE"));
    // The settled check is written, and a new view of the window shows it again.
    const QString file = view->viewModel()->propagationSnapshotURL();
    ASSERT_TRUE(testing_support::waitUntil([&] { return QFile::exists(file); }));
    view.reset();
    auto again = makeView();
    ASSERT_EQ(again->rows().size(), 3);
    EXPECT_EQ(again->rows()[2]->resultLines(), QStringList { QStringLiteral("192.0.2.12") });
}

TEST_F(PropagationViewTest, CancelAppearsAfterADelayAndStops)
{
    writeCatalogue();
    m_lastIsSilent = true;
    m_delayMs = 50;
    auto view = makeView(QStringLiteral("example.test"));
    QTest::mouseClick(view->actionButton(), Qt::LeftButton);
    EXPECT_FALSE(view->actionButton()->isEnabled());
    EXPECT_FALSE(view->recordTypeMenu()->isEnabled());
    EXPECT_EQ(view->actionButton()->text(), QStringLiteral("Check"));
    ASSERT_TRUE(testing_support::waitUntil([&] { return view->actionButton()->text() == QStringLiteral("Cancel"); }, 2000));
    EXPECT_TRUE(view->actionButton()->isEnabled());
    ASSERT_TRUE(testing_support::waitUntil([&] {
        return view->rows().size() == 3 && view->rows()[0]->result().status.kind == DNSPropagationStatus::success;
    }));
    QTest::mouseClick(view->actionButton(), Qt::LeftButton);
    EXPECT_TRUE(settled(*view));
    EXPECT_EQ(view->actionButton()->text(), QStringLiteral("Check"));
    EXPECT_EQ(view->rows()[2]->resultLines(), QStringList { QStringLiteral("Cancelled") });
    EXPECT_TRUE(view->rows()[2]->elapsedText().isEmpty());
    const auto saved = DNSPropagationSnapshot::decode(testing_support::readFile(view->viewModel()->propagationSnapshotURL()));
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->results[2].status.kind, DNSPropagationStatus::cancelled);
}

TEST_F(PropagationViewTest, AQuickCheckNeverShowsCancel)
{
    writeCatalogue();
    auto view = makeView(QStringLiteral("example.test"));
    bool sawCancel = false;
    QObject::connect(view->viewModel(), &DNSPropagationViewModel::controlsChanged, view.get(),
                     [&] { sawCancel = sawCancel || view->actionButton()->text() == QStringLiteral("Cancel"); });
    QTest::mouseClick(view->actionButton(), Qt::LeftButton);
    ASSERT_TRUE(testing_support::waitUntil([&] { return settled(*view); }));
    testing_support::spinEventLoop(400);
    EXPECT_FALSE(sawCancel);
}

TEST_F(PropagationViewTest, RequestsFromLinksRunInThePropagationHalfOnly)
{
    writeCatalogue();
    auto view = makeView();
    NotificationCenter::defaultCenter().post(
        Notifications::performDNSInspectorRequest,
        QVariant::fromValue(DNSInspectorRequest { QStringLiteral("lookup.test"), DNSInspectorMode::lookup, DNSQueryScope::mx }));
    EXPECT_FALSE(view->viewModel()->model()->isLoading());
    EXPECT_TRUE(view->hostnameField()->text().isEmpty());
    view->viewModel()->setSelectedScope(DNSQueryScope::mx);
    EXPECT_EQ(view->recordTypeMenu()->currentText(), QStringLiteral("MX"));
    NotificationCenter::defaultCenter().post(
        Notifications::performDNSInspectorRequest,
        QVariant::fromValue(DNSInspectorRequest { QStringLiteral("link.test"), DNSInspectorMode::propagation, DNSQueryScope::all }));
    EXPECT_TRUE(view->viewModel()->model()->isLoading());
    EXPECT_EQ(view->hostnameField()->text(), QStringLiteral("link.test"));
    EXPECT_EQ(view->recordTypeMenu()->currentText(), QStringLiteral("A"));
    EXPECT_EQ(UserDefaults::standard().string(QStringLiteral("dnsInspector.") + m_windowID + QStringLiteral(".propagationRecordType")),
              QStringLiteral("A"));
    ASSERT_TRUE(testing_support::waitUntil([&] { return settled(*view); }));
    EXPECT_EQ(view->rows().size(), 3);
}

TEST_F(PropagationViewTest, MarkerAndRowShareTheSelection)
{
    writeCatalogue();
    auto view = makeView(QStringLiteral("example.test"));
    QTest::mouseClick(view->actionButton(), Qt::LeftButton);
    ASSERT_TRUE(testing_support::waitUntil([&] { return settled(*view); }));
    RobinsonWorldMapView *map = view->map();
    QTest::mouseClick(map, Qt::LeftButton, {}, map->markerCenter(map->markers()[1]).toPoint());
    EXPECT_EQ(view->viewModel()->selectedResolverID(), QStringLiteral("r1"));
    EXPECT_TRUE(view->rows()[1]->isSelected());
    EXPECT_FALSE(view->rows()[0]->isSelected());
    QTest::mouseClick(view->rows()[0], Qt::LeftButton);
    EXPECT_EQ(map->selectedID(), QStringLiteral("r0"));
    // A new check clears the selection.
    QTest::mouseClick(view->actionButton(), Qt::LeftButton);
    EXPECT_FALSE(view->viewModel()->selectedResolverID().has_value());
}

TEST_F(PropagationViewTest, RowsWithoutPositionsLeaveTheMapEmpty)
{
    QJsonArray list { QJsonObject { { "id", "x" }, { "name", "X" }, { "address", "127.0.0.1" },
                                    { "port", int(m_servers[0]->port()) } } };
    ASSERT_TRUE(testing_support::writeFile(
        cachePath(), QJsonDocument(QJsonObject { { "version", 1 }, { "resolvers", list } }).toJson()));
    auto view = makeView(QStringLiteral("example.test"));
    QTest::mouseClick(view->actionButton(), Qt::LeftButton);
    ASSERT_TRUE(testing_support::waitUntil([&] { return settled(*view); }));
    ASSERT_EQ(view->rows().size(), 1);
    EXPECT_TRUE(view->mapEmptyState()->isVisible());
    EXPECT_EQ(view->mapEmptyState()->titleLabel()->text(), QStringLiteral("No resolver locations"));
}

} // namespace
