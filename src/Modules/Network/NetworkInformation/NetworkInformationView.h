#pragma once

#include "Modules/Network/NetworkInformation/NetworkInformationModel.h"

#include <QWidget>

class BusyIndicator;
class QLabel;
class QToolButton;

// This machine's network at a glance: public and local address, netmask, gateway, DNS servers
// and hardware address, each copyable. Read afresh whenever the view appears and on Refresh;
// nothing is kept. Main thread.
class NetworkInformationView final : public QWidget
{
    Q_OBJECT
public:
    explicit NetworkInformationView(NetworkInformationSources sources = NetworkInformationSources::system(),
                                    QWidget *parent = nullptr);

    [[nodiscard]] NetworkInformationModel *model() const { return m_model; }
    [[nodiscard]] QToolButton *refreshButton() const { return m_refresh; }
    // The shown value and copy button of a row ("Public IP", "Local IP", ..., "MAC Address").
    [[nodiscard]] QLabel *valueLabel(const QString &row) const;
    [[nodiscard]] QToolButton *copyButton(const QString &row) const;
    [[nodiscard]] BusyIndicator *publicIPSpinner() const { return m_spinner; }

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Row
    {
        QString title;
        QLabel *value = nullptr;
        QToolButton *copy = nullptr;
    };

    void refresh();
    void restyle();

    NetworkInformationModel *m_model;
    QToolButton *m_refresh = nullptr;
    QList<Row> m_rows;
    BusyIndicator *m_spinner = nullptr;
    QLabel *m_publicHelp = nullptr;
    QList<QLabel *> m_headers;
};
