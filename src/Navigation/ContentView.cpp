#include "Navigation/ContentView.h"

#include "Navigation/ModuleUsage.h"
#include "Components/IconButton.h"
#include "Navigation/ModuleSwitcherView.h"
#include "Components/ShellIcons.h"
#include "Extensions/NotificationNames.h"
#include "Extensions/SystemColors.h"
#include "Navigation/AppEnvironment.h"
#include "Navigation/ModuleSelection.h"
#include "Navigation/ModuleView.h"
#include "Navigation/SidebarView.h"
#include "Navigation/ToolViewRegistry.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"

#include "Storage/MigrationManager.h"
#include "Workspaces/WorkspaceRepository.h"
#include "Workspaces/WorkspaceWindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QSplitter>
#include <QUuid>
#include <QVBoxLayout>

namespace {

struct InspectorLayout
{
    const char *label;
    const char *image;
    const char *help;
    int minimum;
    int ideal;
    int maximum;
};

std::optional<InspectorLayout> inspectorLayout(Module module)
{
    switch (module) {
    case Module::regex:
        return InspectorLayout {"Help", "icons8-help", "Toggle regex cheat sheet.", 300, 400, 500};
    case Module::colorInspector:
        return InspectorLayout {
            "Palettes", "icons8-color-palette", "Toggle palette inspector.", 260, 320, 420};
    default:
        return std::nullopt;
    }
}

// A flat bar across the top of the window, drawn in the window colour over a hairline.
class HeaderBar final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Window));
        p.fillRect(QRect(0, height() - 1, width(), 1), SystemColors::separator(palette()));
    }
};

// A button that shows ACTION (its icon, tooltip, visibility and checked state) and runs it.
IconButton *actionButton(QAction *action, QWidget *parent)
{
    auto *button = new IconButton(parent);
    button->setObjectName(action->objectName());
    button->setFixedSize(28, 24);
    const auto sync = [button, action] {
        button->setIcon(action->icon());
        button->setToolTip(action->toolTip());
        button->setAccessibleName(action->text());
        button->setCheckable(action->isCheckable());
        button->setChecked(action->isChecked());
        button->setEnabled(action->isEnabled());
        button->setVisible(action->isVisible());
    };
    sync();
    QObject::connect(action, &QAction::changed, button, sync);
    QObject::connect(button, &IconButton::clicked, action, [action] { action->trigger(); });
    return button;
}

} // namespace

ContentView::ContentView(std::optional<QString> initialWindowID, const AppEnvironment *environment,
                         QString restoredWindowID, QWidget *parent)
    : QMainWindow(parent),
      m_initialWindowID(std::move(initialWindowID)),
      m_environment(environment),
      m_windowID(std::move(restoredWindowID))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("mainWindow"));
    resize(1200, 780);
    setMinimumSize(720, 480);
    m_selection = new ModuleSelection(this);

    // The window's toolbar: the sidebar toggle at the leading edge, the inspector's at the
    // trailing edge. Its buttons run the two actions, which hold no shortcut (the View menu's
    // Toggle Sidebar does).
    const QColor glyph = SystemColors::secondaryLabel(palette());
    m_sidebarToggle = new QAction(shellIcon(QStringLiteral("sidebar.leading"), glyph),
                                  tr("Toggle Sidebar"), this);
    m_sidebarToggle->setObjectName(QStringLiteral("toggleSidebarButton"));
    m_sidebarToggle->setToolTip(tr("Toggle sidebar."));
    connect(m_sidebarToggle, &QAction::triggered, this, &ContentView::toggleSidebar);
    m_inspectorToggle = new QAction(this);
    m_inspectorToggle->setObjectName(QStringLiteral("toggleInspectorButton"));
    m_inspectorToggle->setCheckable(true);
    connect(m_inspectorToggle, &QAction::triggered, this,
            [this] { setInspectorPresented(!m_isInspectorPresented); });
    m_toolbar = new HeaderBar(this);
    m_toolbar->setObjectName(QStringLiteral("mainToolbar"));
    auto *toolbarLayout = new QHBoxLayout(m_toolbar);
    toolbarLayout->setContentsMargins(8, 4, 8, 4);
    toolbarLayout->setSpacing(4);
    toolbarLayout->addWidget(actionButton(m_sidebarToggle, m_toolbar));
    toolbarLayout->addStretch();
    toolbarLayout->addWidget(actionButton(m_inspectorToggle, m_toolbar));

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("mainSplitter"));
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setHandleWidth(1);
    m_sidebar = new SidebarView(m_selection, environment, m_splitter);
    m_sidebar->setMinimumWidth(200);
    m_detail = new QWidget(m_splitter);
    m_detail->setObjectName(QStringLiteral("detailColumn"));
    m_detail->setAutoFillBackground(true);
    m_detailLayout = new QVBoxLayout(m_detail);
    m_detailLayout->setContentsMargins(0, 0, 0, 0);
    m_detailLayout->setSpacing(0);
    m_inspectorColumn = new QWidget(m_splitter);
    m_inspectorColumn->setObjectName(QStringLiteral("inspectorColumn"));
    auto *inspectorLayoutBox = new QVBoxLayout(m_inspectorColumn);
    inspectorLayoutBox->setContentsMargins(0, 0, 0, 0);
    m_inspectorColumn->hide();
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setStretchFactor(2, 0);
    m_splitter->setSizes({220, 980, 0});
    auto *central = new QWidget(this);
    auto *centralLayout = new QVBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    centralLayout->setSpacing(0);
    centralLayout->addWidget(m_toolbar);
    centralLayout->addWidget(m_splitter, 1);
    setCentralWidget(central);

    applyColors();
    buildToolHost();
    connect(m_selection, &ModuleSelection::selectedModuleChanged, this,
            &ContentView::selectedModuleChanged);
    observeNotifications();
    updateInspector();
    updateTitle();
}

ContentView::~ContentView()
{
    FocusedValues::shared().resignFocusedScene(this);
}

Module ContentView::selectedModule() const
{
    return m_selection->selectedModule();
}

void ContentView::setSelectedModule(Module module)
{
    m_selection->setSelectedModule(module);
}

QString ContentView::title() const
{
    if (selectedModule() == Module::dashboard)
        return QStringLiteral("Brindlex");
    // A document tool's own title (its file's name) stands in for the tool's.
    if (m_moduleView && m_moduleView->shownModule() == selectedModule()
        && !m_moduleView->toolTitle().isEmpty())
        return m_moduleView->toolTitle();
    return selectedModule().title();
}

void ContentView::updateTitle()
{
    // The platform's subtitle (the saved workspace's name) joins the title on this desktop.
    const QString subtitleText = subtitle();
    setWindowTitle(subtitleText.isEmpty() ? title()
                                          : title() + QStringLiteral(" — ") + subtitleText);
}

bool ContentView::isKeyWindow() const
{
    return isActiveWindow();
}

void ContentView::buildToolHost()
{
    // The host's identity is the window identifier: a new identifier means a new host, and
    // every tool view in it reads the state of the new identifier.
    if (m_moduleView) {
        m_detailLayout->removeWidget(m_moduleView);
        m_moduleView->hide();
        // Until it is deleted the old host must not build tools for the old identifier.
        QObject::disconnect(m_selection, nullptr, m_moduleView, nullptr);
        m_moduleView->deleteLater();
    }
    m_moduleView = new ModuleView(m_selection, m_windowID, m_environment, m_detail);
    connect(m_moduleView, &ModuleView::toolTitleChanged, this, &ContentView::updateTitle);
    m_detailLayout->addWidget(m_moduleView);
    if (m_inspector) {
        delete m_inspector;
        m_inspector = nullptr;
        updateInspector();
    }
}

void ContentView::setWindowID(const QString &windowID)
{
    if (windowID == m_windowID)
        return;
    m_windowID = windowID;
    buildToolHost();
    refreshWorkspaceName();
    synchronizeRegistration();
    FocusedValues::shared().sceneValuesChanged(this);
    Q_EMIT windowIDChanged(m_windowID);
}

void ContentView::applyInitialWindowID()
{
    if (m_didApplyInitialWindowID)
        return;
    if (!m_initialWindowID || m_initialWindowID->isEmpty())
        return;
    m_didApplyInitialWindowID = true;
    if (m_windowID != *m_initialWindowID)
        setWindowID(*m_initialWindowID);
}

void ContentView::ensureWindowID()
{
    if (!m_windowID.isEmpty()) {
        return;
    }
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    setWindowID(id);
}

void ContentView::sceneBecameActive()
{
    applyInitialWindowID();
    ensureWindowID();
    MigrationManager::migrateIfNeeded(m_windowID, UserDefaults::standard());
    restoreSidebarVisibility();
}

void ContentView::refreshWorkspaceName()
{
    const auto metadata = WorkspaceRepository::workspace(m_windowID);
    m_workspaceName = metadata ? std::optional<QString>(metadata->name) : std::nullopt;
    updateTitle();
}

void ContentView::synchronizeRegistration()
{
    if (!m_hostingWindow)
        return;
    const std::optional<QString> target = WorkspaceRepository::isWorkspaceSaved(m_windowID)
        ? std::optional<QString>(m_windowID)
        : std::nullopt;
    if (m_registeredWorkspaceID) {
        if (!target) {
            unregister();
            return;
        }
        if (*target == *m_registeredWorkspaceID)
            return;
    } else if (!target) {
        return;
    }
    unregister();
    WorkspaceWindowRegistry::shared().registerWindow(*target, m_hostingWindow);
    m_registeredWorkspaceID = target;
}

void ContentView::unregister()
{
    if (!m_registeredWorkspaceID)
        return;
    WorkspaceWindowRegistry::shared().unregisterWindow(*m_registeredWorkspaceID, m_hostingWindow);
    m_registeredWorkspaceID.reset();
}

QString ContentView::sidebarKey() const
{
    return QStringLiteral("navigation.") + m_windowID + QStringLiteral(".sidebar.isVisible");
}

void ContentView::setColumnVisibility(ColumnVisibility visibility)
{
    m_sidebar->setVisible(visibility == ColumnVisibility::all);
    if (visibility == m_columnVisibility)
        return;
    m_columnVisibility = visibility;
    // Saved whenever it changes, a restore included.
    if (!m_windowID.isEmpty())
        UserDefaults::standard().setBool(sidebarKey(), visibility != ColumnVisibility::detailOnly);
}

void ContentView::toggleSidebar()
{
    setColumnVisibility(m_columnVisibility == ColumnVisibility::all ? ColumnVisibility::detailOnly
                                                                    : ColumnVisibility::all);
}

void ContentView::restoreSidebarVisibility()
{
    if (m_windowID.isEmpty())
        return;
    UserDefaults &defaults = UserDefaults::standard();
    const bool visible = !defaults.contains(sidebarKey()) || defaults.boolValue(sidebarKey());
    setColumnVisibility(visible ? ColumnVisibility::all : ColumnVisibility::detailOnly);
}

void ContentView::setInspectorPresented(bool presented)
{
    if (presented == m_isInspectorPresented)
        return;
    m_isInspectorPresented = presented;
    // Saved only for the tool selected now: switching tools never overwrites the state of the
    // tool being left.
    if (selectedModule().hasInspector())
        ModuleUsage::saveInspectorState(selectedModule(), presented);
    updateInspector();
}

void ContentView::updateInspector()
{
    const Module module = selectedModule();
    const std::optional<InspectorLayout> layout = inspectorLayout(module);
    m_inspectorToggle->setVisible(layout.has_value());
    if (layout) {
        m_inspectorToggle->setText(QString::fromLatin1(layout->label));
        m_inspectorToggle->setToolTip(QString::fromLatin1(layout->help));
        m_inspectorToggle->setIcon(
            shellIcon(QString::fromLatin1(layout->image), SystemColors::secondaryLabel(palette())));
    }
    m_inspectorToggle->setChecked(m_isInspectorPresented);
    const bool show = layout && m_isInspectorPresented;
    if (show) {
        if (!m_inspector || m_inspector->property("module").value<Module>() != module) {
            delete m_inspector;
            ToolViewArguments arguments;
            arguments.environment = m_environment;
            m_inspector = ToolViewRegistry::makeInspector(module, arguments, m_inspectorColumn);
            m_inspector->setProperty("module", QVariant::fromValue(module));
            m_inspectorColumn->layout()->addWidget(m_inspector);
        }
        m_inspectorColumn->setMinimumWidth(layout->minimum);
        m_inspectorColumn->setMaximumWidth(layout->maximum);
        const bool wasHidden = m_inspectorColumn->isHidden();
        m_inspectorColumn->show();
        if (wasHidden) {
            QList<int> sizes = m_splitter->sizes();
            if (sizes.size() == 3) {
                const int total = sizes[1] + sizes[2];
                sizes[2] = layout->ideal;
                sizes[1] = std::max(200, total - layout->ideal);
                m_splitter->setSizes(sizes);
            }
        }
    } else {
        m_inspectorColumn->hide();
        if (m_inspector) {
            delete m_inspector;
            m_inspector = nullptr;
        }
    }
}

void ContentView::selectedModuleChanged(Module module)
{
    m_isInspectorPresented = module.hasInspector() ? ModuleUsage::getSavedInspectorState(module) : false;
    updateInspector();
    ModuleUsage::recordLastAccess(module);
    updateTitle();
    FocusedValues::shared().sceneValuesChanged(this);
}

void ContentView::setShowModuleSwitcher(bool show)
{
    if (show == (m_switcher != nullptr))
        return;
    if (show) {
        m_switcher = new ModuleSwitcherView(m_selection, this);
        connect(m_switcher, &ModuleSwitcherView::dismissRequested, this,
                [this] { setShowModuleSwitcher(false); });
        m_switcher->show();
        m_switcher->raise();
        m_switcher->searchField()->setFocus();
    } else {
        ModuleSwitcherView *switcher = m_switcher;
        m_switcher = nullptr;
        switcher->hide();
        // Later: closing may come from one of its own rows' click handlers.
        switcher->deleteLater();
        if (m_moduleView)
            m_moduleView->setFocus();
    }
}

void ContentView::observeNotifications()
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(
        Notifications::selectModule, this, [this](const NotificationCenter::Notification &n) {
            if (!isKeyWindow() || n.object.metaType() != QMetaType::fromType<Module>())
                return;
            setSelectedModule(n.object.value<Module>());
        });
    center.addObserver(Notifications::showModuleSwitcher, this, [this](const auto &) {
        if (isKeyWindow())
            setShowModuleSwitcher(true);
    });
    center.addObserver(Notifications::toggleSidebar, this,
                       [this](const auto &) { toggleSidebar(); });
    center.addObserver(Notifications::workspaceMetadataChanged, this, [this](const auto &) {
        refreshWorkspaceName();
        ++m_workspaceMenuRefresh;
        FocusedValues::shared().sceneValuesChanged(this);
        synchronizeRegistration();
    });
}

void ContentView::applyColors()
{
    // The tool area is drawn in the control background, the frame around it in the window colour.
    QPalette detailPalette = m_detail->palette();
    detailPalette.setColor(QPalette::Window, SystemColors::controlBackground(palette()));
    m_detail->setPalette(detailPalette);
    m_sidebarToggle->setIcon(
        shellIcon(QStringLiteral("sidebar.leading"), SystemColors::secondaryLabel(palette())));
    updateInspector();
}

bool ContentView::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ApplicationPaletteChange:
    case QEvent::PaletteChange:
        if (m_detail)
            applyColors();
        break;
    case QEvent::WindowActivate:
        FocusedValues::shared().setFocusedScene(this, this);
        sceneBecameActive();
        break;
    case QEvent::WindowDeactivate:
        FocusedValues::shared().resignFocusedScene(this);
        break;
    default:
        break;
    }
    return QMainWindow::event(event);
}

void ContentView::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_appeared)
        return;
    m_appeared = true;
    applyInitialWindowID();
    refreshWorkspaceName();
    ModuleUsage::recordLastAccess(selectedModule());
    // A desktop without a window manager may never activate the window; it still needs its
    // identity before its tools store anything.
    sceneBecameActive();
    m_hostingWindow = this;
    synchronizeRegistration();
    // The keyboard starts in the tool's main input; a tool without one leaves it in the tool
    // list.
    if (m_moduleView)
        m_moduleView->focusTool();
    QWidget *focused = focusWidget();
    if (!m_moduleView || !focused || !m_moduleView->isAncestorOf(focused))
        m_sidebar->list()->setFocus(Qt::OtherFocusReason);
}

void ContentView::closeEvent(QCloseEvent *event)
{
    unregister();
    QMainWindow::closeEvent(event);
}
