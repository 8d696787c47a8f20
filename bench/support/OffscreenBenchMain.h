#pragma once

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace bench_support {

// Runs the registered benchmarks inside an offscreen QApplication, with Qt's messages below
// warnings kept out of the results. For the main() of a view benchmark.
inline int runOffscreenBenchmarks(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type >= QtWarningMsg)
            fprintf(stderr, "%s\n", qPrintable(message));
    });
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}

// The same, with the XDG folders (and so the user defaults) in a temporary folder of their own:
// for screens that keep their state there, so the user's own is never touched.
inline int runOffscreenBenchmarksWithPrivateDefaults(int argc, char **argv)
{
    QTemporaryDir home;
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
        qputenv(name, home.path().toUtf8() + '/' + name);
    return runOffscreenBenchmarks(argc, argv);
}

} // namespace bench_support
