#pragma once

#include "Theme/AppearanceMode.h"

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <QPalette>

#include <optional>

class UserDefaults;

// The application's appearance. "light" and "dark" force an explicit palette; "system" follows
// the desktop's colour scheme as the settings portal reports it (org.freedesktop.appearance
// color-scheme), and, where the portal does not answer or has no preference, the lightness of
// the platform's own palette. Qt 6.4 has no colour-scheme interface, hence this layer.
//
// One shared instance lives on the main thread. isDark() is what the rest of the application
// asks where the design asks whether the effective appearance is the dark one.
class AppAppearance final : public QObject
{
    Q_OBJECT

public:
    [[nodiscard]] static AppAppearance &shared();

    explicit AppAppearance(QObject *parent = nullptr);
    ~AppAppearance() override;

    // Applies a choice at once (palette included). The first call also starts listening to the
    // desktop's setting on the session bus.
    void apply(AppearanceMode mode);
    // Applies the saved "appearanceMode": "light", "dark", and the system for any other text.
    void applySaved(const UserDefaults &defaults);

    [[nodiscard]] AppearanceMode mode() const { return m_mode; }
    [[nodiscard]] bool isDark() const { return m_dark; }
    // The desktop's answer: dark or light, or nothing (no answer yet, no portal, no preference).
    [[nodiscard]] std::optional<bool> desktopPrefersDark() const { return m_desktopPrefersDark; }

    // Listens to the settings portal on BUS and asks for the current scheme; the answer arrives
    // later on the event loop. Safe to call more than once (later calls do nothing).
    void connectToDesktop(const QDBusConnection &bus);

    [[nodiscard]] static QPalette lightPalette();
    [[nodiscard]] static QPalette darkPalette();

Q_SIGNALS:
    // The effective appearance turned light or dark.
    void effectiveAppearanceChanged(bool dark);
    // The desktop's colour scheme changed (whatever the application's own choice is).
    void systemAppearanceChanged();

private Q_SLOTS:
    void portalSettingChanged(const QString &settingNamespace, const QString &key,
                              const QDBusVariant &value);

private:
    void setDesktopScheme(std::optional<uint> scheme);
    void update();
    [[nodiscard]] bool platformPaletteIsDark();

    AppearanceMode m_mode = AppearanceMode::system;
    bool m_dark = false;
    std::optional<bool> m_desktopPrefersDark;
    bool m_connected = false;
    std::optional<QPalette> m_platformPalette;
};
