#include "Components/DocumentFile/UnsavedChangesCoordinator.h"

#include <QPointer>

UnsavedChangesCoordinator::UnsavedChangesCoordinator(QObject *parent) : QObject(parent) {}

void UnsavedChangesCoordinator::setPresented(bool presented)
{
    if (presented == m_isPresented)
        return;
    m_isPresented = presented;
    Q_EMIT isPresentedChanged(presented);
}

void UnsavedChangesCoordinator::request(bool isDirty, Action action)
{
    if (!isDirty) {
        if (action)
            action();
        return;
    }
    // An action still waiting is dropped unrun.
    m_pendingAction = std::move(action);
    m_pendingRequest = ++m_requestCount;
    setPresented(true);
}

void UnsavedChangesCoordinator::save(const SaveRoutine &saveRoutine)
{
    Action action = m_pendingAction;
    const quint64 request = m_pendingRequest;
    setPresented(false);
    if (!saveRoutine)
        return;
    QPointer<UnsavedChangesCoordinator> self(this);
    saveRoutine([self, action = std::move(action), request](bool saved) {
        if (self && self->m_pendingRequest == request) {
            self->m_pendingAction = nullptr;
            self->m_pendingRequest = 0;
        }
        if (saved && action)
            action();
    });
}

void UnsavedChangesCoordinator::discardChanges()
{
    Action action = std::move(m_pendingAction);
    m_pendingAction = nullptr;
    m_pendingRequest = 0;
    setPresented(false);
    if (action)
        action();
}

void UnsavedChangesCoordinator::cancel()
{
    m_pendingAction = nullptr;
    m_pendingRequest = 0;
    setPresented(false);
}
