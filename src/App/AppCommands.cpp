#include "App/AppCommands.h"

#include "App/MenuCommandRules.h"
#include "App/SoftwareUpdater.h"
#include "Extensions/FocusedValues.h"
#include "Extensions/NotificationNames.h"
#include "Extensions/ProductInfo.h"
#include "Platform/NotificationCenter.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

namespace {

void openLink(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (url.isValid() && !url.scheme().isEmpty())
        QDesktopServices::openUrl(url);
}

// Sends an editing command to whatever has the keyboard focus, when it understands it.
void forwardToFocus(const char *slot)
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return;
    const QByteArray signature = QByteArray(slot) + "()";
    if (focus->metaObject()->indexOfMethod(signature.constData()) >= 0)
        QMetaObject::invokeMethod(focus, slot);
}

} // namespace

AppCommands::AppCommands(Hooks hooks, SoftwareUpdater &updater, QObject *parent)
    : QObject(parent), m_hooks(std::move(hooks)), m_updater(updater)
{
    m_updateModel = new CheckForUpdatesViewModel(updater, this);
    buildApplicationMenu();
    buildFileMenu();
    buildEditMenu();
    buildViewMenu();
    buildHelpMenu();
    connect(&FocusedValues::shared(), &FocusedValues::valuesChanged, this, &AppCommands::refresh);
    connect(&updater, &SoftwareUpdater::checkFinished, this,
            [this](const SoftwareUpdater::Result &result) { showUpdateResult(result); });
    refresh();
}

AppCommands::~AppCommands()
{
    for (QMenu *menu : {m_appMenu, m_fileMenu, m_editMenu, m_viewMenu, m_helpMenu})
        delete menu;
}

void AppCommands::buildApplicationMenu()
{
    m_appMenu = new QMenu(QStringLiteral("Brindlex"));
    m_appMenu->setObjectName(QStringLiteral("applicationMenu"));
    m_appMenu->addAction(tr("About Brindlex"), this, [this] {
        if (m_hooks.showAbout)
            m_hooks.showAbout();
    });
    // The update item stands directly below "About Brindlex".
    m_checkForUpdates = m_appMenu->addAction(QStringLiteral("Check for Updates…"), this,
                                             [this] { m_updater.checkForUpdates(); });
    m_checkForUpdates->setEnabled(m_updateModel->canCheckForUpdates());
    connect(m_updateModel, &CheckForUpdatesViewModel::canCheckForUpdatesChanged, m_checkForUpdates,
            &QAction::setEnabled);
    m_appMenu->addSeparator();
    QAction *settings = m_appMenu->addAction(tr("Settings…"), this, [this] {
        if (m_hooks.showSettings)
            m_hooks.showSettings();
    });
    settings->setShortcut(QKeySequence(QStringLiteral("Ctrl+,")));
    settings->setMenuRole(QAction::PreferencesRole);
    m_appMenu->addSeparator();
    QAction *quit = m_appMenu->addAction(tr("Quit Brindlex"), this, [this] {
        if (m_hooks.quit)
            m_hooks.quit();
    });
    quit->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    quit->setMenuRole(QAction::QuitRole);
}

void AppCommands::buildFileMenu()
{
    m_fileMenu = new QMenu(tr("&File"));
    m_fileMenu->setObjectName(QStringLiteral("fileMenu"));
    // The standard new-window item; Ctrl+N belongs to "Markdown Document".
    QAction *newWindow = m_fileMenu->addAction(tr("New Window"), this, [this] {
        if (m_hooks.newWindow)
            m_hooks.newWindow();
    });
    newWindow->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+N")));

    QMenu *newMenu = m_fileMenu->addMenu(tr("New"));
    newMenu->setObjectName(QStringLiteral("newMenu"));
    for (const MenuCommandRules::DocumentCommand &command : MenuCommandRules::newCommands()) {
        QAction *action = newMenu->addAction(command.title, this, [command] {
            MenuCommandRules::performDocumentCommand(command, FocusedValues::shared(),
                                                     NotificationCenter::defaultCenter());
        });
        if (!command.shortcut.isEmpty())
            action->setShortcut(QKeySequence(command.shortcut));
    }
    QMenu *openMenu = m_fileMenu->addMenu(QStringLiteral("Open…"));
    openMenu->setObjectName(QStringLiteral("openMenu"));
    for (const MenuCommandRules::DocumentCommand &command : MenuCommandRules::openCommands()) {
        QAction *action = openMenu->addAction(command.title, this, [command] {
            MenuCommandRules::performDocumentCommand(command, FocusedValues::shared(),
                                                     NotificationCenter::defaultCenter());
        });
        if (!command.shortcut.isEmpty())
            action->setShortcut(QKeySequence(command.shortcut));
    }
    m_fileMenu->addSeparator();
    m_save = m_fileMenu->addAction(tr("Save"), this, [] {
        MenuCommandRules::performSave(FocusedValues::shared(), NotificationCenter::defaultCenter());
    });
    m_save->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    m_saveAs = m_fileMenu->addAction(QStringLiteral("Save As..."), this, [] {
        MenuCommandRules::performSaveAs(FocusedValues::shared(),
                                        NotificationCenter::defaultCenter());
    });
    m_saveAs->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    m_fileMenu->addSeparator();
    QAction *close = m_fileMenu->addAction(tr("Close Window"), this, [] {
        if (QWidget *window = QApplication::activeWindow())
            window->close();
    });
    close->setShortcut(QKeySequence(QStringLiteral("Ctrl+W")));
}

void AppCommands::buildEditMenu()
{
    m_editMenu = new QMenu(tr("&Edit"));
    m_editMenu->setObjectName(QStringLiteral("editMenu"));
    struct Standard
    {
        QString title;
        const char *slot;
        QKeySequence::StandardKey key;
    };
    const Standard standard[] = {
        {tr("Undo"), "undo", QKeySequence::Undo},
        {tr("Redo"), "redo", QKeySequence::Redo},
        {QString(), nullptr, QKeySequence::UnknownKey},
        {tr("Cut"), "cut", QKeySequence::Cut},
        {tr("Copy"), "copy", QKeySequence::Copy},
        {tr("Paste"), "paste", QKeySequence::Paste},
        {tr("Select All"), "selectAll", QKeySequence::SelectAll},
    };
    for (const Standard &item : standard) {
        if (!item.slot) {
            m_editMenu->addSeparator();
            continue;
        }
        // Text fields take these keys themselves; the menu items serve clicks.
        QAction *action
            = m_editMenu->addAction(item.title, this, [slot = item.slot] { forwardToFocus(slot); });
        action->setShortcut(QKeySequence(item.key));
    }
    m_editMenu->addSeparator();
    m_findMenu = m_editMenu->addMenu(tr("Find"));
    m_findMenu->setObjectName(QStringLiteral("findMenu"));
    const struct
    {
        QString title;
        const QString *notification;
        const char *key;
    } find[] = {
        {tr("Find"), &Notifications::showFind, "Ctrl+F"},
        {tr("Find Next"), &Notifications::findNext, "Ctrl+G"},
        {tr("Find Previous"), &Notifications::findPrevious, "Ctrl+Shift+G"},
    };
    for (const auto &item : find) {
        const QString name = *item.notification;
        QAction *action = m_findMenu->addAction(
            item.title, this, [name] { NotificationCenter::defaultCenter().post(name); });
        action->setShortcut(QKeySequence(QString::fromLatin1(item.key)));
    }
}

void AppCommands::buildViewMenu()
{
    m_viewMenu = new QMenu(tr("&View"));
    m_viewMenu->setObjectName(QStringLiteral("viewMenu"));
    QAction *toggle = m_viewMenu->addAction(tr("Toggle Sidebar"), this, [] {
        NotificationCenter::defaultCenter().post(Notifications::toggleSidebar);
    });
    toggle->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+S")));
    QAction *quickSwitch = m_viewMenu->addAction(tr("Quick Switch"), this, [] {
        NotificationCenter::defaultCenter().post(Notifications::showModuleSwitcher);
    });
    quickSwitch->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
    m_viewMenu->addSeparator();
}

void AppCommands::buildHelpMenu()
{
    m_helpMenu = new QMenu(tr("&Help"));
    m_helpMenu->setObjectName(QStringLiteral("helpMenu"));
    m_helpMenu->addAction(tr("Brindlex Help"), this,
                          [] { openLink(ProductInfo::websiteURL(QStringLiteral("/docs/"))); });
    m_helpMenu->addSeparator();
    m_helpMenu->addAction(tr("Email Support"), this,
                          [] { openLink(ProductInfo::supportMailto()); });
}

void AppCommands::installInto(QMenuBar *bar)
{
    bar->addMenu(m_appMenu);
    bar->addMenu(m_fileMenu);
    bar->addMenu(m_editMenu);
    bar->addMenu(m_viewMenu);
    if (m_workspaceMenu)
        bar->addMenu(m_workspaceMenu);
    bar->addMenu(m_helpMenu);
    m_bars.emplace_back(bar);
}

void AppCommands::setWorkspaceMenu(QMenu *menu)
{
    m_workspaceMenu = menu;
    for (const QPointer<QMenuBar> &bar : m_bars) {
        if (bar && menu)
            bar->insertMenu(m_helpMenu->menuAction(), menu);
    }
}

void AppCommands::refresh()
{
    const std::optional<Module> front = FocusedValues::shared().selectedModule();
    m_save->setEnabled(MenuCommandRules::canSave(front));
    m_saveAs->setEnabled(MenuCommandRules::canSave(front));
    const bool find = MenuCommandRules::supportsFind(front);
    m_findMenu->setEnabled(find);
    m_findMenu->menuAction()->setEnabled(find);
    // A disabled submenu must not fire its shortcuts either.
    for (QAction *action : m_findMenu->actions())
        action->setEnabled(find);
}

QList<QAction *> AppCommands::allActions() const
{
    QList<QAction *> result;
    std::function<void(QMenu *)> walk = [&](QMenu *menu) {
        if (!menu)
            return;
        for (QAction *action : menu->actions()) {
            result << action;
            if (action->menu())
                walk(action->menu());
        }
    };
    for (QMenu *menu :
         {m_appMenu, m_fileMenu, m_editMenu, m_viewMenu, m_workspaceMenu.data(), m_helpMenu})
        walk(menu);
    return result;
}

QAction *AppCommands::action(const QString &text) const
{
    for (QAction *action : allActions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

void AppCommands::showUpdateResult(const SoftwareUpdater::Result &result)
{
    QWidget *parent = QApplication::activeWindow();
    if (const auto *upToDate = std::get_if<SoftwareUpdater::UpToDate>(&result)) {
        QMessageBox::information(
            parent, tr("Check for Updates"),
            tr("You're up to date!\nBrindlex %1 is the newest version available.")
                .arg(upToDate->currentVersion));
    } else if (const auto *available = std::get_if<SoftwareUpdater::UpdateAvailable>(&result)) {
        QMessageBox box(QMessageBox::Information, tr("Check for Updates"),
                        tr("Brindlex %1 is available.").arg(available->item.displayVersion),
                        QMessageBox::NoButton, parent);
        QPushButton *open = available->item.link.isValid()
            ? box.addButton(tr("Open Download Page"), QMessageBox::AcceptRole)
            : nullptr;
        box.addButton(QMessageBox::Close);
        box.exec();
        if (open && box.clickedButton() == open)
            QDesktopServices::openUrl(available->item.link);
    } else if (const auto *failed = std::get_if<SoftwareUpdater::Failed>(&result)) {
        QMessageBox::warning(parent, tr("Check for Updates"), failed->message);
    }
}
