// The object store: filling it, one lookup's insert (a committed, synced write) and the fetches
// behind the WHOIS tool's recent list and its by-query lookup.
#include "Platform/SQLiteDatabase.h"
#include "Storage/ModelContainer.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

WhoisEntry sampleEntry(int i)
{
    WhoisEntry entry;
    entry.query = QStringLiteral("example-%1.com").arg(i);
    entry.response = QStringLiteral("Domain Name: EXAMPLE-%1.COM\nRegistrar: Example Registrar, Inc.\n"
                                    "Creation Date: 1995-08-14T04:00:00Z\n").arg(i).repeated(8);
    entry.created = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000 + i, Qt::UTC);
    entry.refreshed = entry.created;
    // Not in insertion order, so the sort has work to do.
    entry.accessed = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000 + (i * 7919) % 100'000, Qt::UTC);
    return entry;
}

std::vector<SQLiteValue> row(const WhoisEntry &e)
{
    return {e.query, e.response, e.created, e.refreshed, e.accessed, e.isBookmarked};
}

// Fills FOLDER's store with COUNT entries in one transaction.
bool fill(const QString &folder, int count)
{
    auto opened = SQLiteDatabase::open(folder + QStringLiteral("/default.store"), ModelContainer::schema());
    if (!opened)
        return false;
    SQLiteDatabase &db = *opened->database;
    auto transaction = db.transaction();
    if (!transaction)
        return false;
    for (int i = 0; i < count; ++i)
        if (!db.insert(*db.table(u"WhoisEntry"), row(sampleEntry(i))))
            return false;
    return transaction->commit().ok();
}

void BM_ObjectStoreFillWhoisEntries(benchmark::State &state)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        state.ResumeTiming();
        if (!fill(dir.path(), count))
            state.SkipWithError("could not fill the store");
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ObjectStoreFillWhoisEntries)->Arg(10'000)->Unit(benchmark::kMillisecond);

void BM_ObjectStoreInsertOneWhoisEntry(benchmark::State &state)
{
    QTemporaryDir dir;
    auto store = ModelContainer::open(dir.path());
    if (!store) {
        state.SkipWithError("could not open the store");
        return;
    }
    int i = 0;
    for (auto _ : state) {
        WhoisEntry entry = sampleEntry(i++);
        if (!(*store)->insert(entry).ok())
            state.SkipWithError("insert failed");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ObjectStoreInsertOneWhoisEntry)->Unit(benchmark::kMicrosecond);

void BM_ObjectStoreFetchRecentWhoisEntries(benchmark::State &state)
{
    QTemporaryDir dir;
    if (!fill(dir.path(), int(state.range(0)))) {
        state.SkipWithError("could not fill the store");
        return;
    }
    auto store = ModelContainer::open(dir.path());
    for (auto _ : state) {
        auto entries = (*store)->fetchWhoisEntries();
        if (!entries || entries->size() != size_t(state.range(0)))
            state.SkipWithError("fetch failed");
        benchmark::DoNotOptimize(entries);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ObjectStoreFetchRecentWhoisEntries)->Arg(10'000)->Unit(benchmark::kMillisecond);

void BM_ObjectStoreFetchWhoisEntryByQuery(benchmark::State &state)
{
    QTemporaryDir dir;
    if (!fill(dir.path(), int(state.range(0)))) {
        state.SkipWithError("could not fill the store");
        return;
    }
    auto store = ModelContainer::open(dir.path());
    const QString query = QStringLiteral("example-%1.com").arg(state.range(0) / 2);
    for (auto _ : state) {
        auto entries = (*store)->fetchWhoisEntries(query);
        if (!entries || entries->size() != 1)
            state.SkipWithError("fetch failed");
        benchmark::DoNotOptimize(entries);
    }
}
BENCHMARK(BM_ObjectStoreFetchWhoisEntryByQuery)->Arg(10'000)->Unit(benchmark::kMicrosecond);

} // namespace
