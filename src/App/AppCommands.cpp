#include "App/AppCommands.h"

#include "App/MenuCommandRules.h"
#include "App/SoftwareUpdater.h"
#include "Components/FrontToolCommands.h"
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
#include <QTimer>
#include <QUrl>

namespace {

void openLink(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (url.isValid() && !url.scheme().isEmpty())
        QDesktopServices::openUrl(url);
}

} // namespace

AppCommands::AppCommands(Hooks hooks, SoftwareUpdater &updater, QObject *parent)
    : QObject(parent), m_hooks(std::move(hooks)), m_updater(updater)
{
    m_updateModel = new CheckForUpdatesViewModel(updater, this);
    buildFileMenu();
    buildEditMenu();
    buildViewMenu();
    buildHelpMenu();
    connect(&FocusedValues::shared(), &FocusedValues::valuesChanged, this, &AppCommands::refresh);
    // A claim can change while a widget is being torn down; recompute on the next turn too.
    connect(&FrontToolCommands::shared(), &FrontToolCommands::claimsChanged, this, [this] {
        refresh();
        QTimer::singleShot(0, this, &AppCommands::refresh);
    });
    connect(&updater, &SoftwareUpdater::checkFinished, this,
            [this](const SoftwareUpdater::Result &result) { showUpdateResult(result); });
    refresh();
}

AppCommands::~AppCommands()
{
    for (QMenu *menu : {m_fileMenu, m_editMenu, m_viewMenu, m_helpMenu})
        delete menu;
}

void AppCommands::buildFileMenu()
{
    FrontToolCommands &front = FrontToolCommands::shared();
    m_fileMenu = new QMenu(tr("&File"));
    m_fileMenu->setObjectName(QStringLiteral("fileMenu"));
    // The standard new-window item; Ctrl+N belongs to "Markdown Document".
    QAction *newWindow = m_fileMenu->addAction(tr("New Window"), this, [this] {
        if (m_hooks.newWindow)
            m_hooks.newWindow();
    });
    newWindow->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+N")));

    // The items with a shortcut (Ctrl+N, Ctrl+O) hand their key to a tool in front that makes
    // or opens its own documents; a click on an item always makes that item's kind.
    const auto addDocumentItems = [&](QMenu *menu, const auto &commands, ToolCommand command) {
        for (const MenuCommandRules::DocumentCommand &item : commands) {
            QAction *action = menu->addAction(item.title);
            const auto perform = [item] {
                MenuCommandRules::performDocumentCommand(item, FocusedValues::shared(),
                                                         NotificationCenter::defaultCenter());
            };
            if (item.shortcut.isEmpty()) {
                connect(action, &QAction::triggered, this, perform);
                continue;
            }
            action->setShortcut(QKeySequence(item.shortcut));
            front.routeShortcut(action, command, perform);
        }
    };
    QMenu *newMenu = m_fileMenu->addMenu(tr("New"));
    newMenu->setObjectName(QStringLiteral("newMenu"));
    addDocumentItems(newMenu, MenuCommandRules::newCommands(), ToolCommand::newDocument);
    QMenu *openMenu = m_fileMenu->addMenu(QStringLiteral("Open…"));
    openMenu->setObjectName(QStringLiteral("openMenu"));
    addDocumentItems(openMenu, MenuCommandRules::openCommands(), ToolCommand::openFile);

    m_fileMenu->addSeparator();
    m_save = m_fileMenu->addAction(tr("Save"));
    m_save->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    front.route(m_save, ToolCommand::save, [] {
        MenuCommandRules::performSave(FocusedValues::shared(), NotificationCenter::defaultCenter());
    });
    m_saveAs = m_fileMenu->addAction(QStringLiteral("Save As..."));
    m_saveAs->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    front.route(m_saveAs, ToolCommand::saveAs, [] {
        MenuCommandRules::performSaveAs(FocusedValues::shared(),
                                        NotificationCenter::defaultCenter());
    });
    m_fileMenu->addSeparator();
    QAction *close = m_fileMenu->addAction(tr("Close Window"), this, [] {
        if (QWidget *window = QApplication::activeWindow())
            window->close();
    });
    close->setShortcut(QKeySequence(QStringLiteral("Ctrl+W")));
    m_fileMenu->addSeparator();
    // Linux desktops keep Quit at the foot of the File menu.
    QAction *quit = m_fileMenu->addAction(tr("Quit"), this, [this] {
        if (m_hooks.quit)
            m_hooks.quit();
    });
    quit->setObjectName(QStringLiteral("quitAction"));
    quit->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    quit->setMenuRole(QAction::QuitRole);
}

void AppCommands::buildEditMenu()
{
    FrontToolCommands &front = FrontToolCommands::shared();
    m_editMenu = new QMenu(tr("&Edit"));
    m_editMenu->setObjectName(QStringLiteral("editMenu"));
    struct Standard
    {
        QString title;
        std::optional<ToolCommand> command;
        const char *slot;
        QKeySequence::StandardKey key;
    };
    const Standard standard[] = {
        {tr("Undo"), std::nullopt, "undo", QKeySequence::Undo},
        {tr("Redo"), std::nullopt, "redo", QKeySequence::Redo},
        {QString(), std::nullopt, nullptr, QKeySequence::UnknownKey},
        {tr("Cut"), ToolCommand::cut, nullptr, QKeySequence::Cut},
        {tr("Copy"), ToolCommand::copy, nullptr, QKeySequence::Copy},
        {tr("Paste"), ToolCommand::paste, nullptr, QKeySequence::Paste},
        {tr("Select All"), ToolCommand::selectAll, nullptr, QKeySequence::SelectAll},
    };
    for (const Standard &item : standard) {
        if (!item.slot && !item.command) {
            m_editMenu->addSeparator();
            continue;
        }
        // Text fields take these keys themselves; the menu items serve clicks and widgets
        // that claim the command (the CSV grid's copy and paste).
        QAction *action = m_editMenu->addAction(item.title);
        action->setShortcut(QKeySequence(item.key));
        if (item.command) {
            front.route(action, *item.command, {});
        } else {
            connect(action, &QAction::triggered, this, [slot = item.slot] {
                QWidget *focus = QApplication::focusWidget();
                const QByteArray signature = QByteArray(slot) + "()";
                if (focus && focus->metaObject()->indexOfMethod(signature.constData()) >= 0)
                    QMetaObject::invokeMethod(focus, slot);
            });
        }
    }
    m_editMenu->addSeparator();
    m_findMenu = m_editMenu->addMenu(tr("Find"));
    m_findMenu->setObjectName(QStringLiteral("findMenu"));
    const struct
    {
        QString title;
        ToolCommand command;
        const QString *notification;
        const char *key;
    } find[] = {
        {tr("Find"), ToolCommand::find, &Notifications::showFind, "Ctrl+F"},
        {tr("Find Next"), ToolCommand::findNext, &Notifications::findNext, "Ctrl+G"},
        {tr("Find Previous"), ToolCommand::findPrevious, &Notifications::findPrevious,
         "Ctrl+Shift+G"},
    };
    for (const auto &item : find) {
        const QString name = *item.notification;
        QAction *action = m_findMenu->addAction(item.title);
        action->setShortcut(QKeySequence(QString::fromLatin1(item.key)));
        front.route(action, item.command,
                    [name] { NotificationCenter::defaultCenter().post(name); });
    }
    m_editMenu->addSeparator();
    QAction *settings = m_editMenu->addAction(tr("Settings…"), this, [this] {
        if (m_hooks.showSettings)
            m_hooks.showSettings();
    });
    settings->setObjectName(QStringLiteral("settingsAction"));
    settings->setShortcut(QKeySequence(QStringLiteral("Ctrl+,")));
    settings->setMenuRole(QAction::PreferencesRole);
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
    m_helpMenu->addSeparator();
    // About and the update check sit at the foot of Help, as Linux applications keep them.
    m_helpMenu->addAction(tr("About Brindlex"), this, [this] {
        if (m_hooks.showAbout)
            m_hooks.showAbout();
    });
    // The update item stands directly below "About Brindlex".
    m_checkForUpdates = m_helpMenu->addAction(QStringLiteral("Check for Updates…"), this,
                                              [this] { m_updater.checkForUpdates(); });
    m_checkForUpdates->setEnabled(m_updateModel->canCheckForUpdates());
    connect(m_updateModel, &CheckForUpdatesViewModel::canCheckForUpdatesChanged, m_checkForUpdates,
            &QAction::setEnabled);
}

void AppCommands::installInto(QMenuBar *bar)
{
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
    const FrontToolCommands &claims = FrontToolCommands::shared();
    m_save->setEnabled(MenuCommandRules::canSave(front) || claims.isClaimed(ToolCommand::save));
    m_saveAs->setEnabled(MenuCommandRules::canSave(front)
                         || claims.isClaimed(ToolCommand::saveAs));
    const bool find
        = MenuCommandRules::supportsFind(front) || claims.isClaimed(ToolCommand::find);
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
         {m_fileMenu, m_editMenu, m_viewMenu, m_workspaceMenu.data(), m_helpMenu})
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
