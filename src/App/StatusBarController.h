#pragma once

#include "Modules/Graphics/ColorTools/ColorPickerManager.h"

#include <QColor>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QMenu;
class QSystemTrayIcon;
class QWidget;

// The application's item in the desktop's tray, kept for the life of the run so the app stays
// reachable after its last window closed: "Open Brindlex...", "Pick Color..." (which hands the
// picked colour to the Color Inspector) and "Quit". Built by setup() on the turn after the
// application entry has finished constructing.
class StatusBarController final : public QObject
{
    Q_OBJECT

public:
    using ColorSamplerFunction = std::function<void(std::function<void(std::optional<QColor>)>)>;

    explicit StatusBarController(ColorPickerManager *pickerManager, QObject *parent = nullptr);
    ~StatusBarController() override;

    // Creates the item and its menu. Without a tray on this desktop there is no item: the
    // application says so once (trayUnavailable) and stays reachable from its windows.
    void setup();
    [[nodiscard]] bool hasStatusItem() const { return m_statusItem != nullptr; }
    [[nodiscard]] QSystemTrayIcon *statusItem() const { return m_statusItem; }
    [[nodiscard]] QMenu *menu() const { return m_menu; }
    [[nodiscard]] ColorPickerManager *pickerManager() const { return m_pickerManager; }

    void openApp();
    void pickColor();
    void quit();

    // The application's windows as the item needs them: opening one when none is open (so
    // "Open Brindlex..." always shows a window) and the frontmost normal main window.
    void setWindowHooks(std::function<void()> ensureMainWindow,
                        std::function<QWidget *()> frontmostWindow)
    {
        m_ensureMainWindow = std::move(ensureMainWindow);
        m_frontmostWindow = std::move(frontmostWindow);
    }
    // The sampler "Pick Color..." shows (tests put in their own).
    void setColorSampler(ColorSamplerFunction sampler) { m_sampler = std::move(sampler); }
    // Hands a picked colour on as the sampler's answer does.
    void colorPicked(const QColor &color);

Q_SIGNALS:
    void trayUnavailable();

private:
    QPointer<ColorPickerManager> m_pickerManager;
    QSystemTrayIcon *m_statusItem = nullptr;
    QMenu *m_menu = nullptr;
    std::function<void()> m_ensureMainWindow;
    std::function<QWidget *()> m_frontmostWindow;
    ColorSamplerFunction m_sampler;
};
