// The cron inspector's next-run search and the time inspector's input, rows and city search.
// bench/Modules/Data/time-cron-beside.sh runs them beside systemd-analyze, croniter and sqlite3.
#include "Modules/Data/Cron/CronAnalysis.h"
#include "Modules/Data/TimeZones/CityDatabase.h"
#include "Modules/Data/TimeZones/TimeInputParser.h"
#include "Modules/Data/TimeZones/TimeZonesViewModel.h"
#include "Platform/TimeContext.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// Tuesday 5 March 2024, 10:00 UTC, in New York.
const FixedTimeContext context(1709632800000.0, QStringLiteral("America/New_York"),
                               QStringLiteral("en_US"));

void inspect(benchmark::State &state, const char *expression)
{
    const QString text = QString::fromLatin1(expression);
    for (auto _ : state) {
        CronInspection inspection = CronInspector::inspect(text, context);
        benchmark::DoNotOptimize(inspection);
    }
}

// The 30th of February: the whole 1830-day walk finds nothing.
void BM_CronNextRunsMiss(benchmark::State &state)
{
    inspect(state, "0 0 30 2 *");
}
BENCHMARK(BM_CronNextRunsMiss)->Unit(benchmark::kMicrosecond);

// Every quarter hour of the working day, Monday to Friday: ten runs.
void BM_CronNextRunsTypical(benchmark::State &state)
{
    inspect(state, "*/15 9-17 * * 1-5");
}
BENCHMARK(BM_CronNextRunsTypical)->Unit(benchmark::kMicrosecond);

// A text no pattern reads: all 47 formatters tried, built once beforehand.
void BM_TimeInputRejected(benchmark::State &state)
{
    const TimeInputParser parser(QStringLiteral("en_US"), QStringLiteral("America/New_York"));
    const QString text = QStringLiteral("next tuesday after lunch");
    for (auto _ : state) {
        auto parsed = parser.parse(text);
        benchmark::DoNotOptimize(parsed);
    }
}
BENCHMARK(BM_TimeInputRejected)->Unit(benchmark::kMicrosecond);

// One keystroke in the input with 30 cities listed: the parse and every row's texts.
void BM_TimeInspectorKeystroke30Cities(benchmark::State &state)
{
    TimeContext::setShared(&context);
    TimeInspectorViewModel model(QStringLiteral("bench"), context);
    QList<CityTimezone> cities = CityDatabase::search(QStringLiteral("a"));
    for (const char *query : {"e", "i", "o", "u", "n"})
        cities.append(CityDatabase::search(QString::fromLatin1(query)));
    cities.resize(std::min<qsizetype>(cities.size(), 30));
    model.saveCityTimezones(cities);
    model.setFormatPreference(TimeFormatPreference::twentyFourHour);
    const QString texts[] = {QStringLiteral("1700000000"), QStringLiteral("17000000001")};
    int turn = 0;
    for (auto _ : state) {
        model.setSmartInput(texts[turn++ % 2]);
        auto rows = model.rows();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(model.rows().size());
}
BENCHMARK(BM_TimeInspectorKeystroke30Cities)->Unit(benchmark::kMicrosecond);

void search(benchmark::State &state, const QString &path)
{
    for (auto _ : state) {
        QList<CityTimezone> found = CityDatabase::search(QStringLiteral("lon"), path);
        benchmark::DoNotOptimize(found);
    }
}

// The resource the application searches, read in place.
void BM_CitySearchResource(benchmark::State &state)
{
    search(state, CityDatabase::resourcePath());
}
BENCHMARK(BM_CitySearchResource)->Unit(benchmark::kMicrosecond);

// The same database file the sqlite3 command reads ($BRINDLEX_BENCH_INPUT).
void BM_CitySearchFile(benchmark::State &state)
{
    const char *path = std::getenv("BRINDLEX_BENCH_INPUT");
    if (!path) {
        state.SkipWithError("BRINDLEX_BENCH_INPUT names no cities.db");
        return;
    }
    search(state, QString::fromLocal8Bit(path));
}
BENCHMARK(BM_CitySearchFile)->Unit(benchmark::kMicrosecond);

} // namespace
