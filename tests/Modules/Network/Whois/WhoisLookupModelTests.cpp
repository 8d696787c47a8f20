// Single lookups: RDAP through the bootstrap registry, the whois fallback, and the stored rows,
// against loopback servers, the whois stand-in and a real store file.
#include "FakeWhois.h"
#include "Modules/Network/Whois/WhoisLookupModel.h"
#include "Modules/Network/Whois/WhoisViewModel.h"
#include "Services/ServiceHosts.h"
#include "Storage/ModelContainer.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

using testing_support::LoopbackHttpServer;

namespace {

const QByteArray kDomainDocument = R"({"objectClassName": "domain", "ldhName": "EXAMPLE.TEST",
    "events": [{"eventAction": "registration", "eventDate": "1995-08-14T04:00:00Z"}],
    "status": ["client transfer prohibited"], "unmodelled": {"x": 1}})";

class LookupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UserDefaults::standard().setString(QString::fromLatin1(ServiceHosts::kRDAPBootstrapKey),
                                           registry.baseUrl());
        registry.setResponse("/rdap/dns.json",
                             LoopbackHttpServer::Response::json(
                                 200, "{\"services\": [[[\"test\"], [\"" + rdap.url(QStringLiteral("/rdap/")).toUtf8()
                                          + "\"]]]}"));
        rdap.setHandler([](const LoopbackHttpServer::Request &request) {
            if (request.path == "/rdap/domain/example.test" || request.path == "/rdap/domain/EXAMPLE.test")
                return LoopbackHttpServer::Response::json(200, kDomainDocument);
            if (request.path == "/rdap/domain/slow.test") {
                auto response = LoopbackHttpServer::Response::json(200, kDomainDocument);
                response.delayMs = 2500;
                return response;
            }
            if (request.path == "/rdap/domain/huge.test") {
                QByteArray notices;
                for (int i = 0; i < 100000; ++i)
                    notices += (i ? "," : "") + QByteArray(R"({"title": "t", "description": [")") + QByteArray(120, 'n') + "\"]}";
                return LoopbackHttpServer::Response::json(
                    200, R"({"ldhName": "HUGE.TEST", "events": [], "notices": [)" + notices + "]}");
            }
            if (request.path == "/rdap/domain/jcard.test")
                return LoopbackHttpServer::Response::json(200, R"({"events": [], "entities": [{"roles": ["registrar"],
                    "vcardArray": ["vcard", [["adr", {}, "text", ["", "", "Street", "Town", "", "1", "US"]], ["fn", {}, "text", "Reg"]]]}]})");
            return LoopbackHttpServer::Response::json(404, R"({"errorCode": 404, "title": "Not Found"})");
        });
        openStore();
    }

    void openStore()
    {
        model.reset();
        store.reset();
        auto opened = ModelContainer::open(folder.path());
        ASSERT_TRUE(opened);
        store = std::move(*opened);
        model = std::make_unique<WhoisLookupModel>(store.get(),
                                                   RDAPService::AddressPolicy::httpsOrLoopbackHTTP);
    }

    void lookup(const QString &query)
    {
        model->setSearch(query);
        model->performLookup();
        ASSERT_TRUE(testing_support::waitUntil([this] { return !model->isLoading(); }, 15000));
    }

    std::vector<WhoisEntry> entries() { return store->fetchWhoisEntries().value(); }

    LoopbackHttpServer registry;
    LoopbackHttpServer rdap;
    FakeWhois whois;
    QTemporaryDir folder;
    std::unique_ptr<ModelContainer> store;
    std::unique_ptr<WhoisLookupModel> model;
};

TEST_F(LookupTest, RDAPAnswerIsShownAndStoredAsTheModelsJSON)
{
    lookup(QStringLiteral("example.test"));
    ASSERT_TRUE(model->rdapResponse());
    EXPECT_FALSE(model->whoisResponse());
    EXPECT_EQ(model->rdapResponse()->createdAt(), QStringLiteral("1995-08-14T04:00:00Z"));
    const auto rows = entries();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].query, QStringLiteral("example.test"));
    EXPECT_FALSE(rows[0].response.contains(QStringLiteral("unmodelled")));
    EXPECT_EQ(RDAPResponse::fromJSON(rows[0].response.toUtf8()), model->rdapResponse());
    EXPECT_FALSE(rows[0].isBookmarked);
    EXPECT_TRUE(whois.log().isEmpty());
}

TEST_F(LookupTest, AHugeRDAPAnswerIsShownAndStoredInPart)
{
    // About 15 MB from the server; what is shown and stored is bounded.
    lookup(QStringLiteral("huge.test"));
    ASSERT_TRUE(model->rdapResponse());
    EXPECT_EQ(model->rdapResponse()->ldhName, QStringLiteral("HUGE.TEST"));
    ASSERT_TRUE(model->rdapResponse()->notices);
    EXPECT_LT(model->rdapResponse()->notices->size(), 100000);
    const auto rows = entries();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_LT(rows[0].response.size(), 4 * RDAPResponse::kKeptCharacters);
    EXPECT_EQ(RDAPResponse::fromJSON(rows[0].response.toUtf8()), model->rdapResponse());
}

TEST_F(LookupTest, NoServerForTheLabelRunsWhoisWithTheQueryAfterDoubleDash)
{
    lookup(QStringLiteral("-h.example"));
    ASSERT_TRUE(model->whoisResponse());
    EXPECT_TRUE(model->whoisResponse()->contains(QStringLiteral("Domain Name: -H.EXAMPLE")));
    EXPECT_EQ(whois.log(), QStringList {QStringLiteral("-h.example C.UTF-8")});
    const auto rows = entries();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].response, *model->whoisResponse());
}

TEST_F(LookupTest, SilentWhoisShowsAndStoresEmptyText)
{
    lookup(QStringLiteral("silent.example"));
    EXPECT_EQ(model->whoisResponse(), QString());
    EXPECT_EQ(entries().at(0).response, QString());
}

TEST_F(LookupTest, UndecodableRDAPAnswerShowsNothingAndStoresNothing)
{
    lookup(QStringLiteral("example.test"));
    lookup(QStringLiteral("gone.test"));
    EXPECT_FALSE(model->rdapResponse());
    EXPECT_FALSE(model->whoisResponse());
    EXPECT_EQ(entries().size(), 1u);
    EXPECT_TRUE(whois.log().isEmpty()); // no fallback for a server's error document
}

TEST_F(LookupTest, StructuredJCardValuesDoNotFailTheResponse)
{
    lookup(QStringLiteral("jcard.test"));
    ASSERT_TRUE(model->rdapResponse());
    EXPECT_EQ(model->rdapResponse()->entities->at(0).registrarName(), QStringLiteral("Reg"));
}

TEST_F(LookupTest, OneRowPerQueryTextRefreshedByLaterLookups)
{
    lookup(QStringLiteral("example.test"));
    const WhoisEntry first = entries().at(0);
    testing_support::spinEventLoop(20);
    lookup(QStringLiteral("example.test"));
    const auto rows = entries();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].id, first.id);
    EXPECT_EQ(rows[0].created, first.created);
    EXPECT_GT(rows[0].refreshed, first.refreshed);
    EXPECT_EQ(rows[0].accessed, rows[0].refreshed);
    // Case and spaces make other texts; the whois fallback stores its text the same way.
    lookup(QStringLiteral("EXAMPLE.test"));
    lookup(QStringLiteral("example.test "));
    EXPECT_EQ(entries().size(), 3u);
    EXPECT_EQ(entries().at(0).query, QStringLiteral("example.test "));
    EXPECT_TRUE(whois.log().contains(QStringLiteral("example.test  C.UTF-8")));
}

TEST_F(LookupTest, BlankQueriesDoNotStartAndLoadingRefusesASecondStart)
{
    model->setSearch(QStringLiteral("   "));
    EXPECT_FALSE(model->canLookup());
    model->performLookup();
    EXPECT_FALSE(model->isLoading());
    model->setSearch(QStringLiteral("slow.test"));
    model->performLookup();
    EXPECT_TRUE(model->isLoading());
    EXPECT_FALSE(model->canLookup());
    ASSERT_TRUE(testing_support::waitUntil([this] { return !model->isLoading(); }, 15000));
}

TEST_F(LookupTest, ASupersededAnswerIsStoredUnderItsOwnQueryButNeverShown)
{
    QStringList finished;
    QObject::connect(model.get(), &WhoisLookupModel::lookupFinished,
                     [&](const QString &q) { finished.append(q); });
    model->setSearch(QStringLiteral("slow.test"));
    model->fetchWhois();
    model->setSearch(QStringLiteral("fast.example")); // the link path: no loading test
    model->fetchWhois();
    ASSERT_TRUE(testing_support::waitUntil([&] { return finished.size() == 2; }, 15000));
    EXPECT_TRUE(finished.contains(QStringLiteral("slow.test")));
    // Whichever answer came last, the newer query's whois answer stays on screen.
    ASSERT_TRUE(model->whoisResponse());
    EXPECT_TRUE(model->whoisResponse()->contains(QStringLiteral("FAST.EXAMPLE")));
    EXPECT_FALSE(model->rdapResponse());
    EXPECT_FALSE(model->isLoading());
    // Each answer is stored under the query it answers.
    const auto slow = store->fetchWhoisEntries(QStringLiteral("slow.test")).value();
    const auto fast = store->fetchWhoisEntries(QStringLiteral("fast.example")).value();
    ASSERT_EQ(slow.size(), 1u);
    ASSERT_EQ(fast.size(), 1u);
    EXPECT_TRUE(RDAPResponse::fromJSON(slow[0].response.toUtf8()));
    EXPECT_TRUE(fast[0].response.contains(QStringLiteral("FAST.EXAMPLE")));
}

TEST_F(LookupTest, AWhoisRunPastItsTimeLimitShowsWhyAndStop)
{
    model->setWhoisTimeLimit(std::chrono::milliseconds(300));
    lookup(QStringLiteral("slow.example"));
    ASSERT_TRUE(model->whoisResponse());
    EXPECT_TRUE(model->whoisResponse()->startsWith(QStringLiteral("Error running WHOIS command: ")));
    EXPECT_TRUE(model->whoisResponse()->contains(QStringLiteral("did not finish within 0.3 seconds")))
        << model->whoisResponse()->toStdString();

    model->setWhoisTimeLimit(std::chrono::seconds(30));
    model->setSearch(QStringLiteral("slow.example"));
    model->fetchWhois();
    testing_support::spinEventLoop(300);
    QElapsedTimer timer;
    timer.start();
    model->stop();
    ASSERT_TRUE(testing_support::waitUntil([this] { return !model->isLoading(); }, 3000));
    EXPECT_LT(timer.elapsed(), 2000);
}

TEST_F(LookupTest, ARelaunchRestoresTheMostRecentLookup)
{
    lookup(QStringLiteral("example.test"));
    testing_support::spinEventLoop(20);
    lookup(QStringLiteral("other.example"));
    openStore(); // a new process would open the same file
    EXPECT_TRUE(model->search().isEmpty());
    model->restoreLastLookup();
    EXPECT_EQ(model->search(), QStringLiteral("other.example"));
    ASSERT_TRUE(model->whoisResponse());
    EXPECT_FALSE(model->rdapResponse());

    // Whois text that is a decodable RDAP document comes back as an RDAP result.
    WhoisEntry entry;
    entry.query = QStringLiteral("json.example");
    entry.response = QStringLiteral(R"({"events": []})");
    entry.created = entry.refreshed = entry.accessed = QDateTime::currentDateTimeUtc().addSecs(60);
    ASSERT_TRUE(store->insert(entry));
    model->restoreLastLookup();
    EXPECT_EQ(model->search(), QStringLiteral("json.example"));
    EXPECT_TRUE(model->rdapResponse());
    EXPECT_EQ(store->fetchWhoisEntries().value().at(0).accessed, entry.accessed);
}

TEST_F(LookupTest, LinkRequestsNeedTextAndSwitchToTheLookupPanel)
{
    WhoisViewModel view(QStringLiteral("w1"), store.get(), RDAPService::AddressPolicy::httpsOrLoopbackHTTP);
    view.setSelectedPanel(WhoisPanel::bulkCheck);
    view.handleLookupRequest(QVariant(42));
    EXPECT_EQ(view.selectedPanel(), WhoisPanel::bulkCheck);
    EXPECT_FALSE(view.lookup()->isLoading());
    view.handleLookupRequest(QVariant(QStringLiteral("example.test")));
    EXPECT_EQ(view.selectedPanel(), WhoisPanel::lookup);
    EXPECT_TRUE(view.lookup()->isLoading());
    ASSERT_TRUE(testing_support::waitUntil([&] { return !view.lookup()->isLoading(); }, 15000));
    EXPECT_TRUE(view.lookup()->rdapResponse());
    UserDefaults::standard().setString(QStringLiteral("whois.w1.panel"), QStringLiteral("Other"));
    EXPECT_EQ(view.selectedPanel(), WhoisPanel::lookup);
}

} // namespace
