#include "Modules/Data/TimeZones/HourTimelineView.h"

#include "Extensions/NamedColors.h"
#include "Extensions/SystemColors.h"
#include "Modules/Data/TimeZones/HourTimeline.h"

#include <QPainter>
#include <QPainterPath>

namespace {

QColor blend(const QColor &over, qreal amount, const QColor &under)
{
    return QColor::fromRgbF(float(over.redF() * amount + under.redF() * (1 - amount)),
                            float(over.greenF() * amount + under.greenF() * (1 - amount)),
                            float(over.blueF() * amount + under.blueF() * (1 - amount)));
}

// The band's colour. In dark mode the pale tints would glare behind light text, so a deeper
// shade of the same hue is laid over the palette's background instead.
QColor fill(const QString &name, const QPalette &palette, bool dark)
{
    const QColor light = NamedColors::color(name).value_or(QColor(Qt::lightGray));
    if (!dark)
        return light;
    const QColor base = palette.color(QPalette::Base);
    if (name == u"blue_200") // night
        return blend(NamedColors::color(QStringLiteral("blue_800")).value_or(light), 0.45, base);
    if (name == u"blue_100") // dawn and dusk
        return blend(NamedColors::color(QStringLiteral("blue_500")).value_or(light), 0.35, base);
    if (name == u"amber_100") // day
        return blend(NamedColors::color(QStringLiteral("amber_600")).value_or(light), 0.35, base);
    return blend(light, 0.3, base);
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
    // Labels in the palette's text colour, so they read on either appearance's tiles.
    const QColor text = dark ? palette().color(QPalette::WindowText) : QColor(Qt::black);
    QColor faint = text;
    faint.setAlpha(dark ? 110 : 64);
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
        painter.fillRect(tile, fill(cell.colorName, palette(), dark));
        if (cell.isCurrent) {
            if (!cell.previousColorName.isEmpty())
                painter.fillRect(QRectF(tile.left(), 0, 15, tile.height()), fill(cell.previousColorName, palette(), dark));
            if (!cell.nextColorName.isEmpty())
                painter.fillRect(QRectF(tile.right() - 15, 0, 15, tile.height()), fill(cell.nextColorName, palette(), dark));
            QPainterPath pill;
            pill.addRoundedRect(tile, 8, 8);
            painter.setClipPath(pill, Qt::IntersectClip);
            painter.fillPath(pill, fill(cell.colorName, palette(), dark));
            // Only the inner half of the outline shows: the pill clips it.
            painter.setPen(QPen(QColor(0, 0, 0, dark ? 128 : 77), 4));
            painter.drawPath(pill);
        }
        painter.restore();
        painter.setPen(text);
        if (cell.bottom.isEmpty()) {
            painter.setFont(caption);
            painter.drawText(tile, Qt::AlignCenter, cell.top);
        } else {
            const QRectF upper(tile.left(), tile.top(), tile.width(), tile.height() / 2 + 2);
            const QRectF lower(tile.left(), tile.center().y(), tile.width(), tile.height() / 2);
            painter.setFont(cell.isDate ? small : caption);
            painter.drawText(upper, Qt::AlignHCenter | Qt::AlignBottom, cell.top);
            painter.setFont(cell.isDate ? small : period);
            painter.setPen(cell.isDate ? text : faint);
            painter.drawText(lower, Qt::AlignHCenter | Qt::AlignTop, cell.bottom);
        }
    }
}
