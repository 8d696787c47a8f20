#include "Components/ViewKit/CenteredLoadingView.h"

#include "Extensions/SystemColors.h"
#include "Extensions/ViewExtensions.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

BusyIndicator::BusyIndicator(QWidget *parent) : QWidget(parent)
{
    setFixedSize(16, 16);
    m_timer.setInterval(80);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % 12;
        update();
    });
}

void BusyIndicator::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_timer.start();
}

void BusyIndicator::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}

void BusyIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    const QColor base = SystemColors::label(palette());
    for (int i = 0; i < 12; ++i) {
        QColor spoke = base;
        spoke.setAlphaF(float(0.15 + 0.85 * ((i - m_step + 12) % 12) / 11.0));
        painter.setPen(QPen(spoke, 1.6, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(0, -3.5), QPointF(0, -7));
        painter.rotate(30);
    }
}

CenteredLoadingView::CenteredLoadingView(const QString &title, QWidget *actions, QWidget *parent)
    : QWidget(parent), m_actions(actions)
{
    auto *stack = new QVBoxLayout(this);
    stack->setSpacing(12);
    stack->addStretch(1);
    m_indicator = new BusyIndicator(this);
    stack->addWidget(m_indicator, 0, Qt::AlignHCenter);
    m_title = new QLabel(title, this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    QFont title2 = m_title->font();
    title2.setPointSizeF(title2.pointSizeF() + 4);
    m_title->setFont(title2);
    ViewExtensions::setTextColor(m_title, &SystemColors::secondaryLabel);
    stack->addWidget(m_title, 0, Qt::AlignHCenter);
    if (m_actions) {
        m_actions->setParent(this);
        stack->addWidget(m_actions, 0, Qt::AlignHCenter);
    }
    stack->addStretch(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}
