#include "Modules/Data/JSON/JSONBannerButton.h"

#include "Theme/AppAppearance.h"

JSONBannerButton::JSONBannerButton(const QString &title, double lightOpacity, double darkOpacity,
                                   QWidget *parent)
    : QPushButton(title, parent), m_lightOpacity(lightOpacity), m_darkOpacity(darkOpacity)
{
    setCursor(Qt::PointingHandCursor);
    QFont subheadline = font();
    subheadline.setPointSizeF(std::max(8.0, subheadline.pointSizeF() - 1));
    setFont(subheadline);
    restyle();
    connect(&AppAppearance::shared(), &AppAppearance::effectiveAppearanceChanged, this,
            &JSONBannerButton::restyle);
}

double JSONBannerButton::backgroundOpacity() const
{
    return AppAppearance::shared().isDark() ? m_darkOpacity : m_lightOpacity;
}

void JSONBannerButton::restyle()
{
    // A plain button: the label in the text colour of the appearance, no border of its own.
    const QColor label = AppAppearance::shared().isDark() ? QColor(Qt::white) : QColor(Qt::black);
    setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 4px; padding: 1px 5px;"
                                 " background: rgba(255, 255, 255, %1); color: %2; }"
                                 "QPushButton:pressed { background: rgba(255, 255, 255, %3); }")
                      .arg(backgroundOpacity())
                      .arg(label.name())
                      .arg(std::min(1.0, backgroundOpacity() * 0.6)));
}
