#pragma once

#include "Modules/Network/PortScanner/NmapOutputParser.h"
#include "Modules/Network/PortScanner/PortScannerTypes.h"
#include "Platform/PseudoTerminalRunner.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

// The choices of one scan, as the window's settings hold them.
struct PortScanOptions
{
    QString target;
    qint64 scanSpeed = 4; // nmap's timing template
    ScanType scanType = ScanType::connect;
    PortRangeMode portRangeMode = PortRangeMode::top100;
    QString portRange; // only for the custom range
    bool enableOSDetection = false;
    bool enableVersionDetection = true;
};

// How a scan that needs root gets it.
enum class PrivilegeRoute {
    notNeeded,
    alreadyRoot, // this process runs as root: nmap inherits it
    capabilities, // nmap carries raw-socket file capabilities: "--privileged"
    sudo, // "sudo -n" in front, since sudo asks this user for no password
    unavailable,
};

// The pieces of an nmap run, kept apart from running it.
namespace NmapCommand {

// Where nmap is looked for: a user default of folders joined by ":", else the system folders.
inline constexpr const char *kSearchPathKey = "portScanner.searchPath";
inline constexpr const char *kSudoPath = "/usr/bin/sudo";
[[nodiscard]] QStringList searchPath();
// The absolute path of nmap on the search path; empty when there is none.
[[nodiscard]] QString findNmap();

// Whether a security.capability value grants CAP_NET_RAW and CAP_NET_ADMIN (permitted).
[[nodiscard]] bool grantsRawSockets(const QByteArray &capabilityXattr);
// Whether the file at PATH (symbolic links followed) carries those capabilities.
[[nodiscard]] bool hasRawSocketCapabilities(const QString &path);
// Whether "sudo -n NMAP --version" runs without asking for a password.
[[nodiscard]] bool sudoRunsWithoutPassword(const QString &nmapPath);

// The route for a scan: tests are made only as far as needed, in this order.
[[nodiscard]] PrivilegeRoute privilegeRoute(bool needsRoot, bool processIsRoot,
                                            const std::function<bool()> &hasCapabilities,
                                            const std::function<bool()> &sudoWorks);

// nmap's arguments after its path: -v, statistics every second, timing, scan type, detection,
// ports, then the target, each as one argument.
[[nodiscard]] QStringList nmapArguments(const PortScanOptions &options, PrivilegeRoute route);
// The program and arguments to run on the terminal: nmap, or sudo with nmap after "-n".
[[nodiscard]] PseudoTerminalRequest request(const PortScanOptions &options,
                                            const QString &nmapPath, PrivilegeRoute route);

} // namespace NmapCommand

// Runs one port scan at a time with the installed nmap on a pseudo-terminal of its own, and
// reports its progress and its end on the object's thread (the main thread).
class PortScannerService final : public QObject
{
    Q_OBJECT

public:
    using ProgressHandler = std::function<void(const ScanProgress &)>;
    // Called exactly once per startScan: nothing on success, else the failure.
    using CompletionHandler = std::function<void(const std::optional<PortScannerError> &)>;

    explicit PortScannerService(QObject *parent = nullptr);
    ~PortScannerService() override;

    // Failures found before nmap starts (not installed, empty or refused target, no root)
    // are reported before this returns; everything else later. A scan still running is
    // stopped first.
    void startScan(const PortScanOptions &options, ProgressHandler progressHandler,
                   CompletionHandler completionHandler);
    // Ends the scan's whole session; the completion then reports cancelled.
    void stopScan();

    [[nodiscard]] bool isRunning() const { return m_runner->isRunning(); }
    [[nodiscard]] const QList<ScanResult> &scanResults() const { return m_parser.results(); }
    // The request of the scan last started (for the settings' tests).
    [[nodiscard]] const PseudoTerminalRequest &lastRequest() const { return m_lastRequest; }

private:
    void handleOutput(const QByteArray &bytes);
    void handleFinished(const ProcessExit &exit);
    void parseText(const QString &text);
    void complete(const std::optional<PortScannerError> &error);

    PseudoTerminalRunner *m_runner;
    NmapOutputReader m_reader;
    NmapOutputParser m_parser;
    ProgressHandler m_progress;
    CompletionHandler m_completion;
    PseudoTerminalRequest m_lastRequest;
    QDateTime m_scanStartTime;
    bool m_wasCancelled = false;
};
