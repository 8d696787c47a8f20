#include "Components/ViewKit/ManualVSplit.h"

#include "Extensions/SystemColors.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

// The divider's visible line, over the transparent strip.
class DividerLine final : public QWidget
{
public:
    explicit DividerLine(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), SystemColors::separator(palette()));
    }
};

} // namespace

SplitHandleCursorView::SplitHandleCursorView(const QCursor &cursor, QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
    setCursor(cursor);
}

void SplitHandleCursorView::setHandleCursor(const QCursor &cursor)
{
    setCursor(cursor);
}

ManualSplit::ManualSplit(Qt::Orientation stacking, QWidget *first, QWidget *second, double fraction, QWidget *parent)
    : QWidget(parent), m_stacking(stacking), m_first(first), m_second(second), m_fraction(fraction)
{
    if (m_first)
        m_first->setParent(this);
    if (m_second)
        m_second->setParent(this);
    m_divider = new SplitHandleCursorView(stacking == Qt::Vertical ? Qt::SizeVerCursor : Qt::SizeHorCursor, this);
    new DividerLine(m_divider);
    m_divider->installEventFilter(this);
    m_divider->raise();
}

void ManualSplit::releasePanes()
{
    for (QWidget *pane : {m_first.data(), m_second.data()}) {
        if (pane) {
            pane->hide();
            pane->setParent(nullptr);
        }
    }
    m_first = nullptr;
    m_second = nullptr;
}

double ManualSplit::extent() const
{
    return m_stacking == Qt::Vertical ? height() : width();
}

void ManualSplit::setFraction(double fraction)
{
    if (fraction == m_fraction)
        return;
    m_fraction = fraction;
    layoutPanes();
}

double ManualSplit::draggedFraction(double extent, double fraction, double translation)
{
    if (extent <= 0)
        return fraction;
    double result = (extent * fraction + translation) / extent;
    if (result <= 0.1)
        result = 0.1;
    if (result > 0.9)
        result = 0.9;
    return result;
}

void ManualSplit::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutPanes();
}

void ManualSplit::layoutPanes()
{
    const double total = extent();
    const int firstExtent = int(std::lround(total * m_fraction));
    const int across = m_stacking == Qt::Vertical ? width() : height();
    if (m_stacking == Qt::Vertical) {
        if (m_first)
            m_first->setGeometry(0, 0, across, std::max(0, firstExtent));
        m_divider->setGeometry(0, firstExtent, across, dividerHitExtent);
        if (m_second)
            m_second->setGeometry(0, firstExtent + dividerHitExtent, across,
                                  std::max(0, height() - firstExtent - dividerHitExtent));
        if (QWidget *line = m_divider->findChild<QWidget *>())
            line->setGeometry(0, (dividerHitExtent - 1) / 2, across, 1);
    } else {
        if (m_first)
            m_first->setGeometry(0, 0, std::max(0, firstExtent), across);
        m_divider->setGeometry(firstExtent, 0, dividerHitExtent, across);
        if (m_second)
            m_second->setGeometry(firstExtent + dividerHitExtent, 0,
                                  std::max(0, width() - firstExtent - dividerHitExtent), across);
        if (QWidget *line = m_divider->findChild<QWidget *>())
            line->setGeometry((dividerHitExtent - 1) / 2, 0, 1, across);
    }
    m_divider->raise();
}

bool ManualSplit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_divider)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            m_pressed = true;
            m_dragging = false;
            m_grip = mouse->position();
        }
        return true;
    }
    case QEvent::MouseMove: {
        if (!m_pressed)
            return false;
        auto *mouse = static_cast<QMouseEvent *>(event);
        // The pointer's distance from where it holds the divider, in the divider's own
        // coordinates, which move with it.
        const QPointF moved = mouse->position() - m_grip;
        const double translation = m_stacking == Qt::Vertical ? moved.y() : moved.x();
        if (!m_dragging && std::abs(translation) < 1)
            return true; // less than a point is no drag yet
        m_dragging = true;
        const double next = draggedFraction(extent(), m_fraction, translation);
        if (next != m_fraction) {
            if (onFractionChange)
                onFractionChange(next);
            setFraction(next);
        }
        return true;
    }
    case QEvent::MouseButtonRelease:
        m_pressed = false;
        m_dragging = false;
        return true;
    default:
        return false;
    }
}
