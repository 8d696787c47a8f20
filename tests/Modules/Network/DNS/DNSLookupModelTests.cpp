#include "Modules/Network/DNS/DNSLookupModel.h"

#include "support/TestSupport.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <thread>

namespace {

using T = DNSRecordType;
using E = DNSResolverError;
using testing_support::waitUntil;

// Answers each type after its own delay, from a worker thread; cancel() ends a query at once.
class FakeResolver final : public DNSResolving
{
public:
    struct Answer
    {
        std::optional<DNSQueryResult> result;
        int delayMs = 0;
    };

    void set(T type, DNSQueryResult result, int delayMs = 0)
    {
        std::lock_guard lock(mutex);
        answers[type] = Answer {std::move(result), delayMs};
    }

    std::shared_ptr<DNSQueryHandle> query(const QString &name, T type, Completion completion) override
    {
        Answer answer;
        {
            std::lock_guard lock(mutex);
            asked.append({name, type});
            if (const auto it = answers.find(type); it != answers.end())
                answer = it->second;
        }
        auto handle = std::make_shared<Handle>(std::move(completion));
        const DNSQueryResult result = answer.result.value_or(QList<DNSRecord>());
        const int delay = answer.delayMs;
        QThreadPool::globalInstance()->start([handle, result, delay] {
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
            handle->finish(result);
        });
        return handle;
    }

    std::mutex mutex;
    std::map<T, Answer> answers;
    QList<QPair<QString, T>> asked;

private:
    struct Handle final : DNSQueryHandle
    {
        explicit Handle(Completion c) : completion(std::move(c)) { }
        void cancel() override { finish(E::cancelled()); }
        void finish(const DNSQueryResult &result)
        {
            Completion c;
            {
                std::lock_guard lock(mutex);
                c = std::move(completion);
                completion = nullptr;
            }
            if (c)
                c(result);
        }
        std::mutex mutex;
        Completion completion;
    };
};

} // namespace

void PrintTo(const DNSRecord &r, std::ostream *os)
{
    *os << code(r.type) << ' ' << r.name.toStdString() << ' ' << r.value.toStdString() << ' ' << r.ttl;
}

namespace {

DNSRecord rec(const char *name, T type, const char *value, quint32 ttl = 300)
{
    return DNSRecord {QString::fromUtf8(name), type, QString::fromUtf8(value), ttl};
}

class DNSLookupModelTest : public testing::Test
{
protected:
    bool settle() { return waitUntil([this] { return !model.isLoading(); }, 5000); }

    std::shared_ptr<FakeResolver> resolver = std::make_shared<FakeResolver>();
    DNSLookupModel model {resolver};
};

TEST_F(DNSLookupModelTest, AllQueriesEightTypesAndOrdersTheAnswers)
{
    resolver->set(T::aaaa, QList<DNSRecord> {rec("example.test", T::aaaa, "2001:db8::1")}, 0);
    resolver->set(T::a, QList<DNSRecord> {rec("example.test", T::a, "192.0.2.1")}, 30);
    model.lookup(QStringLiteral("  Example.TEST. "), DNSQueryScope::all);
    EXPECT_TRUE(model.isLoading());
    EXPECT_TRUE(model.records().isEmpty());
    ASSERT_TRUE(settle());
    EXPECT_EQ(model.records(), (QList<DNSRecord> {rec("example.test", T::a, "192.0.2.1"),
                                                  rec("example.test", T::aaaa, "2001:db8::1")}));
    EXPECT_EQ(model.errorMessage(), std::nullopt);
    ASSERT_TRUE(model.elapsedMilliseconds());
    EXPECT_GE(*model.elapsedMilliseconds(), 25);
    QList<T> types;
    for (const auto &[name, type] : resolver->asked) {
        EXPECT_EQ(name, "example.test");
        types.append(type);
    }
    std::sort(types.begin(), types.end());
    QList<T> expected = DNSQueryScope(DNSQueryScope::all).recordTypes();
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(types, expected);
}

struct MessageCase
{
    const char *what;
    std::vector<std::pair<T, std::optional<E>>> outcomes; // nothing: an empty list
    DNSQueryScope::Case scope;
    std::optional<QString> message;
};

TEST_F(DNSLookupModelTest, MessagesWhenNothingCameBack)
{
    const std::vector<MessageCase> cases {
        {"all empty", {}, DNSQueryScope::all, QStringLiteral("No records found.")},
        {"no such name wins whatever the order",
         {{T::a, E::timedOut()}, {T::aaaa, E::noSuchName()}, {T::mx, E::timedOut()}},
         DNSQueryScope::all, QStringLiteral("The domain or hostname does not exist.")},
        {"timeouts and cancellations",
         {{T::a, E::cancelled()}, {T::aaaa, E::timedOut()}, {T::cname, E::cancelled()},
          {T::mx, E::timedOut()}, {T::txt, E::timedOut()}, {T::ns, E::timedOut()},
          {T::soa, E::timedOut()}, {T::caa, E::timedOut()}},
         DNSQueryScope::all, QStringLiteral("The DNS query timed out.")},
        {"service error", {{T::mx, E::serviceError(2)}}, DNSQueryScope::mx,
         QStringLiteral("The system DNS resolver returned error 2.")},
    };
    for (const MessageCase &c : cases) {
        resolver = std::make_shared<FakeResolver>();
        DNSLookupModel fresh(resolver);
        for (const auto &[type, error] : c.outcomes) {
            if (error)
                resolver->set(type, *error, type == T::aaaa ? 40 : 0);
        }
        fresh.lookup(QStringLiteral("example.test"), c.scope);
        ASSERT_TRUE(waitUntil([&] { return !fresh.isLoading(); })) << c.what;
        EXPECT_TRUE(fresh.records().isEmpty()) << c.what;
        EXPECT_EQ(fresh.errorMessage(), c.message) << c.what;
        EXPECT_TRUE(fresh.elapsedMilliseconds()) << c.what;
    }
}

TEST_F(DNSLookupModelTest, SomeTypesFailingStillShowTheRecords)
{
    resolver->set(T::a, E::timedOut(), 20);
    resolver->set(T::mx, QList<DNSRecord> {rec("example.test", T::mx, "10 mx.example.test")});
    model.lookup(QStringLiteral("example.test"), DNSQueryScope::all);
    ASSERT_TRUE(settle());
    EXPECT_EQ(model.records().size(), 1);
    EXPECT_EQ(model.errorMessage(), std::nullopt);
}

TEST(DNSLookupModelMerge, DeduplicatesByIdentityAndSortsByTypeNameValue)
{
    const QList<T> types {T::mx};
    const QList<DNSQueryResult> outcomes {
        QList<DNSRecord> {rec("b.test", T::mx, "10 b"), rec("a.test", T::mx, "20 z"),
                          rec("A.test", T::mx, "10 y"), rec("a.test", T::mx, "10 X"),
                          rec("a.test", T::cname, "c.test"),
                          rec("b.test", T::mx, "10 b", 5)},
        E::timedOut()};
    const DNSQueryResult merged = DNSLookupModel::mergeOutcomes(outcomes, types, false);
    ASSERT_TRUE(merged);
    // The duplicate keeps the first one's TTL; a type outside the list comes last; a name in
    // upper case sorts together with its lower-case form.
    EXPECT_EQ(merged.value(), (QList<DNSRecord> {rec("a.test", T::mx, "10 X"),
                                                 rec("A.test", T::mx, "10 y"),
                                                 rec("a.test", T::mx, "20 z"),
                                                 rec("b.test", T::mx, "10 b"),
                                                 rec("a.test", T::cname, "c.test")}));
    const DNSQueryResult cancelled = DNSLookupModel::mergeOutcomes(outcomes, types, true);
    ASSERT_FALSE(cancelled);
    EXPECT_EQ(cancelled.error().kind(), E::Kind::cancelled);
}

TEST_F(DNSLookupModelTest, ANewerLookupReplacesTheRunningOne)
{
    resolver->set(T::a, QList<DNSRecord> {rec("first.test", T::a, "192.0.2.1")}, 300);
    model.lookup(QStringLiteral("first.test"), DNSQueryScope::a);
    resolver->set(T::a, QList<DNSRecord> {rec("second.test", T::a, "192.0.2.2")}, 50);
    model.lookup(QStringLiteral("second.test"), DNSQueryScope::a);
    ASSERT_TRUE(settle());
    EXPECT_EQ(model.records(), QList<DNSRecord> {rec("second.test", T::a, "192.0.2.2")});
    testing_support::spinEventLoop(400);
    EXPECT_EQ(model.records(), QList<DNSRecord> {rec("second.test", T::a, "192.0.2.2")});
}

TEST_F(DNSLookupModelTest, CancelLeavesTheEmptyStateAndIgnoresLateAnswers)
{
    resolver->set(T::a, QList<DNSRecord> {rec("slow.test", T::a, "192.0.2.1")}, 200);
    model.lookup(QStringLiteral("slow.test"), DNSQueryScope::a);
    model.cancel();
    EXPECT_FALSE(model.isLoading());
    testing_support::spinEventLoop(300);
    EXPECT_TRUE(model.records().isEmpty());
    EXPECT_EQ(model.errorMessage(), std::nullopt);
    EXPECT_EQ(model.elapsedMilliseconds(), std::nullopt);
}

TEST_F(DNSLookupModelTest, InvalidInputCancelsAndShowsTheMessage)
{
    resolver->set(T::a, QList<DNSRecord> {rec("slow.test", T::a, "192.0.2.1")}, 200);
    model.lookup(QStringLiteral("slow.test"), DNSQueryScope::a);
    model.lookup(QStringLiteral("   "), DNSQueryScope::a);
    EXPECT_FALSE(model.isLoading());
    EXPECT_EQ(model.errorMessage(), "Enter a valid domain or hostname.");
    testing_support::spinEventLoop(300);
    EXPECT_TRUE(model.records().isEmpty());
    EXPECT_EQ(model.errorMessage(), "Enter a valid domain or hostname.");
    EXPECT_EQ(resolver->asked.size(), 1);
}

TEST_F(DNSLookupModelTest, RestoreAndSnapshotSignals)
{
    QSignalSpy spy(&model, &DNSLookupModel::snapshotChanged);
    const DNSLookupSnapshot snapshot {{rec("x.test", T::txt, "\"a\"", 0)}, std::nullopt, std::nullopt};
    model.restore(snapshot);
    EXPECT_EQ(model.snapshot(), snapshot);
    EXPECT_FALSE(model.isLoading());
    EXPECT_EQ(spy.count(), 1);
    model.restore(snapshot); // unchanged: no signal
    EXPECT_EQ(spy.count(), 1);
    model.lookup(QStringLiteral("x.test"), DNSQueryScope::txt); // start clears: one signal
    EXPECT_EQ(spy.count(), 2);
    ASSERT_TRUE(settle());
    EXPECT_EQ(spy.count(), 3); // "No records found." and a duration, in one change
}

TEST(DNSLookupSnapshot, JSONForm)
{
    const DNSLookupSnapshot found {{rec("a.test", T::a, "192.0.2.1", 60)}, std::nullopt, 37};
    EXPECT_EQ(QJsonDocument(found.toJson()).toJson(QJsonDocument::Compact),
              R"({"elapsedMilliseconds":37,"records":[{"name":"a.test","ttl":60,"type":1,"value":"192.0.2.1"}]})");
    EXPECT_EQ(DNSLookupSnapshot::fromJson(found.toJson()), found);
    const DNSLookupSnapshot gone {{}, QStringLiteral("The domain or hostname does not exist."), 12};
    EXPECT_EQ(DNSLookupSnapshot::fromJson(gone.toJson()), gone);

    const auto parse = [](const char *text) {
        return DNSLookupSnapshot::fromJson(QJsonDocument::fromJson(text).object());
    };
    EXPECT_EQ(parse(R"({"records":[],"errorMessage":null,"elapsedMilliseconds":null,"x":1})"),
              (DNSLookupSnapshot {}));
    EXPECT_EQ(parse(R"({"errorMessage":"x"})"), std::nullopt);
    EXPECT_EQ(parse(R"({"records":[{"name":"a","type":99,"value":"v","ttl":1}]})"), std::nullopt);
    EXPECT_EQ(parse(R"({"records":[1]})"), std::nullopt);
}

} // namespace
