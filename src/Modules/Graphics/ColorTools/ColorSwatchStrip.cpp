#include "Modules/Graphics/ColorTools/ColorSwatchStrip.h"

#include "Modules/Graphics/ColorTools/ColorRamps.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

using ColorExtensions::RGB;

ColorSwatchStrip::ColorSwatchStrip(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

void ColorSwatchStrip::setColors(std::vector<RGB> colors)
{
    m_colors = std::move(colors);
    m_hovered.reset();
    m_nearest = ColorRamps::closestColorIndex(m_base, m_colors);
    updateGeometry();
    update();
}

void ColorSwatchStrip::setBaseColor(const RGB &base)
{
    m_base = base;
    m_nearest = ColorRamps::closestColorIndex(m_base, m_colors);
    update();
}

int ColorSwatchStrip::swatchWidth() const
{
    const int columns = int(std::min<size_t>(m_colors.size(), kPerRow));
    if (columns == 0)
        return kMaxSwatchWidth;
    return std::max(4, std::min(kMaxSwatchWidth, width() / columns));
}

QRect ColorSwatchStrip::gridRect() const
{
    const int columns = int(std::min<size_t>(m_colors.size(), kPerRow));
    const int rows = int(ColorRamps::chunked(m_colors.size(), kPerRow).size());
    const int w = columns * swatchWidth();
    // Rows are centred in the strip's width, as a whole.
    return QRect((width() - w) / 2, 0, w, rows * kSwatchHeight);
}

QRect ColorSwatchStrip::swatchRect(size_t index) const
{
    const QRect grid = gridRect();
    const int row = int(index / kPerRow);
    const size_t rowStart = size_t(row) * kPerRow;
    const int inRow = int(std::min<size_t>(kPerRow, m_colors.size() - rowStart));
    const int w = swatchWidth();
    const int rowLeft = grid.left() + (grid.width() - inRow * w) / 2;
    return QRect(rowLeft + int(index - rowStart) * w, row * kSwatchHeight, w, kSwatchHeight);
}

QSize ColorSwatchStrip::sizeHint() const
{
    const int columns = int(std::min<size_t>(m_colors.size(), kPerRow));
    return {columns * kMaxSwatchWidth, heightForWidth(columns * kMaxSwatchWidth)};
}

QSize ColorSwatchStrip::minimumSizeHint() const
{
    return {int(std::min<size_t>(m_colors.size(), kPerRow)) * 8, heightForWidth(0)};
}

int ColorSwatchStrip::heightForWidth(int) const
{
    return int(ColorRamps::chunked(m_colors.size(), kPerRow).size()) * kSwatchHeight;
}

std::optional<size_t> ColorSwatchStrip::indexAt(const QPoint &point) const
{
    for (size_t i = 0; i < m_colors.size(); ++i)
        if (swatchRect(i).contains(point))
            return i;
    return std::nullopt;
}

void ColorSwatchStrip::paintEvent(QPaintEvent *)
{
    if (m_colors.empty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(gridRect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p.save();
    p.setClipPath(outline);
    for (size_t i = 0; i < m_colors.size(); ++i)
        p.fillRect(swatchRect(i), ColorExtensions::toColor(m_colors[i]));
    p.restore();
    for (size_t i = 0; i < m_colors.size(); ++i) {
        if (i != m_nearest && i != m_hovered)
            continue;
        const QRect r = swatchRect(i);
        p.setPen(Qt::NoPen);
        p.setBrush(ColorExtensions::toColor(ColorRamps::markerColor(m_colors[i])));
        p.drawEllipse(QRectF(r.center().x() - 3.5, r.bottom() - 6 - 8 + 1, 8, 8));
    }
    p.setPen(QPen(QColor(0, 0, 0, 26), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(outline);
}

void ColorSwatchStrip::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressed = indexAt(event->position().toPoint());
    m_pressPoint = event->position().toPoint();
}

void ColorSwatchStrip::mouseMoveEvent(QMouseEvent *event)
{
    const std::optional<size_t> hovered = indexAt(event->position().toPoint());
    if (hovered != m_hovered) {
        m_hovered = hovered;
        update();
    }
    if (!m_pressed || !(event->buttons() & Qt::LeftButton)
        || (event->position().toPoint() - m_pressPoint).manhattanLength()
            < QApplication::startDragDistance())
        return;
    const size_t index = *m_pressed;
    m_pressed.reset();
    auto *mime = new QMimeData;
    mime->setText(ColorExtensions::hexString(m_colors[index]));
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    QPixmap image(24, 24);
    image.fill(ColorExtensions::toColor(m_colors[index]));
    drag->setPixmap(image);
    drag->exec(Qt::CopyAction);
}

void ColorSwatchStrip::mouseReleaseEvent(QMouseEvent *event)
{
    const std::optional<size_t> pressed = m_pressed;
    m_pressed.reset();
    if (event->button() == Qt::LeftButton && pressed
        && indexAt(event->position().toPoint()) == pressed)
        Q_EMIT colorClicked(ColorRamps::rebuilt(m_colors[*pressed]));
}

void ColorSwatchStrip::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    if (m_hovered) {
        m_hovered.reset();
        update();
    }
}
