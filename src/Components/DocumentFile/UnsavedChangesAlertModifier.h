#pragma once

#include "Components/DocumentFile/UnsavedChangesCoordinator.h"

#include <QObject>
#include <QPointer>

class DocumentAlertDialog;
class QWidget;

// Shows the unsaved-changes question of a coordinator over HOST whenever the coordinator asks:
// "Save Changes?" / "The current document has unsaved changes." with Cancel, "Discard Changes"
// and Save. Lives as long as the host.
class UnsavedChangesAlertModifier final : public QObject
{
    Q_OBJECT
public:
    UnsavedChangesAlertModifier(QWidget *host, UnsavedChangesCoordinator *coordinator,
                                UnsavedChangesCoordinator::SaveRoutine saveAction);

    [[nodiscard]] DocumentAlertDialog *alert() const { return m_alert; }

private:
    void presentedChanged(bool presented);

    QPointer<QWidget> m_host;
    QPointer<UnsavedChangesCoordinator> m_coordinator;
    UnsavedChangesCoordinator::SaveRoutine m_saveAction;
    QPointer<DocumentAlertDialog> m_alert;
};

UnsavedChangesAlertModifier *confirmUnsavedChanges(QWidget *host, UnsavedChangesCoordinator *coordinator,
                                                   UnsavedChangesCoordinator::SaveRoutine saveAction);
