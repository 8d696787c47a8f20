#include "Navigation/ModuleView.h"

#include "Navigation/AppEnvironment.h"
#include "Navigation/ModuleSelection.h"
#include "Navigation/ToolViewRegistry.h"

#include <QEvent>
#include <QVBoxLayout>

ModuleView::ModuleView(ModuleSelection *selection, QString windowID,
                       const AppEnvironment *environment, QWidget *parent)
    : QWidget(parent),
      m_selection(selection),
      m_windowID(std::move(windowID)),
      m_environment(environment)
{
    setObjectName(QStringLiteral("moduleView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    build(selection ? selection->selectedModule() : Module(Module::dashboard));
    if (selection)
        connect(selection, &ModuleSelection::selectedModuleChanged, this, &ModuleView::build);
}

void ModuleView::build(Module module)
{
    if (m_view && module == m_shown)
        return;
    ToolViewArguments arguments;
    arguments.environment = m_environment;
    switch (module.viewInput()) {
    case Module::ViewInput::windowID:
        arguments.windowID = m_windowID;
        break;
    case Module::ViewInput::modelContext:
        arguments.modelContainer = m_environment ? m_environment->modelContainer : nullptr;
        break;
    case Module::ViewInput::selection:
        arguments.selection = m_selection;
        break;
    case Module::ViewInput::nothing:
        break;
    }
    // The old view leaves the screen at once and is deleted on the next turn of the loop: the
    // switch may come from inside one of its own event handlers (a dashboard card's click).
    if (m_view) {
        layout()->removeWidget(m_view);
        m_view->hide();
        m_view->deleteLater();
        m_view = nullptr;
    }
    m_shown = module;
    m_view = ToolViewRegistry::makeView(module, arguments, this);
    // A tool names its document through its view's window title.
    m_view->installEventFilter(this);
    layout()->addWidget(m_view);
    m_view->show();
    Q_EMIT toolTitleChanged();
}

QString ModuleView::toolTitle() const
{
    return m_view ? m_view->windowTitle() : QString();
}

bool ModuleView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::WindowTitleChange)
        Q_EMIT toolTitleChanged();
    return QWidget::eventFilter(watched, event);
}
