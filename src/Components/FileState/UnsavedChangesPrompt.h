#pragma once

#include "Components/FileState/UnsavedChangesCoordinator.h"

#include <QObject>
#include <QPointer>

class PromptDialog;
class QWidget;

// Shows "Save Changes?" over HOST's window while its coordinator asks, and routes the answers
// back to it ("Save" starts the tool's save routine). A child of HOST; attach one per tool view
// with confirmUnsavedChanges().
class UnsavedChangesPrompt final : public QObject
{
    Q_OBJECT

public:
    UnsavedChangesPrompt(QWidget *host, UnsavedChangesCoordinator *coordinator,
                         UnsavedChangesCoordinator::SaveAction saveAction);
    ~UnsavedChangesPrompt() override;

    // The question on screen, if any.
    [[nodiscard]] PromptDialog *dialog() const { return m_dialog; }

private:
    void update(bool presented);
    void answered(int index);

    QWidget *m_host;
    QPointer<UnsavedChangesCoordinator> m_coordinator;
    UnsavedChangesCoordinator::SaveAction m_saveAction;
    QPointer<PromptDialog> m_dialog;
};

UnsavedChangesPrompt *confirmUnsavedChanges(QWidget *host, UnsavedChangesCoordinator *coordinator,
                                            UnsavedChangesCoordinator::SaveAction saveAction);
