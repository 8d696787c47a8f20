#include "Components/WorldMap/RobinsonWorldMapView.h"

#include "Components/WorldMap/RobinsonProjection.h"
#include "Components/WorldMap/WorldOutline.h"
#include "Extensions/SystemColors.h"

#include <QEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QVariantAnimation>

#include <cmath>

RobinsonWorldMapView::RobinsonWorldMapView(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
    setMinimumSize(160, 82);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_selectionAnimation = new QVariantAnimation(this);
    m_selectionAnimation->setDuration(150);
    m_selectionAnimation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_selectionAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_selectedScale = v.toDouble();
        update();
    });
}

void RobinsonWorldMapView::setMarkers(const QList<WorldMapMarker> &markers)
{
    if (markers == m_markers)
        return;
    m_markers = markers;
    update();
}

void RobinsonWorldMapView::setSelectedID(const std::optional<QString> &id)
{
    if (id == m_selectedID)
        return;
    m_selectedID = id;
    m_selectionAnimation->stop();
    m_selectionAnimation->setStartValue(1.0);
    m_selectionAnimation->setEndValue(selectedScale);
    m_selectedScale = 1.0;
    if (id)
        m_selectionAnimation->start();
    update();
}

QPointF RobinsonWorldMapView::markerCenter(const WorldMapMarker &marker) const
{
    return RobinsonMapLayout(QSizeF(size())).position(marker.latitude, marker.longitude);
}

std::optional<QString> RobinsonWorldMapView::markerAt(QPointF point) const
{
    const RobinsonMapLayout layout{QSizeF(size())};
    for (auto it = m_markers.crbegin(); it != m_markers.crend(); ++it) {
        const QPointF c = layout.position(it->latitude, it->longitude);
        const double dx = point.x() - c.x(), dy = point.y() - c.y();
        if (dx * dx + dy * dy <= (markerDiameter / 2 + 2) * (markerDiameter / 2 + 2))
            return it->id;
    }
    return std::nullopt;
}

QSize RobinsonWorldMapView::sizeHint() const
{
    return { 520, heightForWidth(520) };
}

int RobinsonWorldMapView::heightForWidth(int width) const
{
    return int(std::ceil(width / RobinsonProjection::aspectRatio));
}

const QPixmap &RobinsonWorldMapView::landPicture()
{
    const bool dark = SystemColors::isDark(palette());
    const qreal ratio = devicePixelRatioF();
    if (m_pictureSize == size() && m_pictureDark == dark
        && qFuzzyCompare(m_picture.devicePixelRatio(), ratio))
        return m_picture;
    const RobinsonMapLayout layout{QSizeF(size())};
    QPixmap picture(size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(layout.mapOrigin);
    WorldOutline &outline = WorldOutline::shared();
    const QColor ocean = dark ? QColor(38, 52, 66) : QColor(222, 234, 244);
    const QColor land = dark ? QColor(86, 96, 104) : QColor(196, 204, 192);
    const QColor coast = dark ? QColor(112, 124, 132) : QColor(170, 178, 166);
    painter.setPen(QPen(dark ? QColor(70, 84, 98) : QColor(196, 210, 224), 1.0));
    painter.setBrush(ocean);
    painter.drawPath(outline.boundaryPath(layout.mapSize));
    painter.setPen(QPen(coast, 0.6));
    painter.setBrush(land);
    painter.drawPath(outline.landPath(layout.mapSize));
    painter.end();
    m_picture = picture;
    m_pictureSize = size();
    m_pictureDark = dark;
    return m_picture;
}

void RobinsonWorldMapView::paintMarker(QPainter &painter, const WorldMapMarker &marker,
                                       bool selected) const
{
    const QPointF c = markerCenter(marker);
    painter.save();
    painter.translate(c);
    if (selected)
        painter.scale(m_selectedScale, m_selectedScale);
    const double r = markerDiameter / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(marker.color);
    painter.drawEllipse(QPointF(0, 0), r, r);
    QPen glyph(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(glyph);
    painter.setBrush(Qt::NoBrush);
    if (marker.symbol == QLatin1String("checkmark")) {
        const QPointF pts[] = { { -2.6, 0.2 }, { -0.8, 2.0 }, { 2.6, -1.8 } };
        painter.drawPolyline(pts, 3);
    } else if (marker.symbol == QLatin1String("minus")) {
        painter.drawLine(QPointF(-2.5, 0), QPointF(2.5, 0));
    } else if (marker.symbol == QLatin1String("xmark")) {
        painter.drawLine(QPointF(-2.2, -2.2), QPointF(2.2, 2.2));
        painter.drawLine(QPointF(-2.2, 2.2), QPointF(2.2, -2.2));
    } else if (marker.symbol == QLatin1String("ellipsis")) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        for (double x : { -2.6, 0.0, 2.6 })
            painter.drawEllipse(QPointF(x, 0), 0.9, 0.9);
    } else if (marker.symbol == QLatin1String("stop.fill")) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(QRectF(-2.2, -2.2, 4.4, 4.4), 0.6, 0.6);
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawEllipse(QPointF(0, 0), 1.8, 1.8);
    }
    if (selected) {
        painter.setPen(QPen(SystemColors::accent(palette()), 2.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QPointF(0, 0), r + 2, r + 2);
    }
    painter.restore();
}

void RobinsonWorldMapView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, landPicture());
    painter.setRenderHint(QPainter::Antialiasing);
    for (const WorldMapMarker &marker : std::as_const(m_markers))
        paintMarker(painter, marker, m_selectedID && *m_selectedID == marker.id);
}

void RobinsonWorldMapView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        if (const auto id = markerAt(event->position())) {
            Q_EMIT markerClicked(*id);
            event->accept();
            return;
        }
    }
    QWidget::mousePressEvent(event);
}

void RobinsonWorldMapView::mouseMoveEvent(QMouseEvent *event)
{
    setCursor(markerAt(event->position()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

bool RobinsonWorldMapView::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const auto id = markerAt(help->pos());
        for (auto it = m_markers.crbegin(); id && it != m_markers.crend(); ++it)
            if (it->id == *id) {
                // Names and places come from outside: escaped inside markup of our own, so the
                // tooltip never reads them as rich text.
                QToolTip::showText(help->globalPos(),
                                   QStringLiteral("<p style=\"white-space:pre\">")
                                       + it->toolTip.toHtmlEscaped() + QStringLiteral("</p>"),
                                   this);
                return true;
            }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QWidget::event(event);
}

void RobinsonWorldMapView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        m_pictureSize = QSize();
    QWidget::changeEvent(event);
}
