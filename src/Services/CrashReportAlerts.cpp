#include "Services/CrashReportAlerts.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

void useApplicationIcon(QMessageBox &box, QMessageBox::Icon fallback)
{
    const QIcon icon = QApplication::windowIcon();
    if (icon.isNull())
        box.setIcon(fallback);
    else
        box.setIconPixmap(icon.pixmap(64, 64));
}

} // namespace

bool CrashReportAlerts::askToSendReport(const QString &supportEmail)
{
    QMessageBox box(m_parent);
    box.setObjectName(QStringLiteral("crashReportAlert"));
    box.setWindowTitle(QStringLiteral("Brindlex"));
    useApplicationIcon(box, QMessageBox::Warning);
    box.setText(QStringLiteral("Brindlex quit unexpectedly"));
    box.setInformativeText(
        QStringLiteral("A crash report was saved. Send it to %1 so we can investigate "
                       "the problem? You can review the email before it is sent.")
            .arg(supportEmail));
    QPushButton *send = box.addButton(QStringLiteral("Send Report…"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("Not Now"), QMessageBox::RejectRole);
    box.setDefaultButton(send);
    box.exec();
    return box.clickedButton() == send;
}

bool CrashReportAlerts::askToRevealReport(const QString &supportEmail)
{
    QMessageBox box(m_parent);
    box.setObjectName(QStringLiteral("crashReportUnavailableAlert"));
    box.setWindowTitle(QStringLiteral("Brindlex"));
    useApplicationIcon(box, QMessageBox::Information);
    box.setText(QStringLiteral("Unable to compose email"));
    box.setInformativeText(
        QStringLiteral("No email sharing service is available. You can reveal the "
                       "crash report and attach it manually when contacting %1.")
            .arg(supportEmail));
    QPushButton *reveal
        = box.addButton(QStringLiteral("Reveal Crash Report"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(reveal);
    box.exec();
    return box.clickedButton() == reveal;
}
