#pragma once

#include <QTimer>
#include <QWidget>

class QLabel;

// A small spinning indicator for work whose end is unknown.
class BusyIndicator final : public QWidget
{
    Q_OBJECT
public:
    explicit BusyIndicator(QWidget *parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override { return {16, 16}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTimer m_timer;
    int m_step = 0;
};

// The pane a tool shows while it works: a small spinning indicator, a title under it and
// optional actions (a "Cancel" button), stacked 12 points apart in the middle of the space.
class CenteredLoadingView final : public QWidget
{
    Q_OBJECT
public:
    explicit CenteredLoadingView(const QString &title, QWidget *actions = nullptr, QWidget *parent = nullptr);

    [[nodiscard]] QLabel *titleLabel() const { return m_title; }
    [[nodiscard]] BusyIndicator *indicator() const { return m_indicator; }
    [[nodiscard]] QWidget *actions() const { return m_actions; }

private:
    BusyIndicator *m_indicator = nullptr;
    QLabel *m_title = nullptr;
    QWidget *m_actions = nullptr;
};
