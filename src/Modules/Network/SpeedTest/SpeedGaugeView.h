#pragma once

#include <QWidget>

class QVariantAnimation;

// The speedometer: a 240-degree dial with the fixed non-linear scale, a needle that swings to
// the speed, the speed under the hub and the phase's progress as a small bar.
class SpeedGaugeView final : public QWidget
{
    Q_OBJECT
public:
    explicit SpeedGaugeView(QWidget *parent = nullptr);

    void setValues(double speed, double progress);
    [[nodiscard]] double speed() const { return m_speed; }
    [[nodiscard]] double progress() const { return m_progress; }
    // Where the needle points now, in degrees (it moves there over half a second).
    [[nodiscard]] double needleDegrees() const { return m_angle; }
    [[nodiscard]] double targetDegrees() const;
    [[nodiscard]] QString readingText() const;

    [[nodiscard]] QSize sizeHint() const override { return {250, 250}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void swingTo(double degrees);

    double m_speed = 0;
    double m_progress = 0;
    double m_angle = -210;
    QVariantAnimation *m_animation;
};
