#include "Components/IconButton.h"

#include "Extensions/SystemColors.h"

#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kHorizontalPadding = 5;
constexpr int kVerticalPadding = 4;
constexpr int kSpacing = 5;
} // namespace

IconButton::IconButton(QWidget *parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setIconSize(QSize(16, 16));
}

IconButton::IconButton(const QIcon &icon, const QString &text, QWidget *parent) : IconButton(parent)
{
    setIcon(icon);
    setText(text);
}

QSize IconButton::sizeHint() const
{
    const QSize icon = this->icon().isNull() ? QSize(0, 0) : iconSize();
    int width = 2 * kHorizontalPadding + icon.width();
    int height = icon.height();
    if (!text().isEmpty()) {
        const QFontMetrics metrics = fontMetrics();
        width += (icon.width() > 0 ? kSpacing : 0) + metrics.horizontalAdvance(text());
        height = std::max(height, metrics.height());
    }
    return {width, height + 2 * kVerticalPadding};
}

void IconButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette &pal = palette();
    if (isDown() || isChecked() || m_hovered) {
        QColor fill = SystemColors::secondarySystemFill(pal);
        if (isDown())
            fill.setAlphaF(std::min(1.0f, fill.alphaF() * 1.8f));
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        p.fillPath(path, fill);
    }
    // The ring only for focus that came from the keyboard.
    if (hasFocus() && m_keyboardFocus) {
        p.setPen(QPen(SystemColors::accent(pal), 1.5));
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 5, 5);
    }
    const QSize icon = this->icon().isNull() ? QSize(0, 0) : iconSize();
    int contentWidth = icon.width();
    if (!text().isEmpty())
        contentWidth += (icon.width() > 0 ? kSpacing : 0) + fontMetrics().horizontalAdvance(text());
    int x = text().isEmpty() ? (width() - contentWidth) / 2 : kHorizontalPadding;
    if (!this->icon().isNull()) {
        const QRect iconRect(x, (height() - icon.height()) / 2, icon.width(), icon.height());
        // The icon's cached pixmap: painting the icon itself would render it anew every time.
        p.drawPixmap(iconRect,
                     this->icon().pixmap(icon, devicePixelRatioF(),
                                         isEnabled() ? QIcon::Normal : QIcon::Disabled));
        x += icon.width() + kSpacing;
    }
    if (!text().isEmpty()) {
        QColor color = pal.color(QPalette::ButtonText);
        if (m_hovered && isEnabled())
            color = SystemColors::label(pal);
        if (!isEnabled())
            color.setAlphaF(color.alphaF() * 0.5f);
        p.setPen(color);
        p.drawText(QRect(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }
}

void IconButton::focusInEvent(QFocusEvent *event)
{
    m_keyboardFocus
        = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

void IconButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void IconButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}
