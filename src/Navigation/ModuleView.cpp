#include "Navigation/ModuleView.h"

#include "Navigation/AppEnvironment.h"
#include "Navigation/ModuleSelection.h"
#include "Navigation/ToolViewRegistry.h"

#include <QAbstractSpinBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>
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
    // After the event that chose the tool (a sidebar click or key, a link) is done with the
    // keyboard, so typing goes to the tool and not to the list it was chosen from.
    QTimer::singleShot(0, this, [this, view = QPointer<QWidget>(m_view)] {
        if (view && view == m_view && isVisible())
            focusTool();
    });
}

void ModuleView::focusTool()
{
    if (!m_view)
        return;
    QWidget *focused = m_view->window()->focusWidget();
    if (focused && m_view->isAncestorOf(focused) && focused->isVisible())
        return;
    if (QWidget *proxy = m_view->focusProxy()) {
        proxy->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The first text input in the tool's tab order.
    QWidget *candidate = m_view->nextInFocusChain();
    for (int steps = 0; candidate && candidate != m_view && steps < 10000; ++steps) {
        const bool input = qobject_cast<QLineEdit *>(candidate)
            || qobject_cast<QAbstractSpinBox *>(candidate)
            || qobject_cast<QPlainTextEdit *>(candidate) || qobject_cast<QTextEdit *>(candidate);
        if (input && m_view->isAncestorOf(candidate) && candidate->isVisibleTo(m_view)
            && candidate->isEnabled() && (candidate->focusPolicy() & Qt::TabFocus)) {
            candidate->setFocus(Qt::OtherFocusReason);
            return;
        }
        candidate = candidate->nextInFocusChain();
    }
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
