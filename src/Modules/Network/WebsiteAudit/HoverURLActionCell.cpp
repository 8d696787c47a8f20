#include "Modules/Network/WebsiteAudit/HoverURLActionCell.h"

#include "Components/PaletteIcons.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPropertyAnimation>
#include <QToolButton>
#include <QUrl>

namespace {

constexpr int kSpacing = 8;

QToolButton *actionButton(const QString &icon, const QString &help, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIconSize(QSize(14, 14));
    button->setToolTip(help);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    PaletteIcons::follow(button, icon, QPalette::WindowText);
    return button;
}

} // namespace

HoverURLActionCell::HoverURLActionCell(const QString &url, const QString &openHelp, const QString &copyHelp,
                                       QWidget *parent)
    : QWidget(parent), m_url(url)
{
    setAttribute(Qt::WA_Hover);
    setToolTip(m_url);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(kSpacing);
    layout->addStretch(1);
    m_buttons = new QWidget(this);
    auto *buttons = new QHBoxLayout(m_buttons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(4);
    m_open = actionButton(QStringLiteral("icons8-open"), openHelp, m_buttons);
    m_copy = actionButton(QStringLiteral("icons8-copy-2"), copyHelp, m_buttons);
    buttons->addWidget(m_open);
    buttons->addWidget(m_copy);
    layout->addWidget(m_buttons);
    connect(m_open, &QToolButton::clicked, this, &HoverURLActionCell::open);
    connect(m_copy, &QToolButton::clicked, this, &HoverURLActionCell::copy);

    m_opacity = new QGraphicsOpacityEffect(m_buttons);
    m_opacity->setOpacity(0.0);
    m_buttons->setGraphicsEffect(m_opacity);
    m_buttons->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    m_fade = new QPropertyAnimation(m_opacity, "opacity", this);
    m_fade->setDuration(fadeMs);
    m_fade->setEasingCurve(QEasingCurve::OutCubic);

    m_reveal.setSingleShot(true);
    m_reveal.setInterval(revealDelayMs);
    connect(&m_reveal, &QTimer::timeout, this, [this] { setShowsActions(true); });
}

void HoverURLActionCell::setUrl(const QString &url)
{
    if (url == m_url)
        return;
    m_url = url;
    setToolTip(m_url);
    update();
}

void HoverURLActionCell::pointerEntered()
{
    m_reveal.start();
}

void HoverURLActionCell::pointerLeft()
{
    m_reveal.stop();
    setShowsActions(false);
}

void HoverURLActionCell::setShowsActions(bool on)
{
    if (on == m_showsActions)
        return;
    m_showsActions = on;
    // Hidden buttons take no clicks, fading out included.
    m_buttons->setAttribute(Qt::WA_TransparentForMouseEvents, !on);
    m_fade->stop();
    m_fade->setStartValue(m_opacity->opacity());
    m_fade->setEndValue(on ? 1.0 : 0.0);
    m_fade->start();
}

void HoverURLActionCell::open() const
{
    QDesktopServices::openUrl(QUrl(m_url));
}

void HoverURLActionCell::copy() const
{
    QClipboard *clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(m_url);
}

void HoverURLActionCell::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    pointerEntered();
}

void HoverURLActionCell::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    pointerLeft();
}

void HoverURLActionCell::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_reveal.stop();
}

QRect HoverURLActionCell::textRect() const
{
    const QMargins margins = layout()->contentsMargins();
    QRect rect = this->rect().marginsRemoved(margins);
    rect.setRight(m_buttons->geometry().left() - kSpacing);
    return rect;
}

QString HoverURLActionCell::displayedText() const
{
    return fontMetrics().elidedText(m_url, Qt::ElideMiddle, std::max(0, textRect().width()));
}

void HoverURLActionCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // In a table, the text of a selected row takes the selection's text colour.
    QColor color = palette().color(QPalette::Text);
    QWidget *viewport = parentWidget();
    if (auto *view = qobject_cast<QAbstractItemView *>(viewport ? viewport->parentWidget() : nullptr)) {
        const QModelIndex index = view->indexAt(geometry().center());
        if (index.isValid() && view->selectionModel() && view->selectionModel()->isSelected(index))
            color = palette().color(QPalette::HighlightedText);
    }
    painter.setPen(color);
    painter.drawText(textRect(), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, displayedText());
}

QSize HoverURLActionCell::sizeHint() const
{
    const QSize buttons = m_buttons->sizeHint();
    const QMargins margins = layout()->contentsMargins();
    return {margins.left() + fontMetrics().horizontalAdvance(m_url) + kSpacing + buttons.width() + margins.right(),
            std::max(fontMetrics().height(), buttons.height())};
}

QSize HoverURLActionCell::minimumSizeHint() const
{
    const QSize buttons = m_buttons->sizeHint();
    return {40 + kSpacing + buttons.width(), std::max(fontMetrics().height(), buttons.height())};
}
