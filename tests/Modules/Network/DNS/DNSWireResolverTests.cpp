#include "Modules/Network/DNS/DNSWireResolver.h"

#include "support/LoopbackDNSServer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QUdpSocket>
#include <ostream>

using testing_support::LoopbackDNSServer;
using Reply = LoopbackDNSServer::Reply;
using Query = LoopbackDNSServer::Question;
using Transport = LoopbackDNSServer::Transport;

namespace {

DNSResolverEndpoint local(quint16 port)
{
    return DNSResolverEndpoint { "local", "Local", "127.0.0.1", std::nullopt, std::nullopt,
                                 std::nullopt, std::nullopt, port };
}

LoopbackDNSServer::Record a(const QByteArray &name, const QString &address, quint32 ttl = 300)
{
    return { name, 1, ttl, LoopbackDNSServer::a(address) };
}

bool overTcp(const Query &q)
{
    return q.transport == Transport::tcp;
}

struct Outcome
{
    QString text;
    qint64 elapsedMs = 0;
};

Outcome run(DNSWireResolver &resolver, quint16 port, const QString &name = QStringLiteral("example.test"),
            DNSRecordType type = DNSRecordType::a)
{
    std::optional<DNSPropagationResolving::Result> result;
    QElapsedTimer clock;
    clock.start();
    auto handle = resolver.query(name, type, local(port),
                                 [&](DNSPropagationResolving::Result r) { result = std::move(r); });
    EXPECT_FALSE(result.has_value()) << "the completion never runs inside query()";
    EXPECT_TRUE(testing_support::waitUntil([&] { return result.has_value(); }, 15000));
    Outcome out;
    out.elapsedMs = clock.elapsed();
    if (!result)
        return { "no result", out.elapsedMs };
    if (!result->ok()) {
        out.text = QStringLiteral("error: ") + result->error().description();
        return out;
    }
    QStringList values;
    for (const DNSRecord &r : result->value())
        values.append(r.value);
    out.text = values.join(QLatin1Char(','));
    return out;
}

TEST(DNSWireResolver, AnswersOverUDP)
{
    LoopbackDNSServer server([](const Query &q) {
        return Reply { LoopbackDNSServer::response(q, { a(q.name, "192.0.2.7") }) };
    });
    DNSWireResolver resolver(5);
    EXPECT_EQ(run(resolver, server.port()).text, QStringLiteral("192.0.2.7"));
    EXPECT_EQ(server.queryCount(Transport::udp), 1);
    EXPECT_EQ(server.queryCount(Transport::tcp), 0);
    EXPECT_EQ(DNSWireResolver::openSockets(), 0);
}

TEST(DNSWireResolver, TruncatedAnswerIsAskedOnceMoreOverTCP)
{
    std::atomic<int> tcpIDsMatch { 0 };
    std::atomic<int> udpID { -1 };
    LoopbackDNSServer server([&](const Query &q) {
        if (!overTcp(q)) {
            udpID = q.id;
            return Reply { LoopbackDNSServer::response(q, { a(q.name, "192.0.2.1") }, 0, true) };
        }
        tcpIDsMatch += q.id == udpID ? 1 : 0;
        // Still marked truncated: the TCP answer is used all the same.
        return Reply { LoopbackDNSServer::response(q, { a(q.name, "192.0.2.2"), a(q.name, "192.0.2.3") }, 0, true) };
    });
    DNSWireResolver resolver(5);
    EXPECT_EQ(run(resolver, server.port()).text, QStringLiteral("192.0.2.2,192.0.2.3"));
    EXPECT_EQ(server.queryCount(Transport::udp), 1);
    EXPECT_EQ(server.queryCount(Transport::tcp), 1);
    EXPECT_EQ(tcpIDsMatch, 1);
}

TEST(DNSWireResolver, TCPAnswerInPiecesIsReassembled)
{
    LoopbackDNSServer server([](const Query &q) {
        if (!overTcp(q))
            return Reply { LoopbackDNSServer::response(q, {}, 0, true) };
        const QByteArray message = LoopbackDNSServer::response(q, { a(q.name, "192.0.2.44") });
        Reply reply { message };
        reply.tcpPieceSizes = { 1, 1, int(message.size()) / 2 };
        reply.tcpTrailer = "junk after the message";
        return reply;
    });
    DNSWireResolver resolver(5);
    EXPECT_EQ(run(resolver, server.port()).text, QStringLiteral("192.0.2.44"));
}

struct FailureCase
{
    const char *label;
    std::function<Reply(const Query &)> handler;
    QString expected;
};

[[maybe_unused]] static void PrintTo(const FailureCase &c, std::ostream *os)
{
    *os << c.label;
}

class DNSWireResolverFailure : public ::testing::TestWithParam<FailureCase> { };

TEST_P(DNSWireResolverFailure, EndsWithItsError)
{
    LoopbackDNSServer server(GetParam().handler);
    DNSWireResolver resolver(0.4);
    EXPECT_EQ(run(resolver, server.port()).text, GetParam().expected) << GetParam().label;
    EXPECT_EQ(DNSWireResolver::openSockets(), 0);
}

const QString kMalformed = QStringLiteral("error: The DNS server returned a malformed response.");
const QString kTimedOut = QStringLiteral("error: The DNS query timed out.");

INSTANTIATE_TEST_SUITE_P(
    Servers, DNSWireResolverFailure,
    ::testing::Values(
        FailureCase { "NXDOMAIN",
                      [](const Query &q) { return Reply { LoopbackDNSServer::response(q, {}, 3) }; },
                      "error: The domain or hostname does not exist." },
        FailureCase { "REFUSED",
                      [](const Query &q) { return Reply { LoopbackDNSServer::response(q, {}, 5) }; },
                      "error: The DNS server returned response code 5." },
        FailureCase { "other identifier",
                      [](const Query &q) {
                          Query other = q;
                          other.id = quint16(q.id + 1);
                          return Reply { LoopbackDNSServer::response(other, { a(q.name, "192.0.2.1") }) };
                      },
                      kMalformed },
        FailureCase { "empty datagram", [](const Query &) { return Reply { QByteArray() }; }, kMalformed },
        FailureCase { "self-pointing name",
                      [](const Query &q) {
                          QByteArray m = LoopbackDNSServer::response(q, {});
                          m[7] = 1; // one answer, whose owner points at itself
                          const int at = int(m.size());
                          m.append(char(0xC0 | (at >> 8)));
                          m.append(char(at & 0xFF));
                          m.append(QByteArray::fromHex("00010001000000010004c0000201"));
                          return Reply { m };
                      },
                      kMalformed },
        FailureCase { "bad length",
                      [](const Query &q) {
                          QByteArray m = LoopbackDNSServer::response(q, { a(q.name, "192.0.2.1") });
                          m[m.size() - 5] = 0x7F; // RDLENGTH far past the end
                          return Reply { m };
                      },
                      kMalformed },
        FailureCase { "silent server", [](const Query &) { return Reply { {}, 0, true }; }, kTimedOut },
        FailureCase { "TCP hangs after truncation",
                      [](const Query &q) {
                          if (!overTcp(q))
                              return Reply { LoopbackDNSServer::response(q, {}, 0, true) };
                          return Reply { {}, 0, true };
                      },
                      kTimedOut },
        FailureCase { "TCP closes after the length",
                      [](const Query &q) {
                          if (!overTcp(q))
                              return Reply { LoopbackDNSServer::response(q, {}, 0, true) };
                          Reply reply { LoopbackDNSServer::response(q, { a(q.name, "192.0.2.1") }) };
                          reply.tcpCloseAfterBytes = 2;
                          return reply;
                      },
                      kMalformed }));

TEST(DNSWireResolver, EachExchangeHasItsOwnTimeout)
{
    LoopbackDNSServer server([](const Query &q) {
        if (!overTcp(q))
            return Reply { LoopbackDNSServer::response(q, {}, 0, true), 100 };
        return Reply { {}, 0, true };
    });
    DNSWireResolver resolver(0.4);
    const Outcome out = run(resolver, server.port());
    EXPECT_EQ(out.text, kTimedOut);
    EXPECT_GE(out.elapsedMs, 480); // the UDP answer after 0.1 s, then a full TCP timeout
}

TEST(DNSWireResolver, ClosedPortFailsWithTheNetworkText)
{
    // A port nobody listens on: the kernel's refusal reaches the connected socket.
    QUdpSocket probe;
    ASSERT_TRUE(probe.bind(QHostAddress::LocalHost, 0));
    const quint16 port = probe.localPort();
    probe.close();
    DNSWireResolver resolver(2);
    const Outcome out = run(resolver, port);
    EXPECT_TRUE(out.text.startsWith(QStringLiteral("error: "))) << out.text.toStdString();
    EXPECT_NE(out.text, kMalformed);
}

TEST(DNSWireResolver, InvalidNameSendsNothing)
{
    LoopbackDNSServer server([](const Query &q) { return Reply { LoopbackDNSServer::response(q, {}) }; });
    DNSWireResolver resolver(1);
    EXPECT_EQ(run(resolver, server.port(), QString(64, QLatin1Char('x'))).text,
              QStringLiteral("error: Enter a valid domain or hostname."));
    testing_support::spinEventLoop(50);
    EXPECT_EQ(server.queryCount(Transport::udp), 0);
}

TEST(DNSWireResolver, CancellingEndsTheExchangeAndClosesItsSocket)
{
    LoopbackDNSServer server([](const Query &) { return Reply { {}, 0, true }; });
    DNSWireResolver resolver(5);
    std::optional<DNSPropagationResolving::Result> result;
    int calls = 0;
    auto handle = resolver.query(QStringLiteral("example.test"), DNSRecordType::a, local(server.port()),
                                 [&](DNSPropagationResolving::Result r) {
                                     ++calls;
                                     result = std::move(r);
                                 });
    ASSERT_TRUE(testing_support::waitUntil([&] { return server.queryCount(Transport::udp) == 1; }));
    EXPECT_EQ(DNSWireResolver::openSockets(), 1);
    handle->cancel();
    ASSERT_TRUE(testing_support::waitUntil([&] { return result.has_value(); }, 2000));
    EXPECT_EQ(result->error().kind(), DNSResolverError::Kind::cancelled);
    EXPECT_EQ(DNSWireResolver::openSockets(), 0);
    // A second cancellation and the late timer change nothing.
    handle->cancel();
    testing_support::spinEventLoop(50);
    EXPECT_EQ(calls, 1);
}

TEST(DNSWireResolver, LateCancellationAfterTheAnswerChangesNothing)
{
    LoopbackDNSServer server([](const Query &q) {
        return Reply { LoopbackDNSServer::response(q, { a(q.name, "192.0.2.5") }) };
    });
    DNSWireResolver resolver(0.3);
    int calls = 0;
    QString value;
    auto handle = resolver.query(QStringLiteral("example.test"), DNSRecordType::a, local(server.port()),
                                 [&](DNSPropagationResolving::Result r) {
                                     ++calls;
                                     value = r.ok() ? r.value().value(0).value : r.error().description();
                                 });
    ASSERT_TRUE(testing_support::waitUntil([&] { return calls == 1; }));
    handle->cancel();
    testing_support::spinEventLoop(400);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(value, QStringLiteral("192.0.2.5"));
}

} // namespace
