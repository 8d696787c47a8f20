#include "Modules/Network/DNS/DNSPropagationModel.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <ostream>

namespace {

DNSResolverEndpoint endpoint(int i)
{
    return DNSResolverEndpoint { QStringLiteral("r%1").arg(i), QStringLiteral("Resolver %1").arg(i),
                                 QStringLiteral("192.0.2.%1").arg(i + 1), QStringLiteral("City"),
                                 QStringLiteral("SE"), 59.3, 18.1, 53 };
}

QList<DNSResolverEndpoint> endpoints(int n)
{
    QList<DNSResolverEndpoint> list;
    for (int i = 0; i < n; ++i)
        list.append(endpoint(i));
    return list;
}

// A resolver the test answers by hand.
class ManualResolver final : public DNSPropagationResolving
{
public:
    struct Call
    {
        QString name;
        DNSRecordType type;
        DNSResolverEndpoint server;
        Completion completion;
        bool cancelled = false;
    };

    class Handle final : public DNSQueryHandle
    {
    public:
        Handle(ManualResolver *owner, int index) : m_owner(owner), m_index(index) { }
        void cancel() override { m_owner->m_calls[m_index].cancelled = true; }

    private:
        ManualResolver *m_owner;
        int m_index;
    };

    std::shared_ptr<DNSQueryHandle> query(const QString &name, DNSRecordType type,
                                          const DNSResolverEndpoint &server, Completion completion) override
    {
        m_calls.append(Call { name, type, server, std::move(completion) });
        return std::make_shared<Handle>(this, int(m_calls.size()) - 1);
    }

    void answer(int call, Result result)
    {
        Completion c = std::move(m_calls[call].completion);
        m_calls[call].completion = nullptr;
        ASSERT_TRUE(bool(c));
        c(std::move(result));
    }
    void answerRecords(int call, const QString &value)
    {
        answer(call, QList<DNSRecord> { DNSRecord { "example.test", DNSRecordType::a, value, 60 } });
    }

    [[nodiscard]] int inFlight() const
    {
        int n = 0;
        for (const Call &c : m_calls)
            n += c.completion && !c.cancelled ? 1 : 0;
        return n;
    }

    QList<Call> m_calls;
};

class PropagationModelTest : public ::testing::Test
{
protected:
    void make(std::optional<QList<DNSResolverEndpoint>> list)
    {
        m_resolver = std::make_shared<ManualResolver>();
        m_model = std::make_unique<DNSPropagationModel>(m_resolver, std::move(list), &m_store);
    }
    void waitForRows() { ASSERT_TRUE(testing_support::waitUntil([&] { return !m_model->results().isEmpty(); })); }

    QTemporaryDir m_dir;
    DNSResolverCatalogStore m_store { QUrl(QStringLiteral("http://127.0.0.1:1/none")),
                                      m_dir.filePath(QStringLiteral("cache.json")), 3600, 1 };
    std::shared_ptr<ManualResolver> m_resolver;
    std::unique_ptr<DNSPropagationModel> m_model;
};

TEST_F(PropagationModelTest, SlidingWindowOfSix)
{
    make(endpoints(8));
    m_model->check(QStringLiteral("Example.Test."), DNSQueryScope::all);
    EXPECT_TRUE(m_model->isLoading());
    EXPECT_TRUE(m_model->results().isEmpty());
    waitForRows();
    ASSERT_EQ(m_model->results().size(), 8);
    for (const auto &row : m_model->results())
        EXPECT_EQ(row.status.kind, DNSPropagationStatus::pending);
    ASSERT_EQ(m_resolver->m_calls.size(), 6);
    EXPECT_EQ(m_resolver->m_calls[0].name, QStringLiteral("example.test"));
    EXPECT_EQ(m_resolver->m_calls[0].type, DNSRecordType::a); // "All" asks A only
    // The third answers first: its row changes in place and the seventh resolver starts.
    m_resolver->answerRecords(2, QStringLiteral("192.0.2.80"));
    ASSERT_EQ(m_resolver->m_calls.size(), 7);
    EXPECT_EQ(m_resolver->m_calls[6].server.id, QStringLiteral("r6"));
    EXPECT_EQ(m_model->results()[2].status.kind, DNSPropagationStatus::success);
    EXPECT_TRUE(m_model->results()[2].elapsedMilliseconds.has_value());
    EXPECT_EQ(m_resolver->inFlight(), 6);
    EXPECT_FALSE(m_model->snapshot().has_value());
    m_resolver->answer(0, DNSResolverError::timedOut());
    EXPECT_EQ(m_model->results()[0].status, DNSPropagationStatus::makeFailure("The DNS query timed out."));
    for (int call : { 1, 3, 4, 5, 6, 7 }) {
        ASSERT_LT(call, m_resolver->m_calls.size());
        m_resolver->answer(call, QList<DNSRecord> {});
    }
    EXPECT_FALSE(m_model->isLoading());
    ASSERT_TRUE(m_model->snapshot().has_value());
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(m_model->results()[i].id(), QStringLiteral("r%1").arg(i)); // catalogue order
    EXPECT_EQ(m_model->results()[7].status, DNSPropagationStatus::makeSuccess({}));
}

TEST_F(PropagationModelTest, InvalidNameDuringACheckEndsIt)
{
    make(endpoints(2));
    m_model->check(QStringLiteral("example.test"), DNSQueryScope::a);
    waitForRows();
    m_model->check(QStringLiteral("   "), DNSQueryScope::a);
    EXPECT_TRUE(m_model->results().isEmpty());
    EXPECT_EQ(m_model->errorMessage(), QStringLiteral("Enter a valid domain or hostname."));
    EXPECT_FALSE(m_model->isLoading());
    EXPECT_TRUE(m_resolver->m_calls[0].cancelled);
    // A late answer of the cancelled check shows nowhere.
    m_resolver->answerRecords(0, QStringLiteral("192.0.2.1"));
    EXPECT_TRUE(m_model->results().isEmpty());
}

TEST_F(PropagationModelTest, EmptyListHasItsMessage)
{
    make(QList<DNSResolverEndpoint> {});
    m_model->check(QStringLiteral("example.test"), DNSQueryScope::a);
    ASSERT_TRUE(testing_support::waitUntil([&] { return !m_model->isLoading(); }));
    EXPECT_EQ(m_model->errorMessage(), QStringLiteral("No DNS resolvers are available."));
    EXPECT_TRUE(m_model->results().isEmpty());
}

TEST_F(PropagationModelTest, CatalogueFailureIsTheChecksMessage)
{
    make(std::nullopt);
    m_model->check(QStringLiteral("example.test"), DNSQueryScope::a);
    ASSERT_TRUE(testing_support::waitUntil([&] { return !m_model->isLoading(); }, 8000));
    ASSERT_TRUE(m_model->errorMessage().has_value());
    EXPECT_FALSE(m_model->errorMessage()->isEmpty());
    EXPECT_TRUE(m_model->results().isEmpty());
    EXPECT_TRUE(m_model->snapshot().has_value());
}

TEST_F(PropagationModelTest, PTRAsksForTheReverseName)
{
    make(endpoints(1));
    m_model->check(QStringLiteral("192.0.2.1"), DNSQueryScope::ptr);
    waitForRows();
    EXPECT_EQ(m_resolver->m_calls[0].name, QStringLiteral("1.2.0.192.in-addr.arpa"));
    EXPECT_EQ(m_resolver->m_calls[0].type, DNSRecordType::ptr);
}

TEST_F(PropagationModelTest, StopCancelsWaitingRows)
{
    make(endpoints(8));
    QSignalSpy snapshots(m_model.get(), &DNSPropagationModel::snapshotChanged);
    m_model->check(QStringLiteral("example.test"), DNSQueryScope::a);
    waitForRows();
    m_resolver->answerRecords(1, QStringLiteral("192.0.2.2"));
    snapshots.clear();
    m_model->stop();
    EXPECT_FALSE(m_model->isLoading());
    EXPECT_EQ(m_model->results()[1].status.kind, DNSPropagationStatus::success);
    for (int i : { 0, 2, 7 }) {
        EXPECT_EQ(m_model->results()[i].status.kind, DNSPropagationStatus::cancelled);
        EXPECT_FALSE(m_model->results()[i].elapsedMilliseconds.has_value());
    }
    ASSERT_EQ(snapshots.count(), 1);
    EXPECT_TRUE(m_model->snapshot().has_value());
    // Stop when nothing runs changes nothing.
    m_model->stop();
    EXPECT_EQ(snapshots.count(), 1);
}

TEST_F(PropagationModelTest, CancelLeavesRowsWaitingAndNoSnapshot)
{
    make(endpoints(3));
    m_model->check(QStringLiteral("example.test"), DNSQueryScope::a);
    waitForRows();
    m_resolver->answerRecords(0, QStringLiteral("192.0.2.2"));
    m_model->cancel();
    EXPECT_FALSE(m_model->isLoading());
    EXPECT_EQ(m_model->results()[1].status.kind, DNSPropagationStatus::pending);
    EXPECT_FALSE(m_model->snapshot().has_value());
    m_resolver->answerRecords(1, QStringLiteral("192.0.2.3"));
    EXPECT_EQ(m_model->results()[1].status.kind, DNSPropagationStatus::pending);
}

TEST_F(PropagationModelTest, RestoreReplacesAndCancels)
{
    make(endpoints(3));
    m_model->check(QStringLiteral("example.test"), DNSQueryScope::a);
    waitForRows();
    DNSPropagationSnapshot saved { { DNSPropagationResult { endpoint(9), DNSPropagationStatus::make(DNSPropagationStatus::pending), std::nullopt } },
                                   QStringLiteral("kept") };
    m_model->restore(saved);
    EXPECT_FALSE(m_model->isLoading());
    ASSERT_EQ(m_model->results().size(), 1);
    EXPECT_EQ(m_model->errorMessage(), QStringLiteral("kept"));
    EXPECT_FALSE(m_model->snapshot().has_value()); // a waiting row
    m_resolver->answerRecords(0, QStringLiteral("192.0.2.2"));
    EXPECT_EQ(m_model->results()[0].id(), QStringLiteral("r9"));
}

TEST(DNSPropagationSnapshot, RoundTrip)
{
    DNSPropagationSnapshot s;
    s.results.append({ endpoint(0), DNSPropagationStatus::makeSuccess({ DNSRecord { "a.test", DNSRecordType::a, "192.0.2.1", 300 } }), 23 });
    s.results.append({ endpoint(1), DNSPropagationStatus::makeFailure("The DNS query timed out."), 5000 });
    s.results.append({ endpoint(2), DNSPropagationStatus::make(DNSPropagationStatus::cancelled), std::nullopt });
    s.results.append({ endpoint(3), DNSPropagationStatus::make(DNSPropagationStatus::pending), std::nullopt });
    const QByteArray bytes = s.encode();
    EXPECT_FALSE(bytes.contains('\n'));
    EXPECT_TRUE(bytes.contains(R"("status":{"success":{"_0":[)"));
    EXPECT_TRUE(bytes.contains(R"("status":{"cancelled":{}})"));
    EXPECT_FALSE(bytes.contains("errorMessage"));
    EXPECT_EQ(DNSPropagationSnapshot::decode(bytes), s);
    s.errorMessage = QStringLiteral("message");
    EXPECT_EQ(DNSPropagationSnapshot::decode(s.encode()), s);
}

struct StatusCase
{
    const char *json;
    std::optional<DNSPropagationStatus::Kind> kind;
};

[[maybe_unused]] static void PrintTo(const StatusCase &c, std::ostream *os)
{
    *os << c.json;
}

class SnapshotStatusDecoding : public ::testing::TestWithParam<StatusCase> { };

TEST_P(SnapshotStatusDecoding, DecodesOneCase)
{
    const QByteArray doc = QByteArray(R"({"results":[{"endpoint":{"id":"a","name":"A","address":"192.0.2.1","port":53},"status":)")
        + GetParam().json + "}]}";
    QString error;
    const auto snapshot = DNSPropagationSnapshot::decode(doc, &error);
    if (!GetParam().kind) {
        EXPECT_FALSE(snapshot.has_value()) << GetParam().json;
        return;
    }
    ASSERT_TRUE(snapshot.has_value()) << GetParam().json << " " << error.toStdString();
    EXPECT_EQ(snapshot->results[0].status.kind, *GetParam().kind);
    EXPECT_FALSE(snapshot->results[0].elapsedMilliseconds.has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SnapshotStatusDecoding,
    ::testing::Values(StatusCase { R"({"pending":{}})", DNSPropagationStatus::pending },
                      StatusCase { R"({"cancelled":{"x":1},"other":2})", DNSPropagationStatus::cancelled },
                      StatusCase { R"({"failure":{"_0":"t"}})", DNSPropagationStatus::failure },
                      StatusCase { R"({"success":{"_0":[]}},"elapsedMilliseconds":null)", DNSPropagationStatus::success },
                      StatusCase { R"({})", std::nullopt },
                      StatusCase { R"({"pending":{},"cancelled":{}})", std::nullopt },
                      StatusCase { R"({"failure":{}})", std::nullopt },
                      StatusCase { R"({"success":{"_0":[{"name":"a","type":99,"value":"v","ttl":1}]}})", std::nullopt }));

TEST(DNSPropagationSnapshot, TwoCaseKeysGiveTheDecodersText)
{
    QString error;
    EXPECT_FALSE(DNSPropagationSnapshot::decode(
        R"({"results":[{"endpoint":{"id":"a","name":"A","address":"192.0.2.1","port":53},"status":{"pending":{},"failure":{"_0":"x"}}}]})",
        &error));
    EXPECT_EQ(error, QStringLiteral("Invalid number of keys found, expected one."));
    EXPECT_FALSE(DNSPropagationSnapshot::decode(R"({"errorMessage":"x"})"));
}

} // namespace
