#pragma once
// What the screen benchmarks share: settings and themes over private defaults, and a wait that
// keeps the event loop turning.

#include "Navigation/AppEnvironment.h"
#include "Platform/UserDefaults.h"
#include "Settings/SettingsManager.h"
#include "Theme/ThemeManager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <functional>

namespace bench_support {

struct Managers
{
    QTemporaryDir dir;
    UserDefaults defaults {dir.filePath(QStringLiteral("defaults.json"))};
    SettingsManager settings {defaults};
    ThemeManager themes {defaults, [this] {
                             ThemeManager::Options options;
                             options.userFolder = dir.filePath(QStringLiteral("Themes"));
                             options.print = [](const QString &) {};
                             return options;
                         }()};
    AppEnvironment environment {nullptr, &themes, &settings};
};

inline Managers &managers()
{
    static Managers instance;
    return instance;
}

inline void spinUntil(const std::function<bool()> &done, int timeoutMs = 120000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace bench_support
