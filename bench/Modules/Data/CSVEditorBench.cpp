// The CSV editor on large documents: opening a 100 MB file of a million rows (time to the first
// rows shown, time to the whole document, memory held), and the cost of one cell edit on a
// 10-row and on a 1,000,000-row document.
#include "Modules/Data/CSV/CSVEditorViewModel.h"
#include "Modules/Data/CSV/CSVParser.h"
#include "support/BenchInput.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <unistd.h>

namespace {

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

// A CSV file of exactly ROWS data rows, each made of two of gen-data's CSV rows side by side
// (about 110 bytes a row, so a million rows make the 100 MB file), cached.
QString csvWithRows(qint64 rows)
{
    const QString source = bench_support::inputFile(QStringLiteral("csv"), QStringLiteral("100"),
                                                    QStringLiteral("csv"));
    if (source.isEmpty())
        return {};
    const QString target = QFileInfo(source).path() + QStringLiteral("/csv-rows-")
        + QString::number(rows) + QStringLiteral("-wide.csv");
    if (QFileInfo::exists(target))
        return target;
    const CSVDocument document = CSVParser::parseUtf8(bench_support::readAll(source));
    if (document.rows.isEmpty())
        return {};
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write((document.headers.join(QLatin1Char(',')) + QLatin1Char(',')
                + document.headers.join(QStringLiteral("2,")) + QLatin1Char('2'))
                   .toUtf8());
    for (qint64 i = 0; i < rows; ++i) {
        const auto cells = document.rows.at(i % document.rows.size()).cells.toList()
            + document.rows.at((i + 1) % document.rows.size()).cells.toList();
        QStringList escaped;
        for (const QString &cell : cells)
            escaped << (cell.contains(QLatin1Char(',')) || cell.contains(QLatin1Char('"'))
                                || cell.contains(QLatin1Char('\n'))
                            ? QLatin1Char('"')
                                + QString(cell).replace(QLatin1Char('"'), QStringLiteral("\"\""))
                                + QLatin1Char('"')
                            : cell);
        file.write("\n");
        file.write(escaped.join(QLatin1Char(',')).toUtf8());
    }
    return target;
}

void waitFor(const std::function<bool()> &done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

void BM_CSVEditorOpen100MB(benchmark::State &state)
{
    const QString path = csvWithRows(1'000'000);
    if (path.isEmpty()) {
        state.SkipWithError("no input file");
        return;
    }
    const double fileBytes = double(QFileInfo(path).size());
    double firstRowsMs = 0, wholeMs = 0, heldMB = 0;
    for (auto _ : state) {
        const qint64 before = residentBytes();
        auto *model = new CSVEditorViewModel(QUuid::createUuid().toString(QUuid::WithoutBraces));
        QElapsedTimer timer;
        timer.start();
        qint64 firstRows = -1;
        QObject::connect(model, &CSVEditorViewModel::previewChanged, [&] {
            if (model->preview() && firstRows < 0)
                firstRows = timer.elapsed();
        });
        model->loadFile(path);
        waitFor([&] { return !model->isLoading() && model->hasDocument(); });
        const qint64 whole = timer.elapsed();
        CSVEditorViewModel::flushDraftWrites();
        const qint64 after = residentBytes();
        if (firstRows < 0)
            firstRows = whole;
        firstRowsMs += double(firstRows);
        wholeMs += double(whole);
        heldMB += double(after - before) / 1e6;
        state.counters["rows"] = double(model->document().rows.size());
        delete model;
    }
    const double n = double(state.iterations());
    state.counters["first_rows_ms"] = firstRowsMs / n;
    state.counters["whole_ms"] = wholeMs / n;
    state.counters["held_MB"] = heldMB / n;
    state.counters["file_MB"] = fileBytes / 1e6;
    state.counters["held_per_file_byte"] = heldMB / n / (fileBytes / 1e6);
}
BENCHMARK(BM_CSVEditorOpen100MB)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_CSVEditorCellEdit(benchmark::State &state)
{
    const qint64 rows = state.range(0);
    const QString path = csvWithRows(rows);
    if (path.isEmpty()) {
        state.SkipWithError("no input file");
        return;
    }
    CSVEditorViewModel model(QUuid::createUuid().toString(QUuid::WithoutBraces));
    model.loadFile(path);
    waitFor([&] { return !model.isLoading() && model.hasDocument(); });
    // The draft written after the load shares the rows until it is on disk.
    CSVEditorViewModel::flushDraftWrites();
    qint64 i = 0;
    for (auto _ : state) {
        // What the grid does for a committed cell: write it, then report the change (which
        // schedules the draft from a snapshot) and mark the document dirty.
        const qint64 row = (i * 7919) % rows;
        model.editableDocument().rows.mutableAt(row).cells.set(1, QStringLiteral("edit %1").arg(i));
        model.documentDidChange();
        model.setDirty(true);
        ++i;
    }
    CSVEditorViewModel::flushDraftWrites();
    state.counters["rows"] = double(model.document().rows.size());
}
BENCHMARK(BM_CSVEditorCellEdit)
    ->Arg(10)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(200);

} // namespace
