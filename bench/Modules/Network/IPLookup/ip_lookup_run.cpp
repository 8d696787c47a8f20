// Times IP lookups as the tool runs them: the file checked (and opened, memory-mapped, when it is
// new or changed), searched, the entry converted and the rows made; on a pool thread, as the
// tool does.
//   ip_lookup_run DB ADDRESS [REPEAT]
// With REPEAT 1 it is one whole-process lookup (beside `mmdblookup --file DB --ip ADDRESS`);
// otherwise it prints the median of REPEAT lookups, and of the same steps done as mmdblookup
// does them (open, search, entry data list dumped to /dev/null, close), in this process.
#include "Modules/Network/IPLookup/MaxMindDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThreadPool>

#include <maxminddb.h>

#include <algorithm>
#include <cstdio>
#include <future>
#include <vector>

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

bool mmdblookupSteps(const QByteArray &path, const QByteArray &address, FILE *sink)
{
    MMDB_s database;
    if (MMDB_open(path.constData(), MMDB_MODE_MMAP, &database) != MMDB_SUCCESS)
        return false;
    int gai = 0;
    int error = 0;
    MMDB_lookup_result_s result = MMDB_lookup_string(&database, address.constData(), &gai, &error);
    if (gai == 0 && error == MMDB_SUCCESS && result.found_entry) {
        MMDB_entry_data_list_s *list = nullptr;
        if (MMDB_get_entry_data_list(&result.entry, &list) == MMDB_SUCCESS)
            MMDB_dump_entry_data_list(sink, list, 2);
        MMDB_free_entry_data_list(list);
    }
    MMDB_close(&database);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: ip_lookup_run DB ADDRESS [REPEAT]\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const QString address = QString::fromLocal8Bit(argv[2]);
    const int repeat = argc > 3 ? std::max(1, std::atoi(argv[3])) : 1;
    const auto lookupOnPool = [&] {
        std::promise<IPLocationRows> done;
        auto rows = done.get_future();
        QThreadPool::globalInstance()->start([&] {
            const auto outcome = MaxMindDatabase::lookup(path, address);
            done.set_value(std::holds_alternative<QVariantMap>(outcome)
                               ? IPLocationRows::fromRecord(std::get<QVariantMap>(outcome))
                               : IPLocationRows {});
        });
        return rows.get();
    };
    if (repeat == 1) {
        for (const auto &[label, value] : lookupOnPool().rows)
            std::printf("%s: %s\n", label.toUtf8().constData(), value.toUtf8().constData());
        return 0;
    }
    std::vector<double> ours;
    std::vector<double> here;
    std::vector<double> steps;
    FILE *sink = std::fopen("/dev/null", "w");
    const QByteArray file = path.toLocal8Bit();
    const QByteArray text = address.toUtf8();
    for (int i = 0; i < repeat; ++i) {
        QElapsedTimer clock;
        clock.start();
        const IPLocationRows rows = lookupOnPool();
        ours.push_back(double(clock.nsecsElapsed()) / 1000.0);
        clock.restart();
        const auto direct = MaxMindDatabase::lookup(path, address);
        const IPLocationRows directRows = std::holds_alternative<QVariantMap>(direct)
                                              ? IPLocationRows::fromRecord(std::get<QVariantMap>(direct))
                                              : IPLocationRows {};
        here.push_back(double(clock.nsecsElapsed()) / 1000.0);
        clock.restart();
        mmdblookupSteps(file, text, sink);
        steps.push_back(double(clock.nsecsElapsed()) / 1000.0);
        if (rows.rows.isEmpty() && i == 0)
            std::fprintf(stderr, "note: %s is not in the database\n", argv[2]);
    }
    std::fclose(sink);
    std::printf("lookup (pool thread, rows made): median %.1f us\n", median(ours));
    std::printf("lookup (this thread, rows made): median %.1f us\n", median(here));
    std::printf("mmdblookup's steps in process:   median %.1f us\n", median(steps));
    std::printf("ratio: %.2f\n", median(ours) / median(steps));
    return 0;
}
