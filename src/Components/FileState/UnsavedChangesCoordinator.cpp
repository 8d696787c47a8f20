#include "Components/FileState/UnsavedChangesCoordinator.h"

#include <QPointer>

#include <memory>

UnsavedChangesCoordinator::UnsavedChangesCoordinator(QObject *parent) : QObject(parent) { }

UnsavedChangesCoordinator::~UnsavedChangesCoordinator() = default;

void UnsavedChangesCoordinator::request(bool isDirty, Action action)
{
    if (!isDirty) {
        if (action)
            action();
        return;
    }
    m_pendingAction = std::move(action);
    m_pendingToken = ++m_nextToken;
    setPresented(true);
}

void UnsavedChangesCoordinator::save(const SaveAction &saveAction)
{
    Action taken = m_pendingAction;
    const std::uint64_t takenToken = m_pendingToken;
    setPresented(false);
    if (!saveAction)
        return;

    const QPointer<UnsavedChangesCoordinator> weakSelf(this);
    // Shared so that a routine that calls its completion twice runs the action only once.
    auto completed = std::make_shared<bool>(false);
    saveAction([weakSelf, taken = std::move(taken), takenToken, completed](bool saved) {
        if (*completed)
            return;
        *completed = true;
        // A request made while saving kept a newer action; that one must survive.
        if (weakSelf && weakSelf->m_pendingToken == takenToken)
            weakSelf->clearPendingAction();
        if (saved && taken)
            taken();
    });
}

void UnsavedChangesCoordinator::discardChanges()
{
    Action taken = std::move(m_pendingAction);
    clearPendingAction();
    setPresented(false);
    if (taken)
        taken();
}

void UnsavedChangesCoordinator::cancel()
{
    clearPendingAction();
    setPresented(false);
}

void UnsavedChangesCoordinator::setPresented(bool presented)
{
    if (m_isPresented == presented)
        return;
    m_isPresented = presented;
    Q_EMIT isPresentedChanged(presented);
}

void UnsavedChangesCoordinator::clearPendingAction()
{
    m_pendingAction = nullptr;
    m_pendingToken = 0;
}
