// One port scan as the Port Scanner runs it (nmap found, started on its own terminal, every
// line parsed), as a whole process to time beside nmap run directly with the same arguments:
//   port_scan_run TARGET PORTS [SPEED]
#include "Modules/Network/PortScanner/PortScannerService.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: port_scan_run TARGET PORTS [SPEED]\n");
        return 2;
    }
    PortScanOptions options;
    options.target = QString::fromLocal8Bit(argv[1]);
    options.portRangeMode = PortRangeMode::custom;
    options.portRange = QString::fromLocal8Bit(argv[2]);
    options.scanSpeed = argc > 3 ? QByteArray(argv[3]).toLongLong() : 4;
    PortScannerService service;
    int status = 0;
    qsizetype ports = 0;
    service.startScan(
        options, [&ports](const ScanProgress &p) { ports = p.discoveredPorts.size(); },
        [&status](const std::optional<PortScannerError> &error) {
            if (error) {
                std::fprintf(stderr, "%s\n", qPrintable(error->description()));
                status = 1;
            }
            QCoreApplication::quit();
        });
    if (!service.isRunning())
        return status;
    app.exec();
    std::printf("%lld ports\n", static_cast<long long>(ports));
    return status;
}
