#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>

class UserDefaults;
struct Theme;

// The settings every editor and the window frame read: editor font, Vim key bindings, the
// Markdown preview's type size and line spacing, whether editors paint the theme's background in
// light and in dark appearance, and the sidebar's metrics footer. Each value lives in the user
// defaults under its own key and is written the moment it is assigned; observers hear of a
// property only when its value really changed. One instance, made at start-up, lives until quit.
// Main thread only.
class SettingsManager final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString editorFontFamily READ editorFontFamily WRITE setEditorFontFamily NOTIFY editorFontFamilyChanged)
    Q_PROPERTY(double editorFontSize READ editorFontSize WRITE setEditorFontSize NOTIFY editorFontSizeChanged)
    Q_PROPERTY(bool vimKeybindingsEnabled READ vimKeybindingsEnabled WRITE setVimKeybindingsEnabled NOTIFY vimKeybindingsEnabledChanged)
    Q_PROPERTY(double markdownPreviewFontSize READ markdownPreviewFontSize WRITE setMarkdownPreviewFontSize NOTIFY markdownPreviewFontSizeChanged)
    Q_PROPERTY(double markdownPreviewLineSpacing READ markdownPreviewLineSpacing WRITE setMarkdownPreviewLineSpacing NOTIFY markdownPreviewLineSpacingChanged)
    Q_PROPERTY(bool useThemeBackgroundLight READ useThemeBackgroundLight WRITE setUseThemeBackgroundLight NOTIFY useThemeBackgroundLightChanged)
    Q_PROPERTY(bool useThemeBackgroundDark READ useThemeBackgroundDark WRITE setUseThemeBackgroundDark NOTIFY useThemeBackgroundDarkChanged)
    Q_PROPERTY(bool showMetrics READ showMetrics WRITE setShowMetrics NOTIFY showMetricsChanged)
    Q_PROPERTY(QString settingsID READ settingsID NOTIFY settingsIDChanged)

public:
    static constexpr double kDefaultFontSize = 13.0;
    static constexpr double kDefaultPreviewFontSize = 13.0;
    static constexpr double kDefaultLineSpacing = 1.2;

    // Reads every value from DEFAULTS (the standard defaults when none is given); writes nothing.
    // The desktop's fixed-width font family (monospace without a GUI application).
    [[nodiscard]] static QString defaultFontFamily();

    explicit SettingsManager(QObject *parent = nullptr);
    explicit SettingsManager(UserDefaults &defaults, QObject *parent = nullptr);
    ~SettingsManager() override;

    [[nodiscard]] QString editorFontFamily() const { return m_editorFontFamily; }
    [[nodiscard]] double editorFontSize() const { return m_editorFontSize; }
    [[nodiscard]] bool vimKeybindingsEnabled() const { return m_vimKeybindingsEnabled; }
    [[nodiscard]] double markdownPreviewFontSize() const { return m_markdownPreviewFontSize; }
    [[nodiscard]] double markdownPreviewLineSpacing() const { return m_markdownPreviewLineSpacing; }
    [[nodiscard]] bool useThemeBackgroundLight() const { return m_useThemeBackgroundLight; }
    [[nodiscard]] bool useThemeBackgroundDark() const { return m_useThemeBackgroundDark; }
    [[nodiscard]] bool showMetrics() const { return m_showMetrics; }

    void setEditorFontFamily(const QString &value);
    void setEditorFontSize(double value);
    void setVimKeybindingsEnabled(bool value);
    void setMarkdownPreviewFontSize(double value);
    void setMarkdownPreviewLineSpacing(double value);
    void setUseThemeBackgroundLight(bool value);
    void setUseThemeBackgroundDark(bool value);
    void setShowMetrics(bool value);

    // Family, size and the two background switches joined by "-" ("Monospace-13.0-true-true"):
    // views that must be rebuilt when the font or background choice changes key on it.
    [[nodiscard]] QString settingsID() const;

    // The family at the editor size when it is installed, else the monospaced system font.
    [[nodiscard]] QFont effectiveFont() const;
    // The theme's background when the switch for the current appearance is on and the theme
    // has one; otherwise the platform's text background, resolved now.
    [[nodiscard]] QColor effectiveBackgroundColor(const Theme &theme) const;

    // The shortest decimal form of a size with at least one digit after the point (13 -> "13.0").
    [[nodiscard]] static QString formatNumber(double value);

Q_SIGNALS:
    void editorFontFamilyChanged();
    void editorFontSizeChanged();
    void vimKeybindingsEnabledChanged();
    void markdownPreviewFontSizeChanged();
    void markdownPreviewLineSpacingChanged();
    void useThemeBackgroundLightChanged();
    void useThemeBackgroundDarkChanged();
    void showMetricsChanged();
    void settingsIDChanged();
    // Any property changed.
    void settingsChanged();

private:
    void readAll();
    void changed(void (SettingsManager::*signal)(), bool affectsID);

    UserDefaults &m_defaults;
    QString m_editorFontFamily;
    double m_editorFontSize = kDefaultFontSize;
    bool m_vimKeybindingsEnabled = false;
    double m_markdownPreviewFontSize = kDefaultPreviewFontSize;
    double m_markdownPreviewLineSpacing = kDefaultLineSpacing;
    bool m_useThemeBackgroundLight = true;
    bool m_useThemeBackgroundDark = true;
    bool m_showMetrics = false;
};
