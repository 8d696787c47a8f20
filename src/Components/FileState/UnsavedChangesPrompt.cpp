#include "Components/FileState/UnsavedChangesPrompt.h"

#include "Components/FileState/PromptDialog.h"

#include <QWidget>

UnsavedChangesPrompt::UnsavedChangesPrompt(QWidget *host, UnsavedChangesCoordinator *coordinator,
                                           UnsavedChangesCoordinator::SaveAction saveAction)
    : QObject(host), m_host(host), m_coordinator(coordinator), m_saveAction(std::move(saveAction))
{
    connect(coordinator, &UnsavedChangesCoordinator::isPresentedChanged, this,
            &UnsavedChangesPrompt::update);
    if (coordinator->isPresented())
        update(true);
}

UnsavedChangesPrompt::~UnsavedChangesPrompt()
{
    delete m_dialog;
}

void UnsavedChangesPrompt::update(bool presented)
{
    PromptDialog::follow(m_dialog, presented, [this] {
        auto *dialog = new PromptDialog(m_host, tr("Save Changes?"),
                                    tr("The current document has unsaved changes."),
                                    {{tr("Cancel"), PromptDialog::Role::Cancel},
                                     {tr("Discard Changes"), PromptDialog::Role::Destructive},
                                     {tr("Save"), PromptDialog::Role::Normal}});
        connect(dialog, &PromptDialog::answered, this, &UnsavedChangesPrompt::answered);
        return dialog;
    });
}

void UnsavedChangesPrompt::answered(int index)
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
        m_coordinator->discardChanges();
        break;
    case 2:
        m_coordinator->save(m_saveAction);
        break;
    default:
        break;
    }
}

UnsavedChangesPrompt *confirmUnsavedChanges(QWidget *host, UnsavedChangesCoordinator *coordinator,
                                            UnsavedChangesCoordinator::SaveAction saveAction)
{
    return new UnsavedChangesPrompt(host, coordinator, std::move(saveAction));
}
