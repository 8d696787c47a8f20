#include "Components/ViewKit/ActivitySpinner.h"

#include <QPainter>

ActivitySpinner::ActivitySpinner(int size, QWidget *parent) : QWidget(parent)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timer.setInterval(80);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % 12;
        update();
    });
    hide();
}

void ActivitySpinner::setSpinning(bool on)
{
    setVisible(on);
    if (on)
        m_timer.start();
    else
        m_timer.stop();
}

void ActivitySpinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    const double outer = width() / 2.0 - 0.8;
    const QColor base = palette().color(QPalette::ButtonText);
    for (int i = 0; i < 12; ++i) {
        QColor c = base;
        c.setAlphaF(0.15 + 0.85 * double((i + 12 - m_step) % 12) / 11.0);
        painter.setPen(QPen(c, width() / 9.0, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(0, -outer * 0.5), QPointF(0, -outer));
        painter.rotate(30);
    }
}
