#pragma once

#include "Theme/AppearanceMode.h"

#include <QDialog>
#include <QIcon>
#include <QStringList>
#include <QWidget>

#include <functional>

class AppAppearance;
class FontPanelCoordinator;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QToolButton;
class SettingsManager;
class ThemeManager;
class UserDefaults;

// General tab: the appearance choice (bound to "appearanceMode") and the metrics footer switch.
class GeneralSettingsView final : public QWidget
{
    Q_OBJECT

public:
    GeneralSettingsView(SettingsManager &settings, UserDefaults &defaults, AppAppearance &appearance,
                        QWidget *parent = nullptr);

    [[nodiscard]] QToolButton *appearanceSegment(AppearanceMode mode) const;
    [[nodiscard]] QCheckBox *metricsSwitch() const { return m_metrics; }

    // Sets the application's appearance, then posts appAppearanceChanged.
    void applyAppearance(AppearanceMode mode);

protected:
    void changeEvent(QEvent *event) override;

private:
    void chooseAppearance(const QString &rawValue);
    void showStoredAppearance();
    void styleSegments();

    SettingsManager &m_settings;
    UserDefaults &m_defaults;
    AppAppearance &m_appearance;
    QButtonGroup *m_segments = nullptr;
    QWidget *m_segmentsBox = nullptr;
    QCheckBox *m_metrics = nullptr;
};

// Editor tab: the light and dark themes, the theme backgrounds, the editor font and Vim mode.
class EditorSettingsView final : public QWidget
{
    Q_OBJECT

public:
    EditorSettingsView(ThemeManager &themes, SettingsManager &settings, UserDefaults &defaults,
                       QWidget *parent = nullptr);

    [[nodiscard]] QComboBox *lightThemePicker() const { return m_lightPicker; }
    [[nodiscard]] QComboBox *darkThemePicker() const { return m_darkPicker; }
    [[nodiscard]] QCheckBox *lightBackgroundSwitch() const { return m_lightBackground; }
    [[nodiscard]] QCheckBox *darkBackgroundSwitch() const { return m_darkBackground; }
    [[nodiscard]] QLabel *typefaceLabel() const { return m_typeface; }
    [[nodiscard]] QLabel *sizeLabel() const { return m_size; }
    [[nodiscard]] QToolButton *sizeUpButton() const { return m_sizeUp; }
    [[nodiscard]] QToolButton *sizeDownButton() const { return m_sizeDown; }
    [[nodiscard]] QPushButton *changeFontButton() const { return m_changeFont; }
    [[nodiscard]] QPushButton *resetFontButton() const { return m_resetFont; }
    [[nodiscard]] QCheckBox *vimSwitch() const { return m_vim; }
    [[nodiscard]] FontPanelCoordinator *fontPanelCoordinator() const { return m_fontPanel; }

    [[nodiscard]] const QStringList &availableLightThemes() const { return m_availableLightThemes; }
    [[nodiscard]] const QStringList &availableDarkThemes() const { return m_availableDarkThemes; }

    void loadAvailableThemes();
    void resetFont();
    void showFontPanel();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void chooseTheme(const QString &name, bool light);
    void applyTheme(const QString &name, bool light);
    void stepSize(int direction);
    void showFont();

    ThemeManager &m_themes;
    SettingsManager &m_settings;
    UserDefaults &m_defaults;
    QStringList m_availableLightThemes;
    QStringList m_availableDarkThemes;
    FontPanelCoordinator *m_fontPanel = nullptr;
    QComboBox *m_lightPicker = nullptr;
    QComboBox *m_darkPicker = nullptr;
    QCheckBox *m_lightBackground = nullptr;
    QCheckBox *m_darkBackground = nullptr;
    QLabel *m_typeface = nullptr;
    QLabel *m_size = nullptr;
    QToolButton *m_sizeUp = nullptr;
    QToolButton *m_sizeDown = nullptr;
    QPushButton *m_changeFont = nullptr;
    QPushButton *m_resetFont = nullptr;
    QCheckBox *m_vim = nullptr;
};

// The Settings window: a General and an Editor tab. Every control takes effect the moment it
// is used; there is nothing to confirm or cancel. Owned by the application; one at a time.
class SettingsView final : public QDialog
{
    Q_OBJECT

public:
    // Maps the tabs' symbol names ("gearshape", "doc.text") to icons; set by the shell, which
    // keeps the application's icon set.
    static void setSymbolIconProvider(std::function<QIcon(const QString &symbolName)> provider);

    SettingsView(ThemeManager &themes, SettingsManager &settings, QWidget *parent = nullptr);
    SettingsView(ThemeManager &themes, SettingsManager &settings, UserDefaults &defaults,
                 AppAppearance &appearance, QWidget *parent = nullptr);
    ~SettingsView() override;

    [[nodiscard]] QTabWidget *tabs() const { return m_tabs; }
    [[nodiscard]] GeneralSettingsView *general() const { return m_general; }
    [[nodiscard]] EditorSettingsView *editor() const { return m_editor; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyTabIcons();

    QTabWidget *m_tabs = nullptr;
    GeneralSettingsView *m_general = nullptr;
    EditorSettingsView *m_editor = nullptr;
};
