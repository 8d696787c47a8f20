#include "Settings/FontPanelCoordinator.h"

#include "Settings/SettingsManager.h"

#include <QFontDialog>

FontPanelCoordinator::FontPanelCoordinator(QWidget *dialogParent)
    : QObject(dialogParent), m_dialogParent(dialogParent)
{
}

FontPanelCoordinator::~FontPanelCoordinator() = default;

void FontPanelCoordinator::setSettingsManager(SettingsManager *settings)
{
    m_settingsManager = settings;
}

SettingsManager *FontPanelCoordinator::settingsManager() const
{
    return m_settingsManager;
}

QFontDialog *FontPanelCoordinator::panel() const
{
    return m_panel;
}

void FontPanelCoordinator::showPanel(const QFont &font)
{
    if (!m_panel) {
        m_panel = new QFontDialog(m_dialogParent);
        m_panel->setWindowTitle(QStringLiteral("Fonts"));
        // Qt's own dialog reports every change as it is made, as a font panel does.
        m_panel->setOption(QFontDialog::DontUseNativeDialog, true);
        m_panel->setOption(QFontDialog::NoButtons, true);
        m_panel->setModal(false);
        connect(m_panel, &QFontDialog::currentFontChanged, this, &FontPanelCoordinator::changeFont);
    }
    const QSignalBlocker quiet(m_panel);
    m_panel->setCurrentFont(font);
    m_panel->show();
    m_panel->raise();
    m_panel->activateWindow();
}

void FontPanelCoordinator::changeFont(const QFont &font)
{
    if (!m_settingsManager)
        return;
    m_settingsManager->setEditorFontFamily(font.family());
    const double size = font.pointSizeF() > 0 ? font.pointSizeF() : font.pointSize();
    m_settingsManager->setEditorFontSize(size);
}
