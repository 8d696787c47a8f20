#include "Modules/Data/TimeZones/HourTimelineView.h"

#include "Extensions/NamedColors.h"
#include "Extensions/SystemColors.h"
#include "Modules/Data/TimeZones/HourTimeline.h"

#include <QPainter>
#include <QPainterPath>

namespace {

QColor fill(const QString &name, bool dark)
{
    QColor color = NamedColors::color(name).value_or(QColor(Qt::lightGray));
    if (dark)
        color.setRgbF(std::max(0.0f, color.redF() - 0.1f), std::max(0.0f, color.greenF() - 0.1f),
                      std::max(0.0f, color.blueF() - 0.1f));
    return color;
}

// A rectangle with the leading and trailing corner pairs rounded or square.
QPainterPath tileShape(const QRectF &r, bool leading, bool trailing, qreal radius)
{
    QPainterPath path;
    const qreal l = leading ? radius : 0;
    const qreal t = trailing ? radius : 0;
    path.moveTo(r.left() + l, r.top());
    path.lineTo(r.right() - t, r.top());
    if (t > 0)
        path.arcTo(QRectF(r.right() - 2 * t, r.top(), 2 * t, 2 * t), 90, -90);
    path.lineTo(r.right(), r.bottom() - t);
    if (t > 0)
        path.arcTo(QRectF(r.right() - 2 * t, r.bottom() - 2 * t, 2 * t, 2 * t), 0, -90);
    path.lineTo(r.left() + l, r.bottom());
    if (l > 0)
        path.arcTo(QRectF(r.left(), r.bottom() - 2 * l, 2 * l, 2 * l), 270, -90);
    path.lineTo(r.left(), r.top() + l);
    if (l > 0)
        path.arcTo(QRectF(r.left(), r.top(), 2 * l, 2 * l), 180, -90);
    path.closeSubpath();
    return path;
}

} // namespace

HourTimelineView::HourTimelineView(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(HourTimeline::tileHeight);
    setFixedWidth(HourTimeline::widenedFirstWidth + 23 * HourTimeline::tileWidth + HourTimeline::dayGap);
}

void HourTimelineView::setTimeline(double milliseconds, const QString &zoneID,
                                   TimeFormatPreference format, const QString &localeName)
{
    if (milliseconds == m_date && zoneID == m_zoneID && format == m_format && localeName == m_localeName)
        return;
    m_date = milliseconds;
    m_zoneID = zoneID;
    m_format = format;
    m_localeName = localeName;
    update();
}

QSize HourTimelineView::sizeHint() const
{
    return QSize(width(), HourTimeline::tileHeight);
}

void HourTimelineView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = SystemColors::isDark(palette());
    QFont caption = font();
    caption.setPointSizeF(9.5);
    QFont small = font();
    small.setPointSizeF(6.5);
    QFont period = small;
    period.setWeight(QFont::Medium);
    for (const HourTimeline::Cell &cell : HourTimeline::cells(m_date, m_zoneID, m_format, m_localeName)) {
        const QRectF tile(cell.x, 0, cell.width, HourTimeline::tileHeight);
        painter.save();
        painter.setClipPath(tileShape(tile, cell.roundLeading, cell.roundTrailing, cell.cornerRadius));
        painter.fillRect(tile, fill(cell.colorName, dark));
        if (cell.isCurrent) {
            if (!cell.previousColorName.isEmpty())
                painter.fillRect(QRectF(tile.left(), 0, 15, tile.height()), fill(cell.previousColorName, dark));
            if (!cell.nextColorName.isEmpty())
                painter.fillRect(QRectF(tile.right() - 15, 0, 15, tile.height()), fill(cell.nextColorName, dark));
            QPainterPath pill;
            pill.addRoundedRect(tile, 8, 8);
            painter.setClipPath(pill, Qt::IntersectClip);
            painter.fillPath(pill, fill(cell.colorName, dark));
            // Only the inner half of the outline shows: the pill clips it.
            painter.setPen(QPen(QColor(0, 0, 0, dark ? 128 : 77), 4));
            painter.drawPath(pill);
        }
        painter.restore();
        painter.setPen(Qt::black);
        if (cell.bottom.isEmpty()) {
            painter.setFont(caption);
            painter.drawText(tile, Qt::AlignCenter, cell.top);
        } else {
            const QRectF upper(tile.left(), tile.top(), tile.width(), tile.height() / 2 + 2);
            const QRectF lower(tile.left(), tile.center().y(), tile.width(), tile.height() / 2);
            painter.setFont(cell.isDate ? small : caption);
            painter.drawText(upper, Qt::AlignHCenter | Qt::AlignBottom, cell.top);
            painter.setFont(cell.isDate ? small : period);
            painter.setPen(cell.isDate ? QColor(Qt::black) : QColor(0, 0, 0, 64));
            painter.drawText(lower, Qt::AlignHCenter | Qt::AlignTop, cell.bottom);
        }
    }
}
