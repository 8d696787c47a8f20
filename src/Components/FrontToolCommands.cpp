#include "Components/FrontToolCommands.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QShortcutEvent>
#include <QWidget>

#include <algorithm>

namespace {

constexpr const char *kCommandProperty = "brindlexFrontCommand";

QWidget *frontWindow()
{
    if (QWidget *active = QApplication::activeWindow())
        return active;
    QWidget *focus = QApplication::focusWidget();
    return focus ? focus->window() : nullptr;
}

} // namespace

FrontToolCommands &FrontToolCommands::shared()
{
    static auto *instance = new FrontToolCommands(qApp);
    return *instance;
}

FrontToolCommands::FrontToolCommands(QObject *parent) : QObject(parent)
{
    if (qApp) {
        // Focus moving between tools changes what is in front.
        connect(qApp, &QApplication::focusChanged, this, &FrontToolCommands::claimsChanged);
    }
}

FrontToolCommands::~FrontToolCommands() = default;

void FrontToolCommands::claim(QWidget *owner, ToolCommand command, std::function<void()> handler)
{
    if (!owner || !handler)
        return;
    prune();
    const auto existing = std::find_if(m_claims.begin(), m_claims.end(), [&](const Claim &c) {
        return c.owner == owner && c.command == command;
    });
    if (existing != m_claims.end()) {
        existing->handler = std::move(handler);
    } else {
        const bool known = std::any_of(m_claims.begin(), m_claims.end(),
                                       [&](const Claim &c) { return c.owner == owner; });
        m_claims.push_back({owner, command, std::move(handler)});
        if (!known) {
            owner->installEventFilter(this);
            connect(owner, &QObject::destroyed, this, [this] {
                prune();
                Q_EMIT claimsChanged();
            });
        }
    }
    Q_EMIT claimsChanged();
}

void FrontToolCommands::release(QWidget *owner, ToolCommand command)
{
    const auto end = std::remove_if(m_claims.begin(), m_claims.end(), [&](const Claim &c) {
        return c.owner == owner && c.command == command;
    });
    if (end == m_claims.end())
        return;
    m_claims.erase(end, m_claims.end());
    Q_EMIT claimsChanged();
}

bool FrontToolCommands::isClaimed(ToolCommand command) const
{
    return bool(frontHandler(command));
}

bool FrontToolCommands::perform(ToolCommand command)
{
    const std::function<void()> handler = frontHandler(command);
    if (!handler)
        return false;
    handler();
    return true;
}

void FrontToolCommands::route(QAction *action, ToolCommand command, std::function<void()> fallback)
{
    connect(action, &QAction::triggered, this, [this, command, fallback = std::move(fallback)] {
        if (!perform(command) && fallback)
            fallback();
    });
}

void FrontToolCommands::routeShortcut(QAction *action, ToolCommand command,
                                      std::function<void()> fallback)
{
    action->setProperty(kCommandProperty, int(command));
    action->installEventFilter(this);
    connect(action, &QAction::triggered, this, [fallback = std::move(fallback)] {
        if (fallback)
            fallback();
    });
}

const char *FrontToolCommands::focusSlot(ToolCommand command)
{
    switch (command) {
    case ToolCommand::cut:
        return "cut";
    case ToolCommand::copy:
        return "copy";
    case ToolCommand::paste:
        return "paste";
    case ToolCommand::selectAll:
        return "selectAll";
    default:
        return nullptr;
    }
}

bool FrontToolCommands::followsFocusOnly(ToolCommand command)
{
    return focusSlot(command) != nullptr;
}

bool FrontToolCommands::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Shortcut: {
        auto *action = qobject_cast<QAction *>(watched);
        const QVariant command = action ? action->property(kCommandProperty) : QVariant();
        const auto *shortcut = static_cast<QShortcutEvent *>(event);
        if (command.isValid() && action->isEnabled() && !shortcut->isAmbiguous()
            && perform(ToolCommand(command.toInt())))
            return true;
        break;
    }
    case QEvent::Show:
    case QEvent::Hide:
        if (qobject_cast<QWidget *>(watched))
            Q_EMIT claimsChanged();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

const FrontToolCommands::Claim *FrontToolCommands::claimOf(const QWidget *owner,
                                                           ToolCommand command) const
{
    for (const Claim &claim : m_claims) {
        if (claim.owner == owner && claim.command == command && claim.handler)
            return &claim;
    }
    return nullptr;
}

std::function<void()> FrontToolCommands::frontHandler(ToolCommand command) const
{
    QWidget *window = frontWindow();
    if (!window)
        return {};
    QWidget *focus = QApplication::focusWidget();
    if (focus && focus->window() != window)
        focus = nullptr;
    // The focus chain first: the innermost claim wins, and a focused text field keeps its own
    // clipboard slots.
    for (QWidget *widget = focus; widget; widget = widget->parentWidget()) {
        if (const Claim *claim = claimOf(widget, command))
            return claim->handler;
        if (widget == focus) {
            if (const char *slot = focusSlot(command)) {
                const QByteArray signature = QByteArray(slot) + "()";
                if (widget->metaObject()->indexOfMethod(signature.constData()) >= 0) {
                    QPointer<QWidget> target(widget);
                    return [target, slot] {
                        if (target)
                            QMetaObject::invokeMethod(target, slot);
                    };
                }
            }
        }
        if (widget->isWindow())
            break;
    }
    if (followsFocusOnly(command))
        return {};
    for (const Claim &claim : m_claims) {
        if (claim.command == command && claim.owner && claim.handler && claim.owner->isVisible()
            && claim.owner->window() == window)
            return claim.handler;
    }
    return {};
}

void FrontToolCommands::prune()
{
    m_claims.erase(std::remove_if(m_claims.begin(), m_claims.end(),
                                  [](const Claim &c) { return c.owner.isNull(); }),
                   m_claims.end());
}
