#pragma once

#include "Components/ViewKit/ActivityButton.h"

#include <QWidget>

class PortScannerViewModel;
class QDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;

// The Port Scanner of one window: the target, the settings popover, Scan/Stop, the port table,
// Copy, the status line and the two help sheets. It shows the model and forwards to it.
class PortScannerView final : public QWidget
{
    Q_OBJECT

public:
    explicit PortScannerView(const QString &windowID, QWidget *parent = nullptr);
    ~PortScannerView() override;

    [[nodiscard]] PortScannerViewModel *model() const { return m_model; }
    [[nodiscard]] QLineEdit *targetField() const { return m_target; }
    [[nodiscard]] QPushButton *scanButton() const { return m_scan; }
    [[nodiscard]] QPushButton *settingsButton() const { return m_settings; }
    [[nodiscard]] QToolButton *copyButton() const { return m_copy; }
    [[nodiscard]] QTableWidget *table() const { return m_table; }
    [[nodiscard]] QLabel *statusLabel() const { return m_status; }
    [[nodiscard]] QFrame *settingsPopover() const { return m_popover; }

    void openSettings();
    void copyScanResults();
    // The help sheets (also opened when a scan needs them).
    QDialog *showInstallHelp();
    QDialog *showRootHelp();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void refresh();

    PortScannerViewModel *m_model;
    QLineEdit *m_target = nullptr;
    QPushButton *m_settings = nullptr;
    ActivityButton *m_scan = nullptr;
    QToolButton *m_copy = nullptr;
    QTableWidget *m_table = nullptr;
    QFrame *m_statusDivider = nullptr;
    QLabel *m_status = nullptr;
    QFrame *m_popover = nullptr;
};
