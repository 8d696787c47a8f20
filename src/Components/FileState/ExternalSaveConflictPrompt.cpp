#include "Components/FileState/ExternalSaveConflictPrompt.h"

#include "Components/FileState/PromptDialog.h"

#include <QWidget>

ExternalSaveConflictPrompt::ExternalSaveConflictPrompt(QWidget *host,
                                                       ExternalSaveConflictCoordinator *coordinator)
    : QObject(host), m_host(host), m_coordinator(coordinator)
{
    connect(coordinator, &ExternalSaveConflictCoordinator::isPresentedChanged, this,
            &ExternalSaveConflictPrompt::update);
    if (coordinator->isPresented())
        update(true);
}

ExternalSaveConflictPrompt::~ExternalSaveConflictPrompt()
{
    delete m_dialog;
}

void ExternalSaveConflictPrompt::update(bool presented)
{
    PromptDialog::follow(m_dialog, presented, [this] {
        auto *dialog = new PromptDialog(m_host, tr("File Modified Outside Brindlex"),
                                    tr("The file on disk contains newer changes. Reload it, overwrite "
                                       "it with the Brindlex version, or cancel."),
                                    {{tr("Cancel"), PromptDialog::Role::Cancel},
                                     {tr("Reload"), PromptDialog::Role::Normal},
                                     {tr("Overwrite"), PromptDialog::Role::Destructive}});
        connect(dialog, &PromptDialog::answered, this, &ExternalSaveConflictPrompt::answered);
        return dialog;
    });
}

void ExternalSaveConflictPrompt::answered(int index)
{
    if (auto *dialog = m_dialog.data()) {
        m_dialog = nullptr;
        dialog->deleteLater();
    }
    if (!m_coordinator)
        return;
    switch (index) {
    case 0:
        m_coordinator->cancel();
        break;
    case 1:
        m_coordinator->reload();
        break;
    case 2:
        m_coordinator->overwrite();
        break;
    default:
        break;
    }
}

ExternalSaveConflictPrompt *
confirmExternalSaveConflict(QWidget *host, ExternalSaveConflictCoordinator *coordinator)
{
    return new ExternalSaveConflictPrompt(host, coordinator);
}
