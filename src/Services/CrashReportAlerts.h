#pragma once

#include "Services/CrashReportManager.h"

class QWidget;

// The crash-report questions as modal alerts with the application's icon.
class CrashReportAlerts final : public CrashReportManager::Presenter
{
public:
    explicit CrashReportAlerts(QWidget *parent = nullptr) : m_parent(parent) { }

    bool askToSendReport(const QString &supportEmail) override;
    bool askToRevealReport(const QString &supportEmail) override;

private:
    QWidget *m_parent;
};
