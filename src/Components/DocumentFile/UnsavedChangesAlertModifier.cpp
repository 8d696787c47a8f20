#include "Components/DocumentFile/UnsavedChangesAlertModifier.h"

#include "Components/DocumentFile/DocumentAlertDialog.h"

#include <QWidget>

UnsavedChangesAlertModifier::UnsavedChangesAlertModifier(QWidget *host, UnsavedChangesCoordinator *coordinator,
                                                         UnsavedChangesCoordinator::SaveRoutine saveAction)
    : QObject(host), m_host(host), m_coordinator(coordinator), m_saveAction(std::move(saveAction))
{
    connect(coordinator, &UnsavedChangesCoordinator::isPresentedChanged, this,
            &UnsavedChangesAlertModifier::presentedChanged);
    if (coordinator->isPresented())
        presentedChanged(true);
}

void UnsavedChangesAlertModifier::presentedChanged(bool presented)
{
    if (!presented) {
        if (m_alert)
            m_alert->dismiss();
        return;
    }
    if (m_alert || !m_coordinator)
        return;
    QPointer<UnsavedChangesCoordinator> coordinator = m_coordinator;
    const UnsavedChangesCoordinator::SaveRoutine saveAction = m_saveAction;
    using Role = DocumentAlertDialog::Role;
    m_alert = new DocumentAlertDialog(
        m_host, tr("Save Changes?"), tr("The current document has unsaved changes."),
        {{tr("Cancel"), Role::Cancel, [coordinator] { if (coordinator) coordinator->cancel(); }},
         {tr("Discard Changes"), Role::Destructive, [coordinator] { if (coordinator) coordinator->discardChanges(); }},
         {tr("Save"), Role::Plain, [coordinator, saveAction] { if (coordinator) coordinator->save(saveAction); }}},
        2);
    // An answered alert goes away at once, so the next question gets a fresh one.
    connect(m_alert, &QDialog::finished, this, [this] {
        if (m_alert)
            m_alert->deleteLater();
        m_alert = nullptr;
    });
    m_alert->open();
}

UnsavedChangesAlertModifier *confirmUnsavedChanges(QWidget *host, UnsavedChangesCoordinator *coordinator,
                                                   UnsavedChangesCoordinator::SaveRoutine saveAction)
{
    return new UnsavedChangesAlertModifier(host, coordinator, std::move(saveAction));
}
