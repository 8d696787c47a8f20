// One propagation check as a whole process, for propagation-beside.sh: the servers of a list
// file (lines "@127.0.0.N", as dig takes them) on one port, asked for A through the model and
// the wire resolver, with the sliding window of six.
//   dns_propagation_run PORT NAME LIST_FILE [RUNS]
// With RUNS above 1 each run's time, peak open sockets and resident memory are printed.
#include "Modules/Network/DNS/DNSPropagationModel.h"
#include "Modules/Network/DNS/DNSWireResolver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <unistd.h>

namespace {

long residentKilobytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s PORT NAME LIST_FILE [RUNS]\n", argv[0]);
        return 2;
    }
    const quint16 port = quint16(QByteArray(argv[1]).toUInt());
    const QString name = QString::fromUtf8(argv[2]);
    QFile list(QString::fromUtf8(argv[3]));
    if (!list.open(QIODevice::ReadOnly))
        return 1;
    QList<DNSResolverEndpoint> endpoints;
    for (QByteArray line : list.readAll().split('\n')) {
        line = line.trimmed();
        if (line.startsWith('@'))
            line.remove(0, 1);
        if (line.isEmpty())
            continue;
        const QString address = QString::fromLatin1(line);
        endpoints.append(DNSResolverEndpoint { address, address, address, std::nullopt, std::nullopt,
                                               std::nullopt, std::nullopt, port });
    }
    const int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 1;
    DNSResolverCatalogStore unused(QUrl(), QString(), 3600, 3);
    DNSPropagationModel model(std::make_shared<DNSWireResolver>(5.0), endpoints, &unused);
    int failures = 0;
    for (int run = 0; run < runs; ++run) {
        DNSWireResolver::resetPeakOpenSockets();
        QElapsedTimer clock;
        clock.start();
        model.check(name, DNSQueryScope::a);
        while (model.isLoading())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        failures = 0;
        for (const DNSPropagationResult &r : model.results())
            failures += r.status.kind == DNSPropagationStatus::success && !r.status.records.isEmpty() ? 0 : 1;
        if (runs > 1)
            std::printf("run %d: %lld ms, %d answered, %d failed, peak open sockets %d, resident %ld kB\n",
                        run + 1, clock.elapsed(), int(model.results().size()) - failures, failures,
                        DNSWireResolver::peakOpenSockets(), residentKilobytes());
    }
    return failures == 0 ? 0 : 1;
}
