#pragma once

class ColorPickerManager;
class ModelContainer;
class ModuleFavoritesStore;
class SettingsManager;
class SystemMetrics;
class ThemeManager;

// The application-wide objects every main window hands down to its views (what the views would
// read from their environment): built once by the application entry, never owned here. A view
// built outside the application (a test) may find some of them missing and must cope.
struct AppEnvironment
{
    ColorPickerManager *colorPickerManager = nullptr;
    ThemeManager *themeManager = nullptr;
    SettingsManager *settingsManager = nullptr;
    SystemMetrics *systemMetrics = nullptr;
    ModuleFavoritesStore *moduleFavorites = nullptr;
    // The object store; its main context is what the speed test is handed.
    ModelContainer *modelContainer = nullptr;
};

// The managers of an environment that may be missing (a view built by a test).
inline ThemeManager *themeManagerOf(const AppEnvironment *environment)
{
    return environment ? environment->themeManager : nullptr;
}

inline SettingsManager *settingsManagerOf(const AppEnvironment *environment)
{
    return environment ? environment->settingsManager : nullptr;
}
