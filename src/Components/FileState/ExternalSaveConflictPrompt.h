#pragma once

#include "Components/FileState/ExternalSaveConflictCoordinator.h"

#include <QObject>
#include <QPointer>

class PromptDialog;
class QWidget;

// Shows "File Modified Outside Brindlex" over HOST's window while its coordinator asks, and
// routes the answers back to it. A child of HOST; attach one per tool view with
// confirmExternalSaveConflict().
class ExternalSaveConflictPrompt final : public QObject
{
    Q_OBJECT

public:
    ExternalSaveConflictPrompt(QWidget *host, ExternalSaveConflictCoordinator *coordinator);
    ~ExternalSaveConflictPrompt() override;

    // The question on screen, if any.
    [[nodiscard]] PromptDialog *dialog() const { return m_dialog; }

private:
    void update(bool presented);
    void answered(int index);

    QWidget *m_host;
    QPointer<ExternalSaveConflictCoordinator> m_coordinator;
    QPointer<PromptDialog> m_dialog;
};

ExternalSaveConflictPrompt *
confirmExternalSaveConflict(QWidget *host, ExternalSaveConflictCoordinator *coordinator);
