#include "App/StatusBarController.h"

#include "Components/ShellIcons.h"
#include "Extensions/NotificationNames.h"
#include "Modules/Graphics/ColorTools/ColorPickerManager.h"
#include "Platform/ColorSampler.h"
#include "Platform/NotificationCenter.h"

#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidget>

StatusBarController::StatusBarController(ColorPickerManager *pickerManager, QObject *parent)
    : QObject(parent),
      m_pickerManager(pickerManager),
      m_sampler([](std::function<void(std::optional<QColor>)> done) {
          ColorSampler::show(std::move(done));
      })
{ }

StatusBarController::~StatusBarController()
{
    delete m_statusItem;
    delete m_menu;
}

void StatusBarController::setup()
{
    if (m_statusItem)
        return;
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        Q_EMIT trayUnavailable();
        return;
    }
    m_statusItem = new QSystemTrayIcon;
    // A template image: drawn in the tray's text colour.
    const QColor glyph = QApplication::palette().color(QPalette::WindowText);
    QIcon image = shellIcon(QStringLiteral("menubar"), glyph);
    if (image.isNull())
        image = QApplication::windowIcon();
    m_statusItem->setIcon(image);
    m_statusItem->setToolTip(QStringLiteral("Brindlex"));

    m_menu = new QMenu;
    m_menu->addAction(tr("Open Brindlex..."), this, &StatusBarController::openApp);
    m_menu->addSeparator();
    m_menu->addAction(shellIcon(QStringLiteral("eyedropper.halffull"), glyph), tr("Pick Color..."),
                      this, &StatusBarController::pickColor);
    m_menu->addSeparator();
    m_menu->addAction(tr("Quit"), this, &StatusBarController::quit);
    m_statusItem->setContextMenu(m_menu);
    m_statusItem->show();
}

void StatusBarController::openApp()
{
    if (m_ensureMainWindow)
        m_ensureMainWindow();
    NotificationCenter::defaultCenter().postNextTurn(Notifications::showMainWindow);
}

void StatusBarController::pickColor()
{
    if (!m_sampler)
        return;
    QPointer<StatusBarController> self(this);
    m_sampler([self](std::optional<QColor> color) {
        if (self && color)
            self->colorPicked(*color);
    });
}

void StatusBarController::colorPicked(const QColor &color)
{
    // Activate and make the frontmost normal window key, so it is the one that switches.
    if (QWidget *window = m_frontmostWindow ? m_frontmostWindow() : nullptr) {
        window->raise();
        window->activateWindow();
    }
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.postAfter(0.05, Notifications::selectModule,
                     QVariant::fromValue(Module(Module::colorInspector)));
    center.postAfter(0.15, Notifications::setPickedColor, color);
}

void StatusBarController::quit()
{
    QApplication::quit();
}
