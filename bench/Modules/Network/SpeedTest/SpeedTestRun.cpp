// The speed test's three measurements as the Speed Test runs them, one per process, to set
// beside curl against the same loopback server (speed-beside.py):
//   speed_test_run latency URL | download URL SECONDS | upload URL SECONDS
#include "Modules/Network/SpeedTest/SpeedTestViewModel.h"

#include <QCoreApplication>
#include <QUrl>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: speed_test_run latency|download|upload URL [SECONDS]\n");
        return 2;
    }
    const QByteArray what = argv[1];
    const QUrl url(QString::fromLocal8Bit(argv[2]));
    const double seconds = argc > 3 ? QByteArray(argv[3]).toDouble() : 10;
    SpeedTestViewModel model(nullptr);
    int status = 0;
    auto print = [&status](const char *unit, std::optional<double> value, double scale) {
        if (value)
            std::printf("%.6f %s\n", *value * scale, unit);
        else
            status = 1;
        QCoreApplication::quit();
    };
    if (what == "latency")
        model.measureLatency(url, SpeedTestViewModel::kLatencyAttempts,
                             [&](std::optional<double> v) { print("ms", v, 1000); });
    else if (what == "download")
        model.measureDownloadSpeed(url, seconds, SpeedTestViewModel::kDownloadStreams,
                                   [&](std::optional<double> v) { print("Mbps", v, 1); });
    else if (what == "upload")
        model.measureUploadSpeed(url, seconds, [&](std::optional<double> v) { print("Mbps", v, 1); });
    else
        return 2;
    app.exec();
    return status;
}
