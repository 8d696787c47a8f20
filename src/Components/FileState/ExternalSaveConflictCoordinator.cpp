#include "Components/FileState/ExternalSaveConflictCoordinator.h"

#include <QTimer>

ExternalSaveConflictCoordinator::ExternalSaveConflictCoordinator(QObject *parent) : QObject(parent)
{ }

ExternalSaveConflictCoordinator::~ExternalSaveConflictCoordinator() = default;

void ExternalSaveConflictCoordinator::present(Action overwrite, Action reload, Action cancel)
{
    m_overwriteAction = std::move(overwrite);
    m_reloadAction = std::move(reload);
    m_cancelAction = std::move(cancel);
    const std::uint64_t generation = ++m_generation;
    // The context object drops the raise if the coordinator is gone by then.
    QTimer::singleShot(0, this, [this, generation] {
        if (generation == m_generation)
            setPresented(true);
    });
}

void ExternalSaveConflictCoordinator::overwrite()
{
    answer(&ExternalSaveConflictCoordinator::m_overwriteAction);
}

void ExternalSaveConflictCoordinator::reload()
{
    answer(&ExternalSaveConflictCoordinator::m_reloadAction);
}

void ExternalSaveConflictCoordinator::cancel()
{
    answer(&ExternalSaveConflictCoordinator::m_cancelAction);
}

void ExternalSaveConflictCoordinator::answer(Action ExternalSaveConflictCoordinator::*member)
{
    Action taken = std::move(this->*member);
    // Cleared before the action runs, so an action that presents again raises a fresh question.
    clear();
    if (taken)
        taken();
}

void ExternalSaveConflictCoordinator::clear()
{
    m_overwriteAction = nullptr;
    m_reloadAction = nullptr;
    m_cancelAction = nullptr;
    ++m_generation;
    setPresented(false);
}

void ExternalSaveConflictCoordinator::setPresented(bool presented)
{
    if (m_isPresented == presented)
        return;
    m_isPresented = presented;
    Q_EMIT isPresentedChanged(presented);
}
