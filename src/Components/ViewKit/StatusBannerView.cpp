#include "Components/ViewKit/StatusBannerView.h"

#include "Platform/IconProvider.h"
#include "Settings/SettingsManager.h"
#include "Theme/AppAppearance.h"
#include "Theme/Theme.h"
#include "Theme/ThemeManager.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int outerInset = 6;
} // namespace

StatusBannerView::StatusBannerView(StatusBannerType type, const QString &message, const QList<QWidget *> &actions,
                                   ThemeManager *themeManager, SettingsManager *settingsManager, QWidget *parent)
    : QWidget(parent), m_type(type), m_themeManager(themeManager), m_settingsManager(settingsManager)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(outerInset + 8, outerInset + 4, outerInset + 8, outerInset + 4);
    row->setSpacing(6);
    m_icon = new QLabel(this);
    m_message = new QLabel(message, this);
    m_message->setWordWrap(true);
    m_message->setTextFormat(Qt::PlainText);
    QFont subheadline = m_message->font();
    subheadline.setPointSizeF(std::max(8.0, subheadline.pointSizeF() - 1));
    m_message->setFont(subheadline);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    // The message takes the free width (a wrapping label would otherwise wrap at its own
    // preferred width, far short of the row); the spacer keeps the actions at the end.
    row->addWidget(m_message, 1, Qt::AlignVCenter);
    row->addStretch(0);
    for (QWidget *action : actions) {
        action->setParent(this);
        row->addWidget(action, 0, Qt::AlignVCenter);
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    applyAppearance();
    connect(&AppAppearance::shared(), &AppAppearance::effectiveAppearanceChanged, this, &StatusBannerView::applyAppearance);
    if (m_themeManager)
        connect(m_themeManager, &ThemeManager::themeChanged, this, &StatusBannerView::applyAppearance);
    if (m_settingsManager)
        connect(m_settingsManager, &SettingsManager::settingsChanged, this, &StatusBannerView::applyAppearance);
}

StatusBannerView::StatusBannerView(StatusBannerType type, const QString &message,
                                   ThemeManager *themeManager, SettingsManager *settingsManager,
                                   QWidget *parent)
    : StatusBannerView(type, message, {}, themeManager, settingsManager, parent)
{ }

void StatusBannerView::setMessage(const QString &message)
{
    m_message->setText(message);
}

QString StatusBannerView::iconName(StatusBannerType type)
{
    return type == StatusBannerType::info ? QStringLiteral("checkmark.circle.fill")
                                          : QStringLiteral("exclamationmark.triangle.fill");
}

QColor StatusBannerView::iconColor(StatusBannerType type)
{
    switch (type) {
    case StatusBannerType::error: {
        QColor red = QColor::fromRgbF(1.0f, 0.231f, 0.188f); // the platform's standard red
        red.setAlphaF(0.7f);
        return red;
    }
    case StatusBannerType::warning:
        return QColor::fromRgbF(1.0f, 0.729f, 0.0f);
    case StatusBannerType::info:
        return QColor::fromRgbF(0.0f, 0.6f, 0.2f);
    }
    return {};
}

QColor StatusBannerView::backgroundColor(StatusBannerType type, bool dark)
{
    switch (type) {
    case StatusBannerType::error:
        return dark ? QColor::fromRgbF(0.26f, 0.20f, 0.22f) : QColor::fromRgbF(0.94f, 0.91f, 0.95f);
    case StatusBannerType::warning:
        return dark ? QColor::fromRgbF(0.29f, 0.27f, 0.17f) : QColor::fromRgbF(1.0f, 0.98f, 0.91f);
    case StatusBannerType::info:
        return dark ? QColor::fromRgbF(0.19f, 0.26f, 0.21f) : QColor::fromRgbF(0.91f, 0.95f, 0.91f);
    }
    return {};
}

QColor StatusBannerView::textColor(bool dark)
{
    return dark ? QColor(Qt::white) : QColor(Qt::black);
}

QColor StatusBannerView::messageColor(bool dark)
{
    const QColor text = textColor(dark);
    auto darker = [](float component) { return std::clamp(component - 0.2f, 0.0f, 1.0f); };
    return QColor::fromRgbF(darker(text.redF()), darker(text.greenF()), darker(text.blueF()));
}

bool StatusBannerView::isDark() const
{
    return AppAppearance::shared().isDark();
}

QColor StatusBannerView::effectiveBackgroundColor() const
{
    const Theme &theme = m_themeManager ? m_themeManager->theme() : Theme::light();
    if (m_settingsManager)
        return m_settingsManager->effectiveBackgroundColor(theme);
    return QApplication::palette().color(QPalette::Active, QPalette::Base);
}

QRect StatusBannerView::panelRect() const
{
    return rect().adjusted(outerInset, outerInset, -outerInset, -outerInset);
}

void StatusBannerView::applyAppearance()
{
    const bool dark = isDark();
    m_icon->setPixmap(IconProvider::shared().icon(iconName(m_type), iconColor(m_type)).pixmap(QSize(14, 14)));
    QPalette palette = m_message->palette();
    palette.setColor(QPalette::WindowText, messageColor(dark));
    m_message->setPalette(palette);
    update();
}

void StatusBannerView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), effectiveBackgroundColor());
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath panel;
    panel.addRoundedRect(QRectF(panelRect()), 4, 4);
    painter.fillPath(panel, backgroundColor(m_type, isDark()));
}
