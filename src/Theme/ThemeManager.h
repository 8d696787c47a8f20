#pragma once

#include "Theme/Theme.h"

#include <QHash>
#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class AppAppearance;
class UserDefaults;

// The application's registry of colour themes and the holder of the current theme, which
// follows the effective appearance: the light theme in light appearance, the dark theme in dark.
// The registry holds the two built-in themes, the theme files among the application's
// resources (":/Themes") and the user's files in <XDG_DATA_HOME>/Brindlex/Themes; a later theme
// of a name replaces an earlier one (user over resource over built-in).
//
// Start-up stays light: creation lists the two folders but parses only files that can hold the
// saved light or dark theme's name; the rest are parsed the first time the registry is asked
// for (the Settings window's lists, a lookup by name). The outcome is the same as reading every
// file at creation. One instance per process; main thread only.
class ThemeManager final : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        // The resource folder; none when the application has no resources at all.
        std::optional<QString> resourceFolder;
        // The user's theme folder, created when themes are loaded.
        std::optional<QString> userFolder;
        // Writes one line of the loader's messages (by default to Qt's log).
        std::function<void(const QString &)> print;
        // Whose isDark() decides the appearance; the shared one when null.
        AppAppearance *appearance = nullptr;

        [[nodiscard]] static Options standard();
    };

    explicit ThemeManager(QObject *parent = nullptr);
    ThemeManager(UserDefaults &defaults, Options options, QObject *parent = nullptr);
    ~ThemeManager() override;

    [[nodiscard]] const Theme &theme() const { return m_theme; }
    [[nodiscard]] const Theme &lightTheme() const { return m_lightTheme; }
    [[nodiscard]] const Theme &darkTheme() const { return m_darkTheme; }

    // Re-reads the saved theme names, then picks the theme for the current appearance.
    void initializeTheme();
    // Picks the theme for the current appearance.
    void appearanceChanged();
    // Makes THEME the theme of SCHEME, and the current one when the application shows that
    // scheme. Nothing is saved.
    void setTheme(const Theme &theme, ColorScheme scheme);

    // Names of the registered themes of type "light" (or "dark"), sorted by code point.
    [[nodiscard]] QStringList lightThemes();
    [[nodiscard]] QStringList darkThemes();
    // The registered theme of a name; "Brindlex Light" and "Brindlex Dark" name the built-ins.
    [[nodiscard]] std::optional<Theme> theme(const QString &name);
    [[nodiscard]] QHash<QString, Theme> availableThemes();

    // Whether every theme file has been read.
    [[nodiscard]] bool hasDiscoveredThemes() const { return m_discovered; }
    // <XDG_DATA_HOME>/Brindlex/Themes.
    [[nodiscard]] static std::optional<QString> userThemesDirectory();

Q_SIGNALS:
    void themeChanged();
    void lightThemeChanged();
    void darkThemeChanged();
    void availableThemesChanged();

private:
    struct ThemeFile
    {
        QString path;
        QString fileName;
        bool parsed = false;
        std::optional<QByteArray> bytes;
        std::optional<Theme> theme;
        QString error;
    };

    void listThemeFiles();
    void listFolder(const QString &folder);
    void loadSavedThemePreferences();
    [[nodiscard]] std::optional<Theme> savedTheme(const QString &name);
    void discoverThemes();
    const ThemeFile &parse(ThemeFile &file);
    [[nodiscard]] static bool mayDeclareName(ThemeFile &file, const QString &name);
    [[nodiscard]] bool isDark() const;
    void applyAppearanceRule();
    void setLightTheme(const Theme &theme);
    void setDarkTheme(const Theme &theme);
    void setCurrentTheme(const Theme &theme);
    [[nodiscard]] QStringList namesOfType(const QString &type);

    UserDefaults &m_defaults;
    Options m_options;
    Theme m_lightTheme;
    Theme m_darkTheme;
    Theme m_theme;
    QHash<QString, Theme> m_availableThemesCache;
    std::vector<ThemeFile> m_files;
    bool m_discovered = false;
};
