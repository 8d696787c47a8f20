#pragma once

#include "Storage/ModelContainer.h"

#include <QWidget>

#include <optional>

class ActivitySpinner;
class QComboBox;
class QDialog;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class SpeedGaugeView;
class SpeedTestViewModel;

// One measurement: its symbol, the number and the unit.
class MetricView final : public QWidget
{
    Q_OBJECT
public:
    MetricView(const QString &icon, const QString &unit, QWidget *parent = nullptr);
    void setValue(std::optional<double> value);
    [[nodiscard]] QString valueText() const;
    [[nodiscard]] bool isMuted() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyColours();

    QString m_iconName;
    QString m_unit;
    std::optional<double> m_value;
    QLabel *m_icon;
    QLabel *m_number;
    QLabel *m_unitLabel;
};

// The Speed Test: the gauge, the three tiles, the server picker with Closest and Start Test on
// the left; the history of complete tests as cards on the right.
class SpeedTestView final : public QWidget
{
    Q_OBJECT
public:
    explicit SpeedTestView(ModelContainer *store, QWidget *parent = nullptr);

    [[nodiscard]] SpeedTestViewModel *model() const { return m_model; }
    [[nodiscard]] SpeedGaugeView *gauge() const { return m_gauge; }
    [[nodiscard]] MetricView *latencyTile() const { return m_latency; }
    [[nodiscard]] MetricView *downloadTile() const { return m_download; }
    [[nodiscard]] MetricView *uploadTile() const { return m_upload; }
    [[nodiscard]] QComboBox *serverPicker() const { return m_picker; }
    [[nodiscard]] QPushButton *closestButton() const { return m_closest; }
    [[nodiscard]] QPushButton *startButton() const { return m_start; }
    [[nodiscard]] QToolButton *deleteAllButton() const { return m_deleteAll; }
    [[nodiscard]] QWidget *historyList() const { return m_cards; }
    [[nodiscard]] bool showsEmptyHistory() const;
    QDialog *showHelp();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void rebuildHistory();
    void rebuildPicker();

    SpeedTestViewModel *m_model;
    SpeedGaugeView *m_gauge = nullptr;
    MetricView *m_latency = nullptr;
    MetricView *m_download = nullptr;
    MetricView *m_upload = nullptr;
    QComboBox *m_picker = nullptr;
    QPushButton *m_closest = nullptr;
    ActivitySpinner *m_closestSpinner = nullptr;
    QPushButton *m_start = nullptr;
    QToolButton *m_deleteAll = nullptr;
    QStackedWidget *m_history = nullptr;
    QWidget *m_cards = nullptr;
    QVBoxLayout *m_cardsLayout = nullptr;
    bool m_fillingPicker = false;
};
