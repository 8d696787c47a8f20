#include "Components/DocumentFile/ExternalSaveConflictCoordinator.h"

#include <QTimer>

ExternalSaveConflictCoordinator::ExternalSaveConflictCoordinator(QObject *parent) : QObject(parent) {}

void ExternalSaveConflictCoordinator::setPresented(bool presented)
{
    if (presented == m_isPresented)
        return;
    m_isPresented = presented;
    Q_EMIT isPresentedChanged(presented);
}

void ExternalSaveConflictCoordinator::present(Action overwrite, Action reload, Action cancel)
{
    m_overwrite = std::move(overwrite);
    m_reload = std::move(reload);
    m_cancel = std::move(cancel);
    // Raised on a later turn, never inside this call.
    QTimer::singleShot(0, this, [this] { setPresented(true); });
}

void ExternalSaveConflictCoordinator::clear()
{
    m_overwrite = nullptr;
    m_reload = nullptr;
    m_cancel = nullptr;
    setPresented(false);
}

void ExternalSaveConflictCoordinator::overwrite()
{
    Action action = std::move(m_overwrite);
    clear();
    if (action)
        action();
}

void ExternalSaveConflictCoordinator::reload()
{
    Action action = std::move(m_reload);
    clear();
    if (action)
        action();
}

void ExternalSaveConflictCoordinator::cancel()
{
    Action action = std::move(m_cancel);
    clear();
    if (action)
        action();
}
