#pragma once

#include "Modules/Network/DNS/DNSPropagationViewModel.h"

#include <QWidget>

class BusyIndicator;
class CenteredMessageView;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSplitter;
class QStackedWidget;
class QVBoxLayout;
class RobinsonWorldMapView;

// One resolver's row in the list: status icon, name, time, place, and the answer.
class DNSPropagationResultRow final : public QWidget
{
    Q_OBJECT
public:
    explicit DNSPropagationResultRow(QWidget *parent = nullptr);

    void setResult(const DNSPropagationResult &result);
    void setSelected(bool selected);
    [[nodiscard]] const DNSPropagationResult &result() const { return m_result; }
    [[nodiscard]] bool isSelected() const { return m_selected; }
    // The answer lines as shown (record values, or "No record", "Waiting", "Cancelled", the
    // failure's message).
    [[nodiscard]] QStringList resultLines() const;
    [[nodiscard]] QString elapsedText() const;

Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void rebuildStatus();

    DNSPropagationResult m_result;
    bool m_selected = false;
    QStackedWidget *m_statusSlot = nullptr;
    QLabel *m_statusIcon = nullptr;
    BusyIndicator *m_statusBusy = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_elapsed = nullptr;
    QLabel *m_location = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_contentLayout = nullptr;
};

// The propagation half of the DNS inspector: the name, the record type and Check / Cancel
// above; the resolvers' rows on the left and their markers on the world map on the right. The
// DNS inspector builds it with the window's identifier and the name the two halves share, and
// hears of edits to that name through hostnameChanged().
class DNSPropagationView final : public QWidget
{
    Q_OBJECT
public:
    DNSPropagationView(const QString &windowID, const QString &hostname, QWidget *parent = nullptr);
    // For tests: a view over a given resolver and catalogue.
    DNSPropagationView(DNSPropagationViewModel *viewModel, QWidget *parent = nullptr);

    [[nodiscard]] DNSPropagationViewModel *viewModel() const { return m_viewModel; }
    [[nodiscard]] QLineEdit *hostnameField() const { return m_hostname; }
    [[nodiscard]] QComboBox *recordTypeMenu() const { return m_recordType; }
    [[nodiscard]] QPushButton *actionButton() const { return m_action; }
    [[nodiscard]] BusyIndicator *activityIndicator() const { return m_activity; }
    [[nodiscard]] CenteredMessageView *emptyState() const { return m_empty; }
    [[nodiscard]] RobinsonWorldMapView *map() const { return m_map; }
    [[nodiscard]] CenteredMessageView *mapEmptyState() const { return m_mapEmpty; }
    [[nodiscard]] QList<DNSPropagationResultRow *> rows() const { return m_rows; }
    [[nodiscard]] QScrollArea *list() const { return m_list; }
    [[nodiscard]] bool showsResults() const;

    // Replaces the shared name from outside (the other half edited it).
    void setHostname(const QString &hostname);

Q_SIGNALS:
    void hostnameChanged(const QString &hostname);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void build();
    void refreshControls();
    void rebuildRows();
    void refreshRow(int index);
    void refreshContent();
    void refreshMap();
    void applySelection(const std::optional<QString> &id);

    DNSPropagationViewModel *m_viewModel;
    QLineEdit *m_hostname = nullptr;
    QComboBox *m_recordType = nullptr;
    QPushButton *m_action = nullptr;
    QStackedWidget *m_activitySlot = nullptr;
    BusyIndicator *m_activity = nullptr;
    QStackedWidget *m_content = nullptr;
    CenteredMessageView *m_empty = nullptr;
    QSplitter *m_split = nullptr;
    QScrollArea *m_list = nullptr;
    QWidget *m_rowsHost = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    QList<DNSPropagationResultRow *> m_rows;
    QList<QWidget *> m_dividers;
    QStackedWidget *m_mapPane = nullptr;
    RobinsonWorldMapView *m_map = nullptr;
    CenteredMessageView *m_mapEmpty = nullptr;
};
