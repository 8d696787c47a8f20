#pragma once

#include <QFont>
#include <QObject>
#include <QPointer>

class QFontDialog;
class QWidget;
class SettingsManager;

// The target of the font panel (a non-modal font dialog): every font the user picks there is
// written to the editor font family and size at once. Holds the settings manager weakly.
class FontPanelCoordinator final : public QObject
{
    Q_OBJECT

public:
    explicit FontPanelCoordinator(QWidget *dialogParent);
    ~FontPanelCoordinator() override;

    void setSettingsManager(SettingsManager *settings);
    [[nodiscard]] SettingsManager *settingsManager() const;

    // Shows the panel with FONT selected and brings it to the front.
    void showPanel(const QFont &font);
    [[nodiscard]] QFontDialog *panel() const;

public Q_SLOTS:
    // Applies a font chosen in the panel.
    void changeFont(const QFont &font);

private:
    QPointer<SettingsManager> m_settingsManager;
    QPointer<QWidget> m_dialogParent;
    QPointer<QFontDialog> m_panel;
};
