// The Whois tool's window under the offscreen platform: restoring the last lookup, the RDAP
// result sections and their links, and the bulk panel's counter, button and status line.
#include "FakeWhois.h"
#include "Components/ViewKit/TabPicker.h"
#include "Modules/Network/Whois/RDAPResultViews.h"
#include "Modules/Network/Whois/WhoisBulkCheckPanel.h"
#include "Modules/Network/Whois/WhoisView.h"
#include "Modules/Network/Whois/WhoisViewModel.h"
#include "Services/ServiceHosts.h"
#include "Storage/ModelContainer.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>

using testing_support::LoopbackHttpServer;

namespace {

const char *kStoredRDAP = R"json({"ldhName": "Example.COM", "status": ["active", "client hold"],
  "events": [{"eventAction": "registration", "eventDate": "1995-08-14T04:00:00Z"},
             {"eventAction": "expiration", "eventDate": "2030-08-13T04:00:00Z"}],
  "nameservers": [{"ldhName": "A.IANA-SERVERS.NET"}, {"objectClassName": "nameserver"}],
  "notices": [{"title": "Terms of Use", "description": ["Line one", "Line two"]}],
  "entities": [
    {"roles": ["registrar", "sponsor"], "handle": "376",
     "vcardArray": ["vcard", [["fn", {}, "text", "<b>RESERVED</b>-Internet"]]],
     "links": [{"href": "https://registrar.example/", "rel": "about"},
               {"href": "https://rdap.example/self", "rel": "self"},
               {"href": "javascript:alert(1)", "rel": "related"},
               {"href": "None", "rel": "x"}],
     "entities": [{"roles": ["abuse"], "vcardArray": ["vcard", [["tel", {}, "uri", "tel:+1.555"], ["email", {}, "text", "abuse@registrar.example"]]]}]},
    {"roles": ["registrant"], "handle": "X"}]})json";

class WhoisViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto opened = ModelContainer::open(folder.path());
        ASSERT_TRUE(opened);
        store = std::move(*opened);
        UserDefaults::standard().setString(QString::fromLatin1(ServiceHosts::kRDAPBootstrapKey),
                                           registry.baseUrl());
        registry.setResponse("/rdap/dns.json", LoopbackHttpServer::Response::json(200, "{\"services\": []}"));
    }

    std::unique_ptr<WhoisView> show(const QString &windowID = QStringLiteral("win"))
    {
        auto view = std::make_unique<WhoisView>(windowID, store.get(),
                                                RDAPService::AddressPolicy::httpsOrLoopbackHTTP);
        view->resize(1000, 700);
        view->show();
        return view;
    }

    void storeEntry(const QString &query, const QString &response, int secondsAgo)
    {
        WhoisEntry entry;
        entry.query = query;
        entry.response = response;
        entry.created = entry.refreshed = entry.accessed = QDateTime::currentDateTimeUtc().addSecs(-secondsAgo);
        ASSERT_TRUE(store->insert(entry));
    }

    static QStringList texts(QWidget *root)
    {
        QStringList all;
        for (QLabel *label : root->findChildren<QLabel *>())
            all.append(label->text());
        return all;
    }

    QTemporaryDir folder;
    std::unique_ptr<ModelContainer> store;
    LoopbackHttpServer registry;
    FakeWhois whois;
};

TEST_F(WhoisViewTest, AnEmptyStoreShowsNoResultAndAnEmptyField)
{
    auto view = show();
    EXPECT_TRUE(view->queryField()->text().isEmpty());
    EXPECT_FALSE(view->lookupButton()->isEnabled());
    // The field matches the button beside it.
    EXPECT_EQ(view->queryField()->font().pointSizeF(), view->lookupButton()->font().pointSizeF());
    EXPECT_EQ(view->queryField()->height(), view->lookupButton()->height());
    EXPECT_TRUE(texts(view->resultArea()->currentWidget()).contains(QStringLiteral("No Result")));
    view->queryField()->setText(QStringLiteral("   "));
    Q_EMIT view->queryField()->textEdited(QStringLiteral("   "));
    EXPECT_FALSE(view->lookupButton()->isEnabled());
}

TEST_F(WhoisViewTest, TheNewestStoredLookupComesBackAsRDAPSections)
{
    storeEntry(QStringLiteral("older.example"), QStringLiteral("old whois text"), 100);
    storeEntry(QStringLiteral("example.com"), QString::fromUtf8(kStoredRDAP), 10);
    auto view = show();
    EXPECT_EQ(view->queryField()->text(), QStringLiteral("example.com"));
    ASSERT_TRUE(view->rdapForm());
    const QList<QGroupBox *> sections = view->rdapForm()->findChildren<QGroupBox *>();
    QStringList titles;
    for (QGroupBox *box : sections)
        titles.append(box->title());
    // One registrar section: the registrant draws nothing.
    EXPECT_EQ(titles, (QStringList {QStringLiteral("Overview"), QStringLiteral("Registrar"),
                                    QStringLiteral("Notice")}));
    const QStringList shown = texts(view->rdapForm());
    for (const char *text : {"example.com", "active\nclient hold", "1995-08-14T04:00:00Z",
                             "2030-08-13T04:00:00Z", "a.iana-servers.net", "376",
                             "registrar, sponsor", "About", "https://registrar.example/", "Related",
                             "javascript:alert(1)", "tel:+1.555", "abuse@registrar.example",
                             "Terms of Use", "Line one\nLine two"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(text))) << text;
    EXPECT_FALSE(shown.contains(QStringLiteral("Updated")));
    EXPECT_FALSE(shown.contains(QStringLiteral("Self")));
    EXPECT_FALSE(shown.contains(QStringLiteral("X")));
    // Outside text stays plain: the registrar's name is not read as markup.
    for (QLabel *label : view->rdapForm()->findChildren<QLabel *>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("<b>RESERVED</b>-Internet")));
    // Only http, https and mailto addresses are links.
    QStringList links, plain;
    for (RDAPLinkLabel *link : view->rdapForm()->findChildren<RDAPLinkLabel *>())
        (link->isLink() ? links : plain).append(link->text());
    EXPECT_EQ(links, (QStringList {QStringLiteral("https://registrar.example/"),
                                   QStringLiteral("abuse@registrar.example")}));
    EXPECT_EQ(plain, QStringList {QStringLiteral("javascript:alert(1)")});
}

TEST_F(WhoisViewTest, StoredWhoisTextIsShownAsPlainText)
{
    storeEntry(QStringLiteral("a.example"), QStringLiteral("Domain Name: A.EXAMPLE\n<b>x</b>"), 5);
    auto view = show();
    EXPECT_EQ(view->resultArea()->currentWidget()->findChild<QPlainTextEdit *>(), view->whoisText());
    EXPECT_EQ(view->whoisText()->toPlainText(), QStringLiteral("Domain Name: A.EXAMPLE\n<b>x</b>"));
}

TEST(RDAPLinkLabel, OpensOnlyWebAndMailAddresses)
{
    for (const char *address : {"https://a.example/", "HTTP://a.example", "mailto:a@b.example"})
        EXPECT_TRUE(RDAPLinkLabel::isOpenable(QUrl(QString::fromLatin1(address)))) << address;
    for (const char *address : {"javascript:alert(1)", "file:///etc/passwd", "ftp://a.example/",
                                "tel:+1", "data:text/html,x", "relative/path"})
        EXPECT_FALSE(RDAPLinkLabel::isOpenable(QUrl(QString::fromLatin1(address)))) << address;
    EXPECT_FALSE(RDAPResultViews::linkRow({QStringLiteral("https://a.example"), {}, {}, std::nullopt}));
    EXPECT_FALSE(RDAPResultViews::linkRow({QStringLiteral("not a url"), {}, {}, QStringLiteral("about")}));
    EXPECT_EQ(RDAPResultViews::linkRow({QStringLiteral("https://a.example"), {}, {}, QStringLiteral("terms of SERVICE")})->label,
              QStringLiteral("Terms Of Service"));
    EXPECT_FALSE(RDAPResultViews::mailtoURL(QStringLiteral("not an address")));
}

TEST_F(WhoisViewTest, BulkPanelRunsWithCounterAndMessageAndKeepsTheWindowsRows)
{
    auto view = show(QStringLiteral("bulkwin"));
    view->modePicker()->selected(1);
    EXPECT_EQ(view->panels()->currentWidget(), view->bulkPanel());
    EXPECT_EQ(UserDefaults::standard().string(QStringLiteral("whois.bulkwin.panel")), QStringLiteral("Bulk Check"));
    WhoisBulkCheckPanel *panel = view->bulkPanel();
    EXPECT_FALSE(panel->actionButton()->isEnabled());
    EXPECT_FALSE(panel->counterLabel()->isVisible());
    EXPECT_FALSE(panel->statusLabel()->isVisible());

    panel->editor()->setPlainText(QStringLiteral("free-a.com\nb.com, nodot"));
    EXPECT_EQ(UserDefaults::standard().string(QStringLiteral("whois.bulkwin.bulkInput")),
              QStringLiteral("free-a.com\nb.com, nodot"));
    ASSERT_TRUE(panel->actionButton()->isEnabled());
    panel->actionButton()->click();
    EXPECT_EQ(panel->actionButton()->accessibleName(), QStringLiteral("Stop"));
    EXPECT_FALSE(panel->editor()->isEnabled());
    ASSERT_TRUE(testing_support::waitUntil([&] { return !view->viewModel()->bulk()->isChecking(); }, 15000));
    EXPECT_EQ(panel->actionButton()->accessibleName(), QStringLiteral("Check"));
    EXPECT_EQ(panel->counterLabel()->text(), QStringLiteral("3 of 3 checked"));
    EXPECT_EQ(panel->statusLabel()->text(), QStringLiteral("Check completed. 3 domains checked."));
    EXPECT_EQ(panel->table()->item(0, 1)->text(), QStringLiteral("Available"));
    EXPECT_EQ(panel->table()->item(1, 1)->text(), QStringLiteral("Registered"));
    EXPECT_EQ(panel->table()->item(2, 2)->text(), QStringLiteral("Enter a valid domain name."));

    // Leaving the tool and coming back shows the window's rows again.
    view->hide();
    view.reset();
    auto again = show(QStringLiteral("bulkwin"));
    EXPECT_EQ(again->panels()->currentWidget(), again->bulkPanel());
    EXPECT_EQ(again->bulkPanel()->table()->rowCount(), 3);
    EXPECT_EQ(again->bulkPanel()->editor()->toPlainText(), QStringLiteral("free-a.com\nb.com, nodot"));

    // A finished row opens in the Lookup panel and is looked up there.
    again->bulkPanel()->table()->cellClicked(1, 0);
    EXPECT_EQ(again->panels()->currentIndex(), 0);
    EXPECT_EQ(again->queryField()->text(), QStringLiteral("b.com"));
    ASSERT_TRUE(testing_support::waitUntil([&] { return !again->viewModel()->lookup()->isLoading(); }, 15000));
    EXPECT_TRUE(again->whoisText()->toPlainText().contains(QStringLiteral("B.COM")));
}

} // namespace
