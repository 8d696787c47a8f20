#pragma once

#include "Modules/ModuleFavoritesStore.h"
#include "Navigation/AppEnvironment.h"
#include "Platform/UserDefaults.h"
#include "Services/SystemMetrics.h"
#include "Settings/SettingsManager.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

// The application-wide objects a main window expects, built over the test process's own
// standard defaults, which start empty for every test.
class ShellFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clearDefaults();
        favorites = std::make_unique<ModuleFavoritesStore>(UserDefaults::standard());
        settings = std::make_unique<SettingsManager>(UserDefaults::standard());
        metrics = std::make_unique<SystemMetrics>(
            []() -> std::optional<SystemMetrics::ProcessReading> { return std::nullopt; }, nullptr);
        environment.moduleFavorites = favorites.get();
        environment.settingsManager = settings.get();
        environment.systemMetrics = metrics.get();
    }

    void TearDown() override
    {
        // Deleting one window can delete others it owns (popups, dialogs), so hold guards.
        QList<QPointer<QWidget>> windows;
        for (QWidget *w : QApplication::topLevelWidgets())
            windows.append(w);
        for (const QPointer<QWidget> &w : windows)
            delete w.data();
        testing_support::spinEventLoop(10);
        clearDefaults();
    }

    static void clearDefaults()
    {
        UserDefaults &defaults = UserDefaults::standard();
        for (const QString &key : defaults.allKeys())
            defaults.remove(key);
    }

    // Shows WINDOW and makes it the active window.
    static bool activate(QWidget *window)
    {
        window->show();
        window->raise();
        window->activateWindow();
        return testing_support::waitUntil([window] { return window->isActiveWindow(); }, 3000);
    }

    std::unique_ptr<ModuleFavoritesStore> favorites;
    std::unique_ptr<SettingsManager> settings;
    std::unique_ptr<SystemMetrics> metrics;
    AppEnvironment environment;
};
