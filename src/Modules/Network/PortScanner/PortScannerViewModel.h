#pragma once

#include "Modules/Network/PortScanner/PortScannerService.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// The Port Scanner of one window: its settings (user defaults under
// "portScanner.<windowID>."), the last port list (the window's results file, rewritten after
// every report), the status line and the running scan, which never outlives this object.
class PortScannerViewModel final : public QObject
{
    Q_OBJECT

public:
    explicit PortScannerViewModel(QString windowID, QObject *parent = nullptr);
    ~PortScannerViewModel() override;

    [[nodiscard]] const QString &windowID() const { return m_windowID; }
    [[nodiscard]] QString settingsKey(const char *name) const;

    [[nodiscard]] QString target() const;
    void setTarget(const QString &target);
    [[nodiscard]] qint64 scanSpeed() const;
    void setScanSpeed(qint64 speed);
    [[nodiscard]] QString scanTypeRawValue() const;
    void setScanTypeRawValue(const QString &value);
    [[nodiscard]] QString portRangeModeRawValue() const;
    void setPortRangeModeRawValue(const QString &value);
    [[nodiscard]] QString portRange() const;
    void setPortRange(const QString &value);
    [[nodiscard]] bool enableOSDetection() const;
    void setEnableOSDetection(bool on);
    [[nodiscard]] bool enableVersionDetection() const;
    void setEnableVersionDetection(bool on);
    // The stored choices, or connect and top 100 when they name no case.
    [[nodiscard]] ScanType scanType() const;
    [[nodiscard]] PortRangeMode portRangeMode() const;

    [[nodiscard]] const QList<ScanResult> &scanResults() const { return m_results; }
    [[nodiscard]] const std::optional<QString> &status() const { return m_status; }
    [[nodiscard]] bool isScanning() const { return m_isScanning; }
    // What the status line shows, if it shows: the status, or "Scanning…" before the first one.
    [[nodiscard]] std::optional<QString> statusLine() const;
    // Scan is pressable: always while scanning (it stops), else with a non-blank target.
    [[nodiscard]] bool canPressScan() const;

    void handleScanAction();
    void startScan();
    void stopScan();

    // "<port>/tcp  <state>  <service>  <version>" per entry, joined by line feeds.
    [[nodiscard]] static QString copyText(const QList<ScanResult> &results);
    [[nodiscard]] QString copyText() const { return copyText(m_results); }

    [[nodiscard]] QString scanResultsURL() const;
    void saveScanResults();
    void loadScanResults();

    [[nodiscard]] PortScannerService *service() const { return m_service; }

Q_SIGNALS:
    void settingsChanged();
    void stateChanged();
    void installHelpRequested();
    void rootHelpRequested();

private:
    void setString(const char *name, const QString &value);

    QString m_windowID;
    PortScannerService *m_service;
    QList<ScanResult> m_results;
    std::optional<QString> m_status;
    bool m_isScanning = false;
};
