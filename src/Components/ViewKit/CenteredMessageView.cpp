#include "Components/ViewKit/CenteredMessageView.h"

#include "Extensions/SystemColors.h"
#include "Platform/IconProvider.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
QColor grey80()
{
    QColor grey(Qt::gray);
    grey.setAlphaF(0.8f);
    return grey;
}
} // namespace

QPixmap CenteredMessageView::silhouette(const QString &resourcePath, const QColor &color, QSize size, qreal ratio)
{
    QPixmap shape = QIcon(resourcePath).pixmap(size, ratio);
    QPixmap result(size * ratio);
    result.setDevicePixelRatio(ratio);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.drawPixmap(QRect(QPoint(0, 0), size), shape);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRect(QPoint(0, 0), size), color);
    return result;
}

CenteredMessageView::CenteredMessageView(const QString &title, const std::optional<QString> &systemIcon,
                                         const std::optional<QString> &icon, const std::optional<QColor> &,
                                         QWidget *content, QWidget *parent)
    : QWidget(parent), m_content(content)
{
    auto *stack = new QVBoxLayout(this);
    stack->setSpacing(12);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->addStretch(1);
    const qreal ratio = qApp->devicePixelRatio();
    if (systemIcon && !systemIcon->isEmpty()) {
        m_icon = new QLabel(this);
        m_icon->setPixmap(IconProvider::shared().icon(*systemIcon, grey80()).pixmap(QSize(32, 32), ratio));
        m_iconKind = QStringLiteral("system");
    } else if (icon && !icon->isEmpty()) {
        m_icon = new QLabel(this);
        // An image of the resources by name, or a design name the icon set maps.
        const QString path = icon->startsWith(u':') ? *icon : QStringLiteral(":/images/") + *icon;
        QPixmap image = QIcon(path).isNull() ? QPixmap() : silhouette(path, grey80(), QSize(42, 42), ratio);
        if (image.isNull())
            image = IconProvider::shared().icon(*icon, grey80()).pixmap(QSize(42, 42), ratio);
        m_icon->setPixmap(image);
        m_icon->setFixedSize(42, 42);
        m_iconKind = QStringLiteral("image");
    }
    if (m_icon)
        stack->addWidget(m_icon, 0, Qt::AlignHCenter);
    m_title = new QLabel(title, this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    QFont title2 = m_title->font();
    title2.setPointSizeF(title2.pointSizeF() + 4);
    m_title->setFont(title2);
    applyTitleColor();
    // The full width, centred inside: a wrapping label held at its own size hint shows only
    // part of a long or multi-line message.
    m_title->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    stack->addWidget(m_title);
    if (m_content) {
        m_content->setParent(this);
        stack->addWidget(m_content, 0, Qt::AlignHCenter);
    }
    stack->addStretch(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void CenteredMessageView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The secondary text colour of the new appearance.
    if (event->type() == QEvent::PaletteChange)
        applyTitleColor();
}

void CenteredMessageView::applyTitleColor()
{
    if (!m_title)
        return;
    QPalette secondary = palette();
    secondary.setColor(QPalette::WindowText, SystemColors::secondaryLabel(palette()));
    m_title->setPalette(secondary);
}
