#include "Modules/Network/PortScanner/PortScannerViewModel.h"

#include "Extensions/FileManagerStorage.h"
#include "Platform/AtomicFile.h"
#include "Platform/UserDefaults.h"

#include <QDebug>
#include <QFile>

PortScannerViewModel::PortScannerViewModel(QString windowID, QObject *parent)
    : QObject(parent),
      m_windowID(std::move(windowID)),
      m_service(new PortScannerService(this))
{
}

PortScannerViewModel::~PortScannerViewModel()
{
    stopScan();
}

QString PortScannerViewModel::settingsKey(const char *name) const
{
    return QStringLiteral("portScanner.") + m_windowID + QLatin1Char('.') + QLatin1String(name);
}

void PortScannerViewModel::setString(const char *name, const QString &value)
{
    UserDefaults::standard().setString(settingsKey(name), value);
    Q_EMIT settingsChanged();
}

QString PortScannerViewModel::target() const
{
    return UserDefaults::standard().string(settingsKey("target")).value_or(QString());
}

void PortScannerViewModel::setTarget(const QString &target)
{
    if (target == this->target())
        return;
    setString("target", target);
}

qint64 PortScannerViewModel::scanSpeed() const
{
    return UserDefaults::standard().integer(settingsKey("scanSpeed"), 4);
}

void PortScannerViewModel::setScanSpeed(qint64 speed)
{
    UserDefaults::standard().setInteger(settingsKey("scanSpeed"), speed);
    Q_EMIT settingsChanged();
}

QString PortScannerViewModel::scanTypeRawValue() const
{
    return UserDefaults::standard().string(settingsKey("scanType")).value_or(QStringLiteral("connect"));
}

void PortScannerViewModel::setScanTypeRawValue(const QString &value)
{
    setString("scanType", value);
}

QString PortScannerViewModel::portRangeModeRawValue() const
{
    return UserDefaults::standard()
        .string(settingsKey("portRangeMode"))
        .value_or(QStringLiteral("top100"));
}

void PortScannerViewModel::setPortRangeModeRawValue(const QString &value)
{
    setString("portRangeMode", value);
}

QString PortScannerViewModel::portRange() const
{
    return UserDefaults::standard().string(settingsKey("portRange")).value_or(QString());
}

void PortScannerViewModel::setPortRange(const QString &value)
{
    setString("portRange", value);
}

bool PortScannerViewModel::enableOSDetection() const
{
    return UserDefaults::standard().boolValue(settingsKey("enableOSDetection"), false);
}

void PortScannerViewModel::setEnableOSDetection(bool on)
{
    UserDefaults::standard().setBool(settingsKey("enableOSDetection"), on);
    Q_EMIT settingsChanged();
}

bool PortScannerViewModel::enableVersionDetection() const
{
    return UserDefaults::standard().boolValue(settingsKey("enableVersionDetection"), true);
}

void PortScannerViewModel::setEnableVersionDetection(bool on)
{
    UserDefaults::standard().setBool(settingsKey("enableVersionDetection"), on);
    Q_EMIT settingsChanged();
}

ScanType PortScannerViewModel::scanType() const
{
    return PortScannerTypes::scanType(scanTypeRawValue()).value_or(ScanType::connect);
}

PortRangeMode PortScannerViewModel::portRangeMode() const
{
    return PortScannerTypes::portRangeMode(portRangeModeRawValue()).value_or(PortRangeMode::top100);
}

std::optional<QString> PortScannerViewModel::statusLine() const
{
    if (m_status)
        return m_status;
    if (m_isScanning)
        return QStringLiteral("Scanning\u2026");
    return std::nullopt;
}

bool PortScannerViewModel::canPressScan() const
{
    return m_isScanning || !target().trimmed().isEmpty();
}

void PortScannerViewModel::handleScanAction()
{
    if (m_isScanning)
        stopScan();
    else
        startScan();
}

void PortScannerViewModel::startScan()
{
    if (m_isScanning || target().trimmed().isEmpty())
        return;
    m_isScanning = true;
    Q_EMIT stateChanged();

    PortScanOptions options;
    options.target = target();
    options.scanSpeed = scanSpeed();
    options.scanType = scanType();
    options.portRangeMode = portRangeMode();
    options.portRange = portRange();
    options.enableOSDetection = enableOSDetection();
    options.enableVersionDetection = enableVersionDetection();
    m_service->startScan(
        options,
        [this](const ScanProgress &progress) {
            if (progress.statusMessage && !progress.statusMessage->isEmpty())
                m_status = progress.statusMessage;
            m_results = progress.discoveredPorts;
            saveScanResults();
            Q_EMIT stateChanged();
        },
        [this](const std::optional<PortScannerError> &error) {
            m_isScanning = false;
            if (error) {
                switch (error->kind) {
                case PortScannerError::Kind::nmapNotInstalled:
                    Q_EMIT stateChanged();
                    Q_EMIT installHelpRequested();
                    return;
                case PortScannerError::Kind::noRoot:
                    Q_EMIT stateChanged();
                    Q_EMIT rootHelpRequested();
                    return;
                default:
                    m_status = error->description();
                    break;
                }
            }
            Q_EMIT stateChanged();
        });
}

void PortScannerViewModel::stopScan()
{
    m_service->stopScan();
    if (m_isScanning) {
        m_isScanning = false;
        Q_EMIT stateChanged();
    }
}

QString PortScannerViewModel::copyText(const QList<ScanResult> &results)
{
    QStringList lines;
    lines.reserve(results.size());
    for (const ScanResult &result : results)
        lines << QString::number(result.port) + QStringLiteral("/tcp  ") + result.state
                     + QStringLiteral("  ") + result.service + QStringLiteral("  ")
                     + result.version;
    return lines.join(QLatin1Char('\n'));
}

QString PortScannerViewModel::scanResultsURL() const
{
    return FileManager::storageURL(QStringLiteral("portScannerResults.") + m_windowID
                                   + QStringLiteral(".json"));
}

void PortScannerViewModel::saveScanResults()
{
    if (const auto error = AtomicFile::write(scanResultsURL(), ScanResult::encodeList(m_results)))
        qWarning().noquote() << "Failed to save scan results:" << error->description;
}

void PortScannerViewModel::loadScanResults()
{
    QFile file(scanResultsURL());
    if (!file.open(QIODevice::ReadOnly)) {
        qInfo().noquote() << "No saved scan results or failed to load:" << file.errorString();
        return;
    }
    QString problem;
    const auto results = ScanResult::decodeList(file.readAll(), &problem);
    if (!results) {
        qInfo().noquote() << "No saved scan results or failed to load:" << problem;
        return;
    }
    m_results = *results;
    Q_EMIT stateChanged();
}
