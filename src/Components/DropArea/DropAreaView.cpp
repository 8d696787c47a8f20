#include "Components/DropArea/DropAreaView.h"

#include <QFile>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace {

// The symbol names the tools use, drawn with the open icon set among the resources.
QString iconFileFor(const QString &name)
{
    static const QHash<QString, QString> files{
        {QStringLiteral("doc.on.doc"), QStringLiteral("files.svg")},
        {QStringLiteral("doc.fill"), QStringLiteral("file.svg")},
        {QStringLiteral("photo.on.rectangle.angled"), QStringLiteral("images.svg")},
        {QStringLiteral("folder"), QStringLiteral("folder.svg")},
        {QStringLiteral("shippingbox"), QStringLiteral("package.svg")},
    };
    return QStringLiteral(":/components/drop-area/") + files.value(name, QStringLiteral("file.svg"));
}

QColor secondaryColor(const QWidget *widget)
{
    return widget->palette().color(QPalette::PlaceholderText);
}

} // namespace

QPixmap DropAreaView::symbol(const QString &name, int size, const QColor &color)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(iconFileFor(name));
    QPainter painter(&image);
    renderer.render(&painter);
    // The icons are drawn in one colour: keep their shape, take COLOR.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    painter.end();
    return QPixmap::fromImage(image);
}

void paintDropAreaOutline(QWidget *widget, const QColor &fill, const QColor &border)
{
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(widget->rect()).adjusted(16, 16, -16, -16);
    QPainterPath path;
    path.addRoundedRect(area, 12, 12);
    painter.fillPath(path, fill);
    // The stroke lies inside the outline: inset by half its width.
    QPainterPath inner;
    inner.addRoundedRect(area.adjusted(1, 1, -1, -1), 11, 11);
    QPen pen(border, 2, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    pen.setDashPattern({4, 4}); // in units of the 2-point width: 8 on, 8 off
    pen.setDashOffset(0);
    painter.setPen(pen);
    painter.drawPath(inner);
}

DropAreaView::DropAreaView(const QString &systemImage, const QString &title, const std::optional<QString> &detail,
                           const QString &actionTitle, std::function<void()> action, QWidget *parent)
    : QWidget(parent), m_action(std::move(action))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 32, 32, 32);
    layout->setSpacing(12);
    layout->addStretch(1);

    auto addLabel = [&](QLabel *label) {
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, secondaryColor(this));
        label->setPalette(palette);
        layout->addWidget(label, 0, Qt::AlignHCenter);
        m_labels.append(label);
        return label;
    };
    auto *icon = new QLabel(this);
    icon->setPixmap(symbol(systemImage, 48, secondaryColor(this)));
    icon->setObjectName(QStringLiteral("symbol"));
    addLabel(icon);
    auto *titleLabel = addLabel(new QLabel(title, this));
    QFont headline = titleLabel->font();
    headline.setBold(true);
    headline.setPointSizeF(headline.pointSizeF() + 1);
    titleLabel->setFont(headline);
    if (detail) {
        auto *detailLabel = addLabel(new QLabel(*detail, this));
        QFont subheadline = detailLabel->font();
        subheadline.setPointSizeF(std::max(8.0, subheadline.pointSizeF() - 1));
        detailLabel->setFont(subheadline);
    }
    auto *orLabel = addLabel(new QLabel(tr("or"), this));
    QFont subheadline = orLabel->font();
    subheadline.setPointSizeF(std::max(8.0, subheadline.pointSizeF() - 1));
    orLabel->setFont(subheadline);

    m_button = new QPushButton(actionTitle, this);
    connect(m_button, &QPushButton::clicked, this, [this] {
        if (m_action)
            m_action();
    });
    layout->addWidget(m_button, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void DropAreaView::setTargeted(bool targeted)
{
    if (targeted == m_isTargeted)
        return;
    m_isTargeted = targeted;
    update();
}

void DropAreaView::setDisabled(bool disabled)
{
    m_button->setDisabled(disabled);
}

bool DropAreaView::isActionDisabled() const
{
    return !m_button->isEnabled();
}

QColor DropAreaView::backgroundColor() const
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
    QColor secondary = secondaryColor(this);
    secondary.setAlphaF(0.5f);
    return secondary;
}

void DropAreaView::paintEvent(QPaintEvent *)
{
    paintDropAreaOutline(this, backgroundColor(), borderColor());
}
