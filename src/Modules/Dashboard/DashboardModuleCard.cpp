#include "Modules/Dashboard/DashboardModuleCard.h"

#include "Components/IconButton.h"
#include "Components/ShellIcons.h"
#include "Extensions/SystemColors.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace {

constexpr int kPadding = 16;
constexpr int kSpacing = 8;
constexpr int kStarSize = 24;
constexpr int kMinimumWidth = 250;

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

// Lays TEXT out in lines of WIDTH; returns the height, drawing at ORIGIN when PAINTER is given.
int layoutText(const QString &text, const QFont &font, int width, QPainter *painter = nullptr,
               QPointF origin = {})
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    if (painter)
        layout.draw(painter, origin);
    return static_cast<int>(std::ceil(y));
}

} // namespace

DashboardModuleCard::DashboardModuleCard(Module module, int iconSize, bool isFavorite,
                                         std::function<void()> select,
                                         std::function<void()> toggleFavorite, QWidget *parent)
    : QWidget(parent),
      m_module(module),
      m_iconSize(iconSize),
      m_isFavorite(isFavorite),
      m_select(std::move(select)),
      m_toggleFavorite(std::move(toggleFavorite))
{
    setObjectName(QStringLiteral("dashboardCard"));
    setAccessibleName(module.title());
    setAccessibleDescription(module.description());
    setCursor(Qt::PointingHandCursor);
    setMinimumWidth(kMinimumWidth);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    m_star = new IconButton(this);
    m_star->setObjectName(QStringLiteral("favoriteStar"));
    m_star->setFixedSize(kStarSize, kStarSize);
    m_star->setIconSize(QSize(16, 16));
    m_star->setCursor(Qt::PointingHandCursor);
    const QString title = module.title();
    m_star->setToolTip(isFavorite ? tr("Remove from Favorites") : tr("Add to Favorites"));
    m_star->setAccessibleName(isFavorite ? tr("Remove %1 from Favorites").arg(title)
                                         : tr("Add %1 to Favorites").arg(title));
    connect(m_star, &IconButton::clicked, this, [this] {
        if (m_toggleFavorite)
            m_toggleFavorite();
    });
    applyColors();
}

QFont DashboardModuleCard::titleFont() const
{
    QFont headline = font();
    headline.setPixelSize(13);
    headline.setWeight(QFont::Bold);
    return headline;
}

int DashboardModuleCard::descriptionHeight(int textWidth) const
{
    if (textWidth != m_measuredWidth) {
        m_measuredWidth = textWidth;
        m_measuredHeight = layoutText(m_module.description(), font(), textWidth);
    }
    return m_measuredHeight;
}

int DashboardModuleCard::heightForWidth(int width) const
{
    const int textWidth = std::max(1, width - 2 * kPadding);
    return kPadding + m_iconSize + kSpacing + QFontMetrics(titleFont()).height() + kSpacing
        + std::max(descriptionHeight(textWidth), fontMetrics().height()) + kPadding;
}

QSize DashboardModuleCard::sizeHint() const
{
    return {kMinimumWidth, heightForWidth(kMinimumWidth)};
}

QSize DashboardModuleCard::minimumSizeHint() const
{
    return {kMinimumWidth, 0};
}

void DashboardModuleCard::applyColors()
{
    const QPalette pal = palette();
    // Rendered when first painted: cards below the first screen never need it at start-up.
    m_icon = QPixmap();
    m_star->setIcon(
        shellIcon(m_isFavorite ? QStringLiteral("star.fill") : QStringLiteral("star"),
                  m_isFavorite ? SystemColors::accent(pal) : SystemColors::secondaryLabel(pal)));
}

void DashboardModuleCard::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        applyColors();
    if (event->type() == QEvent::FontChange)
        m_measuredWidth = -1;
    QWidget::changeEvent(event);
}

void DashboardModuleCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_star->move(width() - kStarSize - 10, 10);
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

    int y = kPadding;
    if (m_icon.isNull())
        m_icon = gradientIcon(m_module.icon(), SystemColors::accent(palette()), m_iconSize,
                              devicePixelRatioF());
    if (!m_icon.isNull())
        p.drawPixmap(kPadding, y, m_icon);
    y += m_iconSize + kSpacing;
    const QFont headline = titleFont();
    const QFontMetrics titleMetrics(headline);
    p.setFont(headline);
    p.setPen(SystemColors::label(palette()));
    const int textWidth = width() - 2 * kPadding;
    p.drawText(QRect(kPadding, y, textWidth, titleMetrics.height()),
               Qt::AlignLeft | Qt::AlignVCenter,
               titleMetrics.elidedText(m_module.title(), Qt::ElideRight, textWidth));
    y += titleMetrics.height() + kSpacing;
    p.setPen(SystemColors::secondaryLabel(palette()));
    layoutText(m_module.description(), font(), textWidth, &p, QPointF(kPadding, y));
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
