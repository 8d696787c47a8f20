#include "Modules/Network/SpeedTest/SpeedGaugeView.h"

#include "Modules/Network/SpeedTest/SpeedTestPresentation.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>
#include <numbers>

namespace {

QPointF polarToCartesian(QPointF center, double radius, double degrees)
{
    const double radians = degrees * std::numbers::pi / 180.0;
    return {center.x() + radius * std::cos(radians), center.y() + radius * std::sin(radians)};
}

QColor faint(const QPalette &palette)
{
    QColor grey = palette.color(QPalette::WindowText);
    grey.setAlphaF(0.2);
    return grey;
}

} // namespace

SpeedGaugeView::SpeedGaugeView(QWidget *parent)
    : QWidget(parent),
      m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("speedGauge"));
    m_animation->setDuration(500);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_angle = value.toDouble();
        update();
    });
}

double SpeedGaugeView::targetDegrees() const
{
    return SpeedTestPresentation::angleForSpeed(m_speed);
}

QString SpeedGaugeView::readingText() const
{
    return QString::asprintf("%.0f", m_speed);
}

void SpeedGaugeView::setValues(double speed, double progress)
{
    const bool speedChanged = speed != m_speed;
    m_speed = speed;
    m_progress = progress;
    if (speedChanged)
        swingTo(targetDegrees());
    update();
}

void SpeedGaugeView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    swingTo(targetDegrees());
}

void SpeedGaugeView::swingTo(double degrees)
{
    m_animation->stop();
    m_animation->setStartValue(m_angle);
    m_animation->setEndValue(degrees);
    m_animation->start();
}

void SpeedGaugeView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(width(), height()) - 16.0;
    const QPointF center(width() / 2.0, height() / 2.0);
    const double r = side / 2.0;
    const QPalette &pal = palette();

    // The dial: 70 % of a circle, open at the bottom.
    painter.setPen(QPen(faint(pal), 20, Qt::SolidLine, Qt::RoundCap));
    const QRectF circle(center.x() - r + 10, center.y() - r + 10, side - 20, side - 20);
    painter.drawArc(circle, -144 * 16, -252 * 16);

    QFont tickFont = font();
    tickFont.setPixelSize(10);
    tickFont.setWeight(QFont::DemiBold);
    painter.setFont(tickFont);
    QColor grey = pal.color(QPalette::PlaceholderText);
    painter.setPen(grey);
    for (const auto &[value, label] : SpeedTestPresentation::ticks()) {
        const QPointF at = polarToCartesian(center, r - 30,
                                            SpeedTestPresentation::angleForSpeed(value));
        const QRectF box(at.x() - 20, at.y() - 8, 40, 16);
        painter.drawText(box, Qt::AlignCenter, label);
    }

    const QColor accent = pal.color(QPalette::Highlight);
    painter.setPen(QPen(accent, 5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(center, polarToCartesian(center, r - 20, m_angle));

    QFont reading = font();
    reading.setPixelSize(24);
    reading.setWeight(QFont::DemiBold);
    QFont caption = font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    const QPointF readingAt(center.x(), center.y() + 0.375 * r);
    painter.setFont(reading);
    painter.setPen(pal.color(QPalette::WindowText));
    const QFontMetricsF big(reading);
    const QFontMetricsF small(caption);
    const double total = big.height() + 4 + small.height();
    const QRectF numberBox(readingAt.x() - 80, readingAt.y() - total / 2, 160, big.height());
    painter.drawText(numberBox, Qt::AlignCenter, readingText());
    painter.setFont(caption);
    painter.setPen(pal.color(QPalette::PlaceholderText));
    painter.drawText(QRectF(numberBox.left(), numberBox.bottom() + 4, 160, small.height()),
                     Qt::AlignCenter, QStringLiteral("Mbps"));

    // The phase's progress, 80 × 8 near the bottom.
    const QPointF barStart(center.x() - 40, height() - 20.0);
    painter.setPen(QPen(faint(pal), 8, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(barStart, barStart + QPointF(80, 0));
    if (m_progress > 0) {
        painter.setPen(QPen(accent, 8, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(barStart, barStart + QPointF(std::min(m_progress, 1.0) * 80, 0));
    }
}
