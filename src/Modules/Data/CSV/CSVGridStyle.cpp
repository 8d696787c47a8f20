#include "Modules/Data/CSV/CSVGridStyle.h"

#include <QPainter>
#include <QPainterPath>

namespace CSVGridStyle {

QColor gridColor(const QPalette &palette)
{
    const QColor base = palette.color(QPalette::Base);
    return base.lightness() > 128 ? QColor(0xD9, 0xDC, 0xE1) : QColor(0x3A, 0x3D, 0x42);
}

QColor accentColor(const QPalette &palette)
{
    return palette.color(QPalette::Highlight);
}

QColor headerBackground(const QPalette &palette)
{
    const QColor base = palette.color(QPalette::Base);
    return base.lightness() > 128 ? QColor(0xF3, 0xF4, 0xF6) : QColor(0x2B, 0x2D, 0x31);
}

void drawAddSymbol(QPainter &painter, const QRectF &rect, const QPalette &palette)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor color = palette.color(QPalette::WindowText);
    color.setAlphaF(0.55f);
    QPen pen(color, 1.3);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QRectF circle = rect.adjusted(1, 1, -1, -1);
    painter.drawEllipse(circle);
    const QPointF c = circle.center();
    const qreal arm = circle.width() * 0.26;
    painter.drawLine(QPointF(c.x() - arm, c.y()), QPointF(c.x() + arm, c.y()));
    painter.drawLine(QPointF(c.x(), c.y() - arm), QPointF(c.x(), c.y() + arm));
    painter.restore();
}

} // namespace CSVGridStyle
