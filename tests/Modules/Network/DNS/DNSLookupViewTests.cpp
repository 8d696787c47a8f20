#include "Modules/Network/DNS/DNSView.h"
#include "Modules/Network/DNS/DNSLookupView.h"
#include "Modules/Network/DNS/DNSServiceResolver.h"

#include "Components/ViewKit/CenteredMessageView.h"
#include "Components/ViewKit/TabPicker.h"
#include "Extensions/NotificationNames.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "support/LoopbackDNSServer.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QQueue>
#include <QTest>
#include <QToolButton>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

using testing_support::LoopbackDNSServer;
using testing_support::waitUntil;
using T = DNSRecordType;

QString newWindowID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

class DNSLookupViewTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.isListening());
        server.addRecord({"example.test", 1, 300, LoopbackDNSServer::a("192.0.2.1")});
        server.addRecord({"example.test", 28, 60, LoopbackDNSServer::aaaa("2001:db8::1")});
        server.addRecord({"example.test", 15, 0, LoopbackDNSServer::mx(10, LoopbackDNSServer::wireName("mail.example.test"))});
        server.addRecord({"example.test", 16, 4294967295u, LoopbackDNSServer::txt({"<b>bold</b>"})});
    }

    std::shared_ptr<DNSResolving> resolver(double timeout = 5)
    {
        return std::make_shared<DNSServiceResolver>(
            timeout, QList<DNSServiceResolver::Server> {{QStringLiteral("127.0.0.1"), server.port()}});
    }

    QString windowID = newWindowID();
    DNSHostnameBinding hostname {windowID};
    LoopbackDNSServer server;
};

TEST_F(DNSLookupViewTest, AFreshWindow)
{
    DNSLookupView view(windowID, &hostname, resolver());
    view.show();
    EXPECT_TRUE(view.nameField()->text().isEmpty());
    EXPECT_TRUE(waitUntil([&] { return view.nameField()->hasFocus() || !QApplication::focusWindow(); }, 500));
    EXPECT_EQ(view.scopeMenu()->currentText(), "All");
    QStringList items;
    for (int i = 0; i < view.scopeMenu()->count(); ++i)
        items.append(view.scopeMenu()->itemText(i));
    EXPECT_EQ(items, (QStringList {"All", "A", "AAAA", "CNAME", "MX", "TXT", "NS", "SOA", "CAA", "PTR"}));
    EXPECT_EQ(view.lookupButton()->text(), "Lookup");
    EXPECT_FALSE(view.lookupButton()->isEnabled());
    // The name field matches the controls beside it.
    EXPECT_EQ(view.nameField()->font().pointSizeF(), view.scopeMenu()->font().pointSizeF());
    EXPECT_EQ(view.nameField()->font().pointSizeF(), view.lookupButton()->font().pointSizeF());
    EXPECT_EQ(view.nameField()->height(), view.lookupButton()->height());
    EXPECT_EQ(view.resultState(), "message");
    EXPECT_EQ(view.messageView()->titleLabel()->text(), "No Result");
    EXPECT_EQ(view.messageView()->iconKind(), "none");
    EXPECT_FALSE(view.copyAllButton()->isEnabled());
}

TEST_F(DNSLookupViewTest, LooksUpEveryTypeShowsGroupsAndSavesTheResult)
{
    {
        DNSLookupView view(windowID, &hostname, resolver());
        view.show();
        QTest::keyClicks(view.nameField(), "Example.TEST.");
        EXPECT_EQ(hostname.value(), "Example.TEST.");
        EXPECT_TRUE(view.lookupButton()->isEnabled());
        QTest::keyClick(view.nameField(), Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return view.resultState() == "records"; }));
        EXPECT_EQ(view.groupTitles(), (QStringList {"A", "AAAA", "MX", "TXT"}));
        EXPECT_TRUE(view.copyAllButton()->isEnabled());
        view.copyAllButton()->click();
        EXPECT_EQ(QApplication::clipboard()->text(),
                  "A\texample.test\t192.0.2.1\t300\nAAAA\texample.test\t2001:db8::1\t60\n"
                  "MX\texample.test\t10 mail.example.test\t0\n"
                  "TXT\texample.test\t\"<b>bold</b>\"\t4294967295");
        // Outside text stays plain text.
        bool sawPlainValue = false;
        for (QLabel *label : view.findChildren<QLabel *>()) {
            if (label->text() == "\"<b>bold</b>\"") {
                sawPlainValue = true;
                EXPECT_EQ(label->textFormat(), Qt::PlainText);
            }
            if (label->text() == "TTL 4294967295s" || label->text() == "TTL 0s") {
                EXPECT_EQ(label->textFormat(), Qt::PlainText);
            }
        }
        EXPECT_TRUE(sawPlainValue);
        const auto saved = QJsonDocument::fromJson(testing_support::readFile(view.lookupSnapshotURL()));
        const auto snapshot = DNSLookupSnapshot::fromJson(saved.object());
        ASSERT_TRUE(snapshot);
        EXPECT_EQ(snapshot->records.size(), 4);
        EXPECT_EQ(snapshot->errorMessage, std::nullopt);
        EXPECT_TRUE(snapshot->elapsedMilliseconds);
    }
    // A new view of the same window comes back with the name and the result.
    DNSLookupView again(windowID, &hostname, resolver());
    again.show();
    EXPECT_EQ(again.nameField()->text(), "Example.TEST.");
    EXPECT_EQ(again.resultState(), "records");
    EXPECT_EQ(again.model()->records().size(), 4);
}

TEST_F(DNSLookupViewTest, SpacesOnlyAndMissingNames)
{
    server.setBehaviour("gone.test", {3});
    DNSLookupView view(windowID, &hostname, resolver());
    view.show();
    QTest::keyClicks(view.nameField(), "   ");
    EXPECT_FALSE(view.lookupButton()->isEnabled());
    QTest::keyClick(view.nameField(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return view.resultState() == "message" && view.model()->errorMessage(); }));
    EXPECT_EQ(view.messageView()->titleLabel()->text(), "Enter a valid domain or hostname.");
    EXPECT_EQ(view.messageView()->iconKind(), "system");

    view.nameField()->setText(QStringLiteral("gone.test"));
    QTest::keyClick(view.nameField(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] {
        return view.model()->errorMessage() == QStringLiteral("The domain or hostname does not exist.");
    }));
    EXPECT_EQ(view.messageView()->titleLabel()->text(), "The domain or hostname does not exist.");
    EXPECT_EQ(view.messageView()->titleLabel()->textFormat(), Qt::PlainText);
}

TEST_F(DNSLookupViewTest, CancelComesAfterAThirdOfASecond)
{
    LoopbackDNSServer::Behaviour slow;
    slow.delayMs = 3000;
    server.setBehaviour("slow.test", slow);
    DNSLookupView view(windowID, &hostname, resolver());
    view.show();
    view.nameField()->setText(QStringLiteral("slow.test"));
    view.scopeMenu()->setCurrentIndex(1);
    view.lookupButton()->setEnabled(true);
    view.performLookup();
    EXPECT_EQ(view.resultState(), "loading");
    EXPECT_FALSE(view.scopeMenu()->isEnabled());
    EXPECT_EQ(view.lookupButton()->text(), "Lookup");
    EXPECT_FALSE(view.lookupButton()->isEnabled());
    view.performLookup(); // Return while loading: nothing
    ASSERT_TRUE(waitUntil([&] { return view.showsCancelAction(); }, 2000));
    EXPECT_EQ(view.lookupButton()->text(), "Cancel");
    EXPECT_TRUE(view.lookupButton()->isEnabled());
    view.lookupButton()->click();
    EXPECT_FALSE(view.model()->isLoading());
    EXPECT_EQ(view.resultState(), "message");
    EXPECT_EQ(view.messageView()->titleLabel()->text(), "No Result");
    EXPECT_EQ(view.lookupButton()->text(), "Lookup");
}

TEST_F(DNSLookupViewTest, ChoosingATypeOnlyStoresIt)
{
    {
        DNSLookupView view(windowID, &hostname, resolver());
        view.show();
        view.nameField()->setText(QStringLiteral("example.test"));
        view.scopeMenu()->setCurrentIndex(4);
        Q_EMIT view.scopeMenu()->activated(4);
        EXPECT_FALSE(view.model()->isLoading());
        EXPECT_EQ(UserDefaults::standard().string("dnsInspector." + windowID + ".recordType"), "MX");
    }
    DNSLookupView again(windowID, &hostname, resolver());
    EXPECT_EQ(again.selectedScope(), DNSQueryScope::mx);
}

TEST_F(DNSLookupViewTest, AnUnreadableResultFileLeavesTheEmptyStateAndIsReplaced)
{
    DNSLookupView view(windowID, &hostname, resolver());
    ASSERT_TRUE(testing_support::writeFile(view.lookupSnapshotURL(), "{not json"));
    view.show();
    EXPECT_EQ(view.resultState(), "message");
    EXPECT_EQ(view.messageView()->titleLabel()->text(), "No Result");
    view.nameField()->setText(QStringLiteral("example.test"));
    view.performLookup();
    ASSERT_TRUE(waitUntil([&] { return !view.model()->isLoading(); }));
    EXPECT_TRUE(DNSLookupSnapshot::fromJson(
        QJsonDocument::fromJson(testing_support::readFile(view.lookupSnapshotURL())).object()));
}

TEST_F(DNSLookupViewTest, RequestsFromLinksRunWhileOnScreen)
{
    DNSLookupView view(windowID, &hostname, resolver());
    view.show();
    NotificationCenter::defaultCenter().post(
        Notifications::performDNSInspectorRequest,
        QVariant::fromValue(DNSInspectorRequest {"other.test", DNSInspectorMode::propagation, DNSQueryScope::a}));
    EXPECT_FALSE(view.model()->isLoading());
    EXPECT_TRUE(view.nameField()->text().isEmpty());
    NotificationCenter::defaultCenter().post(
        Notifications::performDNSInspectorRequest,
        QVariant::fromValue(DNSInspectorRequest {"example.test", DNSInspectorMode::lookup, DNSQueryScope::mx}));
    EXPECT_TRUE(view.model()->isLoading());
    EXPECT_EQ(view.nameField()->text(), "example.test");
    EXPECT_EQ(hostname.value(), "example.test");
    EXPECT_EQ(view.selectedScope(), DNSQueryScope::mx);
    ASSERT_TRUE(waitUntil([&] { return view.resultState() == "records"; }));
    EXPECT_EQ(view.groupTitles(), QStringList {"MX"});
    NotificationCenter::defaultCenter().post(Notifications::performDNSInspectorRequest,
                                             QVariant(QStringLiteral("example.test")));
    EXPECT_FALSE(view.model()->isLoading());
}

TEST(DNSLookupViewGroups, FollowTheDisplayOrderWhileCopyAllKeepsTheModelOrder)
{
    const QList<DNSRecord> records {{"a.test", T::mx, "10 m.test", 1},
                                    {"a.test", T::cname, "b.test", 2},
                                    {"a.test", T::mx, "20 n.test", 3}};
    const auto groups = DNSLookupView::recordGroups(records);
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0].first, T::cname);
    EXPECT_EQ(groups[1].first, T::mx);
    EXPECT_EQ(groups[1].second.size(), 2);
    EXPECT_EQ(DNSLookupView::copyAllText(records),
              "MX\ta.test\t10 m.test\t1\nCNAME\ta.test\tb.test\t2\nMX\ta.test\t20 n.test\t3");
}

TEST(DNSInspectorView, FreshWindowsAndStoredModes)
{
    const QString id = newWindowID();
    {
        DNSInspectorView view(id);
        view.show();
        EXPECT_EQ(view.mode(), DNSInspectorMode::lookup);
        EXPECT_EQ(view.modePicker()->selectedIndex(), 0);
        EXPECT_EQ(view.modePicker()->titles(), (QStringList {"Lookup", "Propagation"}));
        EXPECT_NE(qobject_cast<DNSLookupView *>(view.currentHalf()), nullptr);
        EXPECT_TRUE(view.hostname()->value().isEmpty());
    }
    const QString key = "dnsInspector." + id + ".mode";
    UserDefaults::standard().setString(key, QStringLiteral("sideways"));
    DNSInspectorView view(id);
    view.show();
    EXPECT_EQ(view.mode(), DNSInspectorMode::lookup);
    EXPECT_EQ(view.modePicker()->selectedIndex(), 0);
    EXPECT_EQ(UserDefaults::standard().string(key), "sideways");
    Q_EMIT view.modePicker()->selected(1);
    EXPECT_EQ(UserDefaults::standard().string(key), "propagation");
    EXPECT_EQ(qobject_cast<DNSLookupView *>(view.currentHalf()), nullptr);
    Q_EMIT view.modePicker()->selected(0);
    EXPECT_NE(qobject_cast<DNSLookupView *>(view.currentHalf()), nullptr);
}

TEST(DNSInspectorView, RoutesRequestsToTheHalfThatRunsThem)
{
    LoopbackDNSServer server;
    server.addRecord({"example.test", 1, 300, LoopbackDNSServer::a("192.0.2.1")});
    DNSLookupView::setDefaultResolverFactory([&server] {
        return std::make_shared<DNSServiceResolver>(
            5, QList<DNSServiceResolver::Server> {{QStringLiteral("127.0.0.1"), server.port()}});
    });
    const QString id = newWindowID();
    // The propagation half that takes the request asks no outside host.
    UserDefaults::standard().setString(QStringLiteral("dnsInspector.resolverCatalogBaseURL"),
                                       QStringLiteral("http://127.0.0.1:9"));
    DNSInspectorView view(id);
    view.show();

    // Whatever the propagation half is, the request switches to it with the name filled in.
    NotificationCenter::defaultCenter().post(
        Notifications::dnsInspectorRequest,
        QVariant::fromValue(DNSInspectorRequest {"Example.test", DNSInspectorMode::propagation, DNSQueryScope::a}));
    EXPECT_EQ(view.mode(), DNSInspectorMode::propagation);
    EXPECT_EQ(view.modePicker()->selectedIndex(), 1);
    EXPECT_EQ(view.hostname()->value(), "Example.test");

    // Posted when idle after the next turn, so the lookup half brought on screen hears it.
    QList<DNSInspectorRequest> performed;
    QObject context;
    NotificationCenter::defaultCenter().addObserver(
        Notifications::performDNSInspectorRequest, &context,
        [&](const NotificationCenter::Notification &n) {
            const auto request = n.object.value<DNSInspectorRequest>();
            if (request.mode == DNSInspectorMode::lookup)
                performed.append(request);
        });
    NotificationCenter::defaultCenter().post(
        Notifications::dnsInspectorRequest,
        QVariant::fromValue(DNSInspectorRequest {"first.test", DNSInspectorMode::lookup, DNSQueryScope::a}));
    NotificationCenter::defaultCenter().post(
        Notifications::dnsInspectorRequest,
        QVariant::fromValue(DNSInspectorRequest {"second.test", DNSInspectorMode::lookup, DNSQueryScope::txt}));
    auto *lookup = qobject_cast<DNSLookupView *>(view.currentHalf());
    ASSERT_NE(lookup, nullptr);
    EXPECT_TRUE(performed.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return performed.size() == 2; }));
    EXPECT_EQ(performed[0].hostname, "first.test");
    EXPECT_EQ(performed[1].hostname, "second.test");
    EXPECT_EQ(view.hostname()->value(), "second.test");
    EXPECT_EQ(lookup->nameField()->text(), "second.test");
    EXPECT_EQ(lookup->selectedScope(), DNSQueryScope::txt);

    // An object of another type changes nothing.
    NotificationCenter::defaultCenter().post(Notifications::dnsInspectorRequest,
                                             QVariant(QStringLiteral("x.test")));
    EXPECT_EQ(view.hostname()->value(), "second.test");
    lookup->model()->cancel();
    DNSLookupView::setDefaultResolverFactory(nullptr);
}

} // namespace

namespace {

TEST(DNSInspectorView, SwitchingHalvesKeepsTheNameAndBringsTheResultBack)
{
    LoopbackDNSServer server;
    server.addRecord({"example.test", 1, 300, LoopbackDNSServer::a("192.0.2.1")});
    DNSLookupView::setDefaultResolverFactory([&server] {
        return std::make_shared<DNSServiceResolver>(
            5, QList<DNSServiceResolver::Server> {{QStringLiteral("127.0.0.1"), server.port()}});
    });
    DNSInspectorView view(newWindowID());
    view.show();
    auto *lookup = qobject_cast<DNSLookupView *>(view.currentHalf());
    ASSERT_NE(lookup, nullptr);
    QTest::keyClicks(lookup->nameField(), "example.test");
    lookup->performLookup();
    ASSERT_TRUE(waitUntil([&] { return lookup->resultState() == "records"; }));

    view.setMode(DNSInspectorMode::propagation);
    EXPECT_EQ(view.hostname()->value(), "example.test");
    view.setMode(DNSInspectorMode::lookup);
    lookup = qobject_cast<DNSLookupView *>(view.currentHalf());
    ASSERT_NE(lookup, nullptr);
    EXPECT_EQ(lookup->nameField()->text(), "example.test");
    EXPECT_EQ(lookup->resultState(), "records");
    EXPECT_EQ(lookup->model()->records().size(), 1);
    DNSLookupView::setDefaultResolverFactory(nullptr);
}

} // namespace
