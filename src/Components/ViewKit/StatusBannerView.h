#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

class QLabel;
class QHBoxLayout;
class SettingsManager;
class ThemeManager;

// The kind of notice a banner gives: info serves for good news ("Signature verified").
enum class StatusBannerType { error, warning, info };

// A short notice above or below an editor pane: a full-width strip in the editor's effective
// background colour holding a rounded panel tinted by the kind of notice, with its icon, the
// message (wrapping) and optional action widgets at the trailing end. No close button, no
// timer: the tool shows and hides it. Follows the appearance, the theme and the background
// settings by itself. Either manager may be missing (the platform's text background serves).
class StatusBannerView final : public QWidget
{
    Q_OBJECT
public:
    StatusBannerView(StatusBannerType type, const QString &message, const QList<QWidget *> &actions,
                     ThemeManager *themeManager, SettingsManager *settingsManager, QWidget *parent = nullptr);
    // The same banner without actions.
    StatusBannerView(StatusBannerType type, const QString &message, ThemeManager *themeManager,
                     SettingsManager *settingsManager, QWidget *parent = nullptr);

    void setMessage(const QString &message);
    [[nodiscard]] StatusBannerType type() const { return m_type; }
    [[nodiscard]] QLabel *messageLabel() const { return m_message; }
    [[nodiscard]] QLabel *iconLabel() const { return m_icon; }

    // The choices by type and appearance.
    [[nodiscard]] static QString iconName(StatusBannerType type);
    [[nodiscard]] static QColor iconColor(StatusBannerType type);
    [[nodiscard]] static QColor backgroundColor(StatusBannerType type, bool dark);
    [[nodiscard]] static QColor textColor(bool dark);
    // The message's colour: the text colour darkened by a brightness step of -0.2.
    [[nodiscard]] static QColor messageColor(bool dark);
    [[nodiscard]] QColor effectiveBackgroundColor() const;
    [[nodiscard]] bool isDark() const;
    // Where the tinted panel lies.
    [[nodiscard]] QRect panelRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyAppearance();

    StatusBannerType m_type;
    QPointer<ThemeManager> m_themeManager;
    QPointer<SettingsManager> m_settingsManager;
    QLabel *m_icon = nullptr;
    QLabel *m_message = nullptr;
};
