#pragma once

#include "Components/DocumentFile/ExternalSaveConflictCoordinator.h"

#include <QObject>
#include <QPointer>

class DocumentAlertDialog;
class QWidget;

// Shows the save-conflict question of a coordinator over HOST whenever the coordinator asks:
// "File Modified Outside Brindlex" with Cancel, Reload and Overwrite. Lives as long as the host.
class ExternalSaveConflictAlertModifier final : public QObject
{
    Q_OBJECT
public:
    ExternalSaveConflictAlertModifier(QWidget *host, ExternalSaveConflictCoordinator *coordinator);

    [[nodiscard]] DocumentAlertDialog *alert() const { return m_alert; }

private:
    void presentedChanged(bool presented);

    QPointer<QWidget> m_host;
    QPointer<ExternalSaveConflictCoordinator> m_coordinator;
    QPointer<DocumentAlertDialog> m_alert;
};

ExternalSaveConflictAlertModifier *confirmExternalSaveConflict(QWidget *host,
                                                               ExternalSaveConflictCoordinator *coordinator);
