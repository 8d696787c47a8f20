#include "Modules/Network/DNS/DNSServiceResolver.h"

#include "support/LoopbackDNSServer.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <future>

namespace {

using testing_support::LoopbackDNSServer;
using T = DNSRecordType;
using Kind = DNSResolverError::Kind;

class DNSServiceResolverTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(server.isListening()); }

    DNSServiceResolver resolver(double timeout = 5, int bufferSize = 65535)
    {
        return DNSServiceResolver(timeout, {{QStringLiteral("127.0.0.1"), server.port()}},
                                  bufferSize);
    }

    static DNSQueryResult run(DNSResolving &resolver, const QString &name, T type)
    {
        auto promise = std::make_shared<std::promise<DNSQueryResult>>();
        std::future<DNSQueryResult> future = promise->get_future();
        auto handle = resolver.query(name, type,
                                     [promise](DNSQueryResult r) { promise->set_value(std::move(r)); });
        EXPECT_EQ(future.wait_for(std::chrono::seconds(15)), std::future_status::ready);
        return future.get();
    }

    void add(const QByteArray &name, quint16 type, const QByteArray &rdata, quint32 ttl = 300)
    {
        server.addRecord({name, type, ttl, rdata});
    }

    LoopbackDNSServer server;
};

QList<QString> values(const DNSQueryResult &result)
{
    QList<QString> out;
    if (!result) {
        ADD_FAILURE() << result.error().description().toStdString();
        return out;
    }
    for (const DNSRecord &record : result.value())
        out.append(record.value);
    return out;
}

TEST_F(DNSServiceResolverTest, ThreeAddressesInArrivalOrderWithTheirOwnerAndTTL)
{
    add("multi.test", 1, LoopbackDNSServer::a("192.0.2.3"), 60);
    add("multi.test", 1, LoopbackDNSServer::a("192.0.2.1"), 60);
    add("multi.test", 1, LoopbackDNSServer::a("192.0.2.2"), 4294967295u);
    auto r = resolver();
    const DNSQueryResult result = run(r, "multi.test", T::a);
    ASSERT_TRUE(result);
    EXPECT_EQ(result.value(),
              (QList<DNSRecord> {{"multi.test", T::a, "192.0.2.3", 60},
                                 {"multi.test", T::a, "192.0.2.1", 60},
                                 {"multi.test", T::a, "192.0.2.2", 4294967295u}}));
}

struct TypeCase
{
    T type;
    QByteArray rdata;
    QString expected;
};

TEST_F(DNSServiceResolverTest, EveryTypeWithCompressedNamesExpanded)
{
    using S = LoopbackDNSServer;
    const QByteArray q = S::pointerToQuestion(); // the question name, "zone.test"
    const std::vector<TypeCase> cases {
        {T::aaaa, S::aaaa("2001:0db8:0000:0000:0000:0000:0000:0001"), "2001:db8::1"},
        {T::ns, QByteArray("\x03ns1", 4) + q, "ns1.zone.test"},
        {T::cname, S::wireName("target.example"), "target.example"},
        {T::mx, S::mx(10, QByteArray("\x04mail", 5) + q), "10 mail.zone.test"},
        {T::txt, S::txt({"v=spf1", "-all"}), "\"v=spf1\" \"-all\""},
        {T::soa, S::soa(QByteArray("\x02ns", 3) + q, QByteArray("\x05" "admin", 6) + q, 2024, 7200,
                        3600, 1209600, 300),
         "ns.zone.test admin.zone.test 2024 7200 3600 1209600 300"},
        {T::caa, S::caa(128, "issue", ";"), "128 issue \";\""},
        {T::ptr, S::wireName("host.example"), "host.example"},
    };
    for (const TypeCase &c : cases)
        add("zone.test", code(c.type), c.rdata);
    auto r = resolver();
    for (const TypeCase &c : cases) {
        const DNSQueryResult result = run(r, "zone.test", c.type);
        EXPECT_EQ(values(result), QList<QString> {c.expected}) << title(c.type).toStdString();
    }
}

TEST_F(DNSServiceResolverTest, StatusesMapOntoTheResolverErrors)
{
    server.setBehaviour("gone.test", {3});
    server.setBehaviour("broken.test", {2});
    server.setBehaviour("closed.test", {5});
    add("nodata.test", 1, LoopbackDNSServer::a("192.0.2.1"));
    auto r = resolver();

    const DNSQueryResult gone = run(r, "gone.test", T::a);
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.error().kind(), Kind::noSuchName);
    EXPECT_EQ(gone.error().description(), "The domain or hostname does not exist.");

    const DNSQueryResult nodata = run(r, "nodata.test", T::mx);
    ASSERT_TRUE(nodata);
    EXPECT_TRUE(nodata.value().isEmpty());

    const DNSQueryResult servfail = run(r, "broken.test", T::a);
    ASSERT_FALSE(servfail);
    EXPECT_EQ(servfail.error().kind(), Kind::serviceError);
    EXPECT_EQ(servfail.error().description(), "The system DNS resolver returned error 2.");

    const DNSQueryResult refused = run(r, "closed.test", T::a);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().description(), "The system DNS resolver returned error 5.");
}

TEST_F(DNSServiceResolverTest, NoAnswerTimesOutNearTheTimeout)
{
    LoopbackDNSServer::Behaviour silent;
    silent.silent = true;
    server.setBehaviour("quiet.test", silent);
    auto r = resolver(2);
    QElapsedTimer clock;
    clock.start();
    const DNSQueryResult result = run(r, "quiet.test", T::a);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind(), Kind::timedOut);
    EXPECT_EQ(result.error().description(), "The DNS query timed out.");
    EXPECT_GE(clock.elapsed(), 1500);
    EXPECT_LT(clock.elapsed(), 4000);
}

TEST_F(DNSServiceResolverTest, CancellingEndsTheQueryAtOnce)
{
    LoopbackDNSServer::Behaviour silent;
    silent.silent = true;
    server.setBehaviour("quiet.test", silent);
    auto r = resolver();
    auto promise = std::make_shared<std::promise<DNSQueryResult>>();
    auto future = promise->get_future();
    auto calls = std::make_shared<std::atomic<int>>(0);
    auto handle = r.query("quiet.test", T::a, [promise, calls](DNSQueryResult result) {
        if (calls->fetch_add(1) == 0)
            promise->set_value(std::move(result));
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    QElapsedTimer clock;
    clock.start();
    handle->cancel();
    ASSERT_EQ(future.wait_for(std::chrono::seconds(1)), std::future_status::ready);
    const DNSQueryResult result = future.get();
    EXPECT_LT(clock.elapsed(), 500);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind(), Kind::cancelled);
    handle->cancel();
    EXPECT_EQ(calls->load(), 1);
}

TEST_F(DNSServiceResolverTest, NullMXAndEmptyCAAValueAreRecords)
{
    add("nomail.test", 15, LoopbackDNSServer::mx(0, LoopbackDNSServer::wireName("")));
    add("nomail.test", 257, LoopbackDNSServer::caa(0, "issue", ""));
    auto r = resolver();
    EXPECT_EQ(values(run(r, "nomail.test", T::mx)), QList<QString> {"0 "});
    EXPECT_EQ(values(run(r, "nomail.test", T::caa)), QList<QString> {"0 issue \"\""});
}

TEST_F(DNSServiceResolverTest, AnswersOfOtherTypesAreSkipped)
{
    // DNAME (39) and RRSIG (46) beside the asked records.
    add("signed.test", 1, LoopbackDNSServer::a("192.0.2.1"));
    server.setHandler([](const LoopbackDNSServer::Question &q) -> std::optional<QByteArray> {
        using S = LoopbackDNSServer;
        QByteArray body = S::questionSection(q);
        body += S::resourceRecord(S::pointerToQuestion(), 39, 60, S::wireName("other.test"));
        body += S::resourceRecord(S::pointerToQuestion(), 1, 60, S::a("192.0.2.1"));
        body += S::resourceRecord(S::pointerToQuestion(), 46, 60, QByteArray(30, 'x'));
        body += S::resourceRecord(S::pointerToQuestion(), 5, 60, S::wireName("alias.test"));
        body += S::resourceRecord(S::pointerToQuestion(), 1, 60, S::a("192.0.2.9"), 3); // CHAOS
        return S::header(q.id, 0x8180, 1, 5) + body;
    });
    auto r = resolver();
    const DNSQueryResult result = run(r, "signed.test", T::a);
    ASSERT_TRUE(result);
    EXPECT_EQ(result.value(), (QList<DNSRecord> {{"signed.test", T::a, "192.0.2.1", 60},
                                                 {"signed.test", T::cname, "alias.test", 60}}));
}

TEST_F(DNSServiceResolverTest, BadRecordDataFailsTheQuery)
{
    add("bad.test", 1, QByteArray("\x01\x02\x03\x04\x05", 5));
    add("bad.test", 15, LoopbackDNSServer::mx(10, QByteArray("\x05mail", 5))); // unterminated
    auto r = resolver();
    for (T type : {T::a, T::mx}) {
        const DNSQueryResult result = run(r, "bad.test", type);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().kind(), Kind::malformedResponse);
        EXPECT_EQ(result.error().description(), "The DNS server returned a malformed response.");
    }
}

TEST_F(DNSServiceResolverTest, TruncatedOverUDPIsAskedAgainOverTCP)
{
    LoopbackDNSServer::Behaviour truncate;
    truncate.truncateOverUdp = true;
    server.setBehaviour("big.test", truncate);
    for (int i = 0; i < 40; ++i)
        add("big.test", 16, LoopbackDNSServer::txt({QByteArray(60, char('a' + i % 26))}));
    auto r = resolver();
    const DNSQueryResult result = run(r, "big.test", T::txt);
    EXPECT_EQ(values(result).size(), 40);
    EXPECT_GE(server.queryCount(LoopbackDNSServer::Transport::tcp), 1);
}

TEST_F(DNSServiceResolverTest, AReplyLongerThanTheBufferGivesTheRecordsThatFit)
{
    for (int i = 0; i < 30; ++i)
        add("many.test", 1, LoopbackDNSServer::a(QByteArray("192.0.2." + QByteArray::number(i)).constData()));
    // Header 12, question 13, then 16 bytes per compressed A record: 10 whole ones in 200.
    auto r = resolver(5, 200);
    const DNSQueryResult result = run(r, "many.test", T::a);
    ASSERT_TRUE(result) << result.error().description().toStdString();
    EXPECT_EQ(result.value().size(), 10);
    EXPECT_EQ(result.value().first().value, "192.0.2.0");
}

TEST(DNSServiceResolverReply, HostileReplies)
{
    using S = LoopbackDNSServer;
    S::Question q;
    q.id = 7;
    q.name = "x.test";
    q.type = 1;
    const QByteArray question = S::questionSection(q);
    const auto parse = [](const QByteArray &bytes) {
        // The reply fills only part of the buffer, so it is not a cut-off one.
        return DNSServiceResolver::parseReply(bytes + QByteArray(512, '\0'), int(bytes.size()),
                                              "x.test", T::a);
    };
    const std::vector<std::pair<const char *, QByteArray>> cases {
        {"short header", QByteArray("\x00\x07\x81", 3)},
        {"answer count beyond the data", S::header(7, 0x8180, 1, 2) + question
                                              + S::resourceRecord(S::pointerToQuestion(), 1, 1, S::a("192.0.2.1"))},
        {"self-pointing owner", S::header(7, 0x8180, 1, 1) + question + QByteArray("\xc0\x19", 2)
                                    + QByteArray("\x00\x01\x00\x01\x00\x00\x00\x01\x00\x04\x01\x02\x03\x04", 14)},
        {"record data past the end", S::header(7, 0x8180, 1, 1) + question + S::pointerToQuestion()
                                         + QByteArray("\x00\x01\x00\x01\x00\x00\x00\x01\x00\x09\x01\x02", 12)},
        {"question past the end", S::header(7, 0x8180, 1, 0) + QByteArray("\x05x", 2)},
    };
    for (const auto &[what, bytes] : cases) {
        const DNSQueryResult result = parse(bytes);
        ASSERT_FALSE(result) << what;
        EXPECT_EQ(result.error().kind(), Kind::malformedResponse) << what;
    }
}

} // namespace
