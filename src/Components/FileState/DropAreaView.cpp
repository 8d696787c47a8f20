#include "Components/FileState/DropAreaView.h"

#include "Extensions/ViewExtensions.h"
#include "Platform/IconProvider.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace drop_area {

QColor secondaryColor(const QPalette &palette)
{
    QColor color = palette.color(QPalette::WindowText);
    color.setAlphaF(0.6f);
    return color;
}

void paintFrame(QPainter &painter, const QRect &rect, const QColor &fill, const QColor &border)
{
    constexpr qreal lineWidth = 2;
    const QRectF area = QRectF(rect).adjusted(DropAreaView::outerInset, DropAreaView::outerInset,
                                              -DropAreaView::outerInset, -DropAreaView::outerInset);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(area, DropAreaView::cornerRadius, DropAreaView::cornerRadius);
    painter.fillPath(outline, fill);

    // Stroked inside the outline: the line is drawn half its width in.
    const qreal half = lineWidth / 2;
    QPen pen(border, lineWidth, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    pen.setDashPattern({8 / lineWidth, 8 / lineWidth}); // in units of the line width
    pen.setDashOffset(0);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(area.adjusted(half, half, -half, -half),
                            DropAreaView::cornerRadius - half, DropAreaView::cornerRadius - half);
    painter.restore();
}

} // namespace drop_area

namespace {

QLabel *secondaryLabel(const QString &text, QFont::Weight weight, qreal scale, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setWeight(weight);
    font.setPointSizeF(font.pointSizeF() * scale);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    ViewExtensions::setTextColor(label, &drop_area::secondaryColor);
    return label;
}

} // namespace

DropAreaView::DropAreaView(const QString &systemImage, const QString &title,
                           const std::optional<QString> &detail, const QString &actionTitle,
                           QWidget *parent)
    : QWidget(parent), m_systemImage(systemImage)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(contentInset, contentInset, contentInset, contentInset);
    layout->setSpacing(12);
    layout->setAlignment(Qt::AlignCenter);

    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("dropAreaIcon"));
    m_icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_icon, 0, Qt::AlignHCenter);

    auto *titleLabel = secondaryLabel(title, QFont::DemiBold, 1.0, this);
    titleLabel->setObjectName(QStringLiteral("dropAreaTitle"));
    layout->addWidget(titleLabel);
    if (detail) {
        auto *detailLabel = secondaryLabel(*detail, QFont::Normal, 0.9, this);
        detailLabel->setObjectName(QStringLiteral("dropAreaDetail"));
        layout->addWidget(detailLabel);
    }
    auto *orLabel = secondaryLabel(tr("or"), QFont::Normal, 0.9, this);
    orLabel->setObjectName(QStringLiteral("dropAreaOr"));
    layout->addWidget(orLabel);

    m_button = new QPushButton(actionTitle, this);
    m_button->setObjectName(QStringLiteral("dropAreaButton"));
    connect(m_button, &QPushButton::clicked, this, &DropAreaView::actionTriggered);
    layout->addWidget(m_button, 0, Qt::AlignHCenter);

    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    applyColors();
}

void DropAreaView::setTargeted(bool targeted)
{
    if (m_isTargeted == targeted)
        return;
    m_isTargeted = targeted;
    update();
}

void DropAreaView::setActionDisabled(bool disabled)
{
    m_button->setDisabled(disabled);
}

bool DropAreaView::isActionDisabled() const
{
    return !m_button->isEnabled();
}

QColor DropAreaView::fillColor() const
{
    if (!m_isTargeted)
        return Qt::transparent;
    QColor accent = palette().color(QPalette::Highlight);
    accent.setAlphaF(0.1f);
    return accent;
}

QColor DropAreaView::borderColor() const
{
    if (m_isTargeted)
        return palette().color(QPalette::Highlight);
    QColor secondary = drop_area::secondaryColor(palette());
    secondary.setAlphaF(secondary.alphaF() * 0.5f);
    return secondary;
}

void DropAreaView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drop_area::paintFrame(painter, rect(), fillColor(), borderColor());
}

void DropAreaView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        applyColors();
    QWidget::changeEvent(event);
}

void DropAreaView::applyColors()
{
    const QIcon icon
        = IconProvider::shared().icon(m_systemImage, drop_area::secondaryColor(palette()));
    m_icon->setPixmap(icon.pixmap(QSize(48, 48), devicePixelRatioF()));
}
