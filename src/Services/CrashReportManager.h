#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QProcess;

// Offers, once per launch, the newest crash report of this application that the user has not
// been offered yet, and on request opens a new e-mail to support in the user's mail client
// (through xdg-email, run with an argument list) with the report attached; the application
// sends nothing itself. Reports are the "ips" and "crash" files of the crash-report folder
// (StorageLocations::crashReportsDirectory(), or the folder the setting "crashReports.directory"
// names) that name the bundle identifier. The names of reports already handled are kept under
// "crashReports.seenReportNames"; reports present when the feature first runs are never offered.
//
// The application delegate owns one manager; the questions are asked through a Presenter
// (modal alerts in the application, a stand-in in tests).
class CrashReportManager final : public QObject
{
    Q_OBJECT

public:
    class Presenter
    {
    public:
        virtual ~Presenter() = default;
        // "Brindlex quit unexpectedly": true for "Send Report…", false for "Not Now".
        virtual bool askToSendReport(const QString &supportEmail) = 0;
        // "Unable to compose email": true for "Reveal Crash Report", false for "Cancel".
        virtual bool askToRevealReport(const QString &supportEmail) = 0;
    };

    static constexpr const char *kSeenReportsDefaultsKey = "crashReports.seenReportNames";
    static constexpr const char *kDirectoryDefaultsKey = "crashReports.directory";

    explicit CrashReportManager(QString supportEmail, QObject *parent = nullptr);
    ~CrashReportManager() override;

    [[nodiscard]] const QString &supportEmail() const { return m_supportEmail; }
    [[nodiscard]] QString seenReportsDefaultsKey() const;

    // Not owned; without one, every question is answered "Not Now" / "Cancel".
    void setPresenter(Presenter *presenter) { m_presenter = presenter; }
    // The versions named in the mail ("Unknown" when empty).
    void setVersions(const QString &shortVersion, const QString &buildVersion);
    // The bundle identifier reports must name (default: StorageLocations::bundleIdentifier()).
    void setBundleIdentifier(const QString &identifier) { m_bundleIdentifier = identifier; }

    // Checks for an unseen report and asks about the newest one. Main thread only.
    void presentPendingCrashReportIfNeeded();

    // The folder looked in.
    [[nodiscard]] QString reportsDirectory() const;
    // This application's reports, newest first (paths).
    [[nodiscard]] QStringList matchingCrashReports() const;
    // Whether PATH is a report of the application BUNDLE_IDENTIFIER.
    [[nodiscard]] static bool isBrindlexCrashReport(const QString &path,
                                                    const QString &bundleIdentifier);
    // The content modification time, else the creation time, else the distant past.
    [[nodiscard]] static QDateTime reportDate(const QString &path);

    // The mail's text and xdg-email's arguments for REPORT.
    [[nodiscard]] QString mailBody() const;
    [[nodiscard]] QStringList composeArguments(const QString &report) const;

    // Opens a new mail for REPORT; falls back to the "Unable to compose email" question when
    // no mail composer is found or it fails.
    void composeEmail(const QString &report);

    // Shows PATH selected in the file manager (its folder when that cannot be done).
    static void revealFile(const QString &path);

Q_SIGNALS:
    // The mail composer ended: true when it opened the mail.
    void composeFinished(bool opened);

private:
    void presentEmailUnavailable(const QString &report);

    const QString m_supportEmail;
    QString m_bundleIdentifier;
    QString m_shortVersion;
    QString m_buildVersion;
    Presenter *m_presenter = nullptr;
    // The composer that is running, kept until it ends.
    QPointer<QProcess> m_activeComposer;
};
