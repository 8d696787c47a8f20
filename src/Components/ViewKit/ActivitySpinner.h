#pragma once

#include <QTimer>
#include <QWidget>

// A small indeterminate spinner (twelve fading spokes in the button-text colour), shown beside
// a control's label while its work runs; hidden and still when not spinning.
class ActivitySpinner final : public QWidget
{
    Q_OBJECT
public:
    explicit ActivitySpinner(int size = 14, QWidget *parent = nullptr);
    void setSpinning(bool on);
    [[nodiscard]] bool isSpinning() const { return m_timer.isActive(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QTimer m_timer;
    int m_step = 0;
};
