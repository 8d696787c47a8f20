// Captures a server's certificate chain as the inspector does.
//   certificate_capture_run HOST PORT [REPEAT]
// REPEAT 1 (the default) prints the chain's names and fingerprints once, as a whole process to
// set beside `openssl s_client -connect HOST:PORT -showcerts`; a larger REPEAT prints the median
// time of one capture inside this process. A capture that fails prints its message and the
// time it took (the time-out check runs it against a server that never answers).
#include "Modules/Network/CertificateTool/RemoteCertificateTool.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <future>
#include <vector>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: certificate_capture_run HOST PORT [REPEAT]\n");
        return 2;
    }
    const QString host = QString::fromLocal8Bit(argv[1]);
    const auto port = quint16(std::atoi(argv[2]));
    const int repeat = argc > 3 ? std::max(1, std::atoi(argv[3])) : 1;
    RemoteCertificateInspector inspector;
    std::vector<double> times;
    for (int i = 0; i < repeat; ++i) {
        std::promise<CertificateCaptureResult> done;
        auto outcome = done.get_future();
        QElapsedTimer clock;
        clock.start();
        inspector.inspect(host, port, [&done](CertificateCaptureResult result) { done.set_value(std::move(result)); });
        const CertificateCaptureResult result = outcome.get();
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        if (!result.ok()) {
            std::printf("%s (after %.3f s)\n", result.error().errorDescription().toUtf8().constData(),
                        times.back() / 1000.0);
            return 1;
        }
        if (repeat == 1) {
            for (const CertificateDetails &certificate : result.value().certificates)
                std::printf("%s\n  %s\n", certificate.subject.toUtf8().constData(),
                            certificate.sha256Fingerprint.toLatin1().constData());
            std::printf("%s\n", result.value().trustMessage.toUtf8().constData());
        }
    }
    if (repeat > 1) {
        std::sort(times.begin(), times.end());
        std::printf("capture: median %.2f ms, fastest %.2f ms, slowest %.2f ms over %d\n", times[times.size() / 2],
                    times.front(), times.back(), repeat);
    }
    return 0;
}
