#include "Modules/Dashboard/DashboardModuleCard.h"

#include "Components/ShellIcons.h"
#include "Extensions/SystemColors.h"

#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kPadding = 16;
constexpr int kStarSize = 24;

// The tool's icon as a mask over a vertical accent gradient.
QPixmap gradientIcon(const QString &name, const QColor &accent, int size, qreal dpr)
{
    const QPixmap mask = shellPixmap(name, Qt::black, size, dpr);
    if (mask.isNull())
        return {};
    QPixmap result(mask.size());
    result.setDevicePixelRatio(dpr);
    result.fill(Qt::transparent);
    QPainter p(&result);
    p.drawPixmap(0, 0, mask);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    QLinearGradient gradient(0, 0, 0, size);
    QColor bottom = accent;
    bottom.setAlphaF(0.7f);
    gradient.setColorAt(0, accent);
    gradient.setColorAt(1, bottom);
    p.fillRect(QRect(0, 0, size, size), gradient);
    return result;
}

} // namespace

DashboardModuleCard::DashboardModuleCard(Module module, int iconSize, bool isFavorite,
                                         std::function<void()> select,
                                         std::function<void()> toggleFavorite, QWidget *parent)
    : QWidget(parent), m_module(module), m_iconSize(iconSize), m_isFavorite(isFavorite),
      m_select(std::move(select)), m_toggleFavorite(std::move(toggleFavorite))
{
    setObjectName(QStringLiteral("dashboardCard"));
    setAccessibleName(module.title());
    setCursor(Qt::PointingHandCursor);
    setMinimumWidth(250);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    layout->setSpacing(8);
    m_icon = new QLabel(this);
    m_icon->setFixedSize(iconSize, iconSize);
    layout->addWidget(m_icon);
    m_title = new QLabel(module.title(), this);
    m_title->setObjectName(QStringLiteral("cardTitle"));
    QFont headline = m_title->font();
    headline.setPixelSize(13);
    headline.setWeight(QFont::Bold);
    m_title->setFont(headline);
    layout->addWidget(m_title);
    m_description = new QLabel(module.description(), this);
    m_description->setObjectName(QStringLiteral("cardDescription"));
    m_description->setWordWrap(true);
    m_description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(m_description);
    layout->addStretch(1);
    for (QLabel *label : {m_icon, m_title, m_description})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_star = new QToolButton(this);
    m_star->setObjectName(QStringLiteral("favoriteStar"));
    m_star->setAutoRaise(true);
    m_star->setFixedSize(kStarSize, kStarSize);
    m_star->setIconSize(QSize(16, 16));
    m_star->setCursor(Qt::PointingHandCursor);
    m_star->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    const QString title = module.title();
    m_star->setToolTip(isFavorite ? tr("Remove from Favorites") : tr("Add to Favorites"));
    m_star->setAccessibleName(isFavorite ? tr("Remove %1 from Favorites").arg(title)
                                         : tr("Add %1 to Favorites").arg(title));
    connect(m_star, &QToolButton::clicked, this, [this] {
        if (m_toggleFavorite)
            m_toggleFavorite();
    });
    applyColors();
}

int DashboardModuleCard::heightForWidth(int width) const
{
    const int textWidth = width - 2 * kPadding;
    const int descriptionHeight = m_description->heightForWidth(textWidth);
    return kPadding + m_iconSize + 8 + m_title->sizeHint().height() + 8
           + std::max(descriptionHeight, m_description->fontMetrics().height()) + kPadding;
}

void DashboardModuleCard::applyColors()
{
    const QPalette pal = palette();
    m_icon->setPixmap(gradientIcon(m_module.icon(), SystemColors::accent(pal), m_iconSize,
                                   devicePixelRatioF()));
    m_description->setStyleSheet(
        QStringLiteral("color: %1;").arg(SystemColors::css(SystemColors::secondaryLabel(pal))));
    m_star->setIcon(shellIcon(m_isFavorite ? QStringLiteral("star.fill") : QStringLiteral("star"),
                              m_isFavorite ? SystemColors::accent(pal)
                                           : SystemColors::secondaryLabel(pal)));
}

void DashboardModuleCard::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        applyColors();
    QWidget::changeEvent(event);
}

void DashboardModuleCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_star->move(width() - kStarSize - 10, 10);
    m_star->raise();
}

void DashboardModuleCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = Qt::gray;
    fill.setAlphaF(m_hovered ? 0.16f : 0.1f);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 10, 10);
    p.fillPath(path, fill);
}

void DashboardModuleCard::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        if (m_select)
            m_select();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void DashboardModuleCard::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void DashboardModuleCard::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}
