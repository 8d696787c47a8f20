#include "Components/DocumentFile/ExternalSaveConflictAlertModifier.h"

#include "Components/DocumentFile/DocumentAlertDialog.h"

#include <QWidget>

ExternalSaveConflictAlertModifier::ExternalSaveConflictAlertModifier(QWidget *host,
                                                                     ExternalSaveConflictCoordinator *coordinator)
    : QObject(host), m_host(host), m_coordinator(coordinator)
{
    connect(coordinator, &ExternalSaveConflictCoordinator::isPresentedChanged, this,
            &ExternalSaveConflictAlertModifier::presentedChanged);
    if (coordinator->isPresented())
        presentedChanged(true);
}

void ExternalSaveConflictAlertModifier::presentedChanged(bool presented)
{
    if (!presented) {
        if (m_alert)
            m_alert->dismiss();
        return;
    }
    if (m_alert || !m_coordinator)
        return;
    QPointer<ExternalSaveConflictCoordinator> coordinator = m_coordinator;
    using Role = DocumentAlertDialog::Role;
    // Return answers Cancel: the two other answers each throw one version away.
    m_alert = new DocumentAlertDialog(
        m_host, tr("File Modified Outside Brindlex"),
        tr("The file on disk contains newer changes. Reload it, overwrite it with the Brindlex version, or cancel."),
        {{tr("Cancel"), Role::Cancel, [coordinator] { if (coordinator) coordinator->cancel(); }},
         {tr("Reload"), Role::Plain, [coordinator] { if (coordinator) coordinator->reload(); }},
         {tr("Overwrite"), Role::Destructive, [coordinator] { if (coordinator) coordinator->overwrite(); }}},
        0);
    // An answered alert goes away at once, so the next question gets a fresh one.
    connect(m_alert, &QDialog::finished, this, [this] {
        if (m_alert)
            m_alert->deleteLater();
        m_alert = nullptr;
    });
    m_alert->open();
}

ExternalSaveConflictAlertModifier *confirmExternalSaveConflict(QWidget *host,
                                                               ExternalSaveConflictCoordinator *coordinator)
{
    return new ExternalSaveConflictAlertModifier(host, coordinator);
}
