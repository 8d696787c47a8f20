#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The scan types the scanner offers; the raw value is what the window's settings keep.
enum class ScanType { connect, syn };
// Which ports a scan covers; in this order in the settings.
enum class PortRangeMode { all, top100, top1000, custom };
// The phase named by nmap's periodic timing line.
enum class ScanPhase { syn, connect, service, nse };

namespace PortScannerTypes {
[[nodiscard]] QString rawValue(ScanType type);
[[nodiscard]] QString rawValue(PortRangeMode mode);
[[nodiscard]] QString rawValue(ScanPhase phase);
[[nodiscard]] std::optional<ScanType> scanType(const QString &rawValue);
[[nodiscard]] std::optional<PortRangeMode> portRangeMode(const QString &rawValue);
[[nodiscard]] bool needsRoot(ScanType type, bool osDetection);
} // namespace PortScannerTypes

// One TCP port a scan reported.
struct ScanResult
{
    qint64 port = 0;
    QString state;
    QString service = QStringLiteral("unknown");
    QString version;

    [[nodiscard]] QString id() const { return QString::number(port); }
    bool operator==(const ScanResult &) const = default;

    // The results file: a JSON array of {"port", "state", "service", "version"} in list order.
    [[nodiscard]] static QByteArray encodeList(const QList<ScanResult> &results);
    // Every key is required with its type; any fault fails the whole list, with ERROR set.
    [[nodiscard]] static std::optional<QList<ScanResult>> decodeList(const QByteArray &bytes,
                                                                     QString *error = nullptr);
};

// One progress report of a running scan.
struct ScanProgress
{
    double percentComplete = 0.0;
    std::optional<ScanPhase> phase;
    std::optional<QString> statusMessage;
    QList<ScanResult> discoveredPorts;
};

// Why a scan did not finish successfully.
struct PortScannerError
{
    enum class Kind {
        scanFailed, // the scanner could not be started; detail says why
        noRoot,
        nmapNotInstalled,
        targetEmpty,
        cancelled,
        targetRefused, // starts with "-", so nmap would read it as an option
        nmapFailed, // nmap ended with an error; detail holds its exit and message
    };
    Kind kind = Kind::scanFailed;
    QString detail;

    // The sentence the status line shows.
    [[nodiscard]] QString description() const;
};
