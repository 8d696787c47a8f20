#include "Modules/Data/JSON/JSONStatusBanner.h"

#include "Platform/IconProvider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

QColor accentOf(JSONStatusBanner::Kind kind)
{
    switch (kind) {
    case JSONStatusBanner::Kind::error: return QColor(0xd9, 0x3f, 0x3f);
    case JSONStatusBanner::Kind::warning: return QColor(0xd9, 0x8e, 0x1c);
    case JSONStatusBanner::Kind::info: return QColor(0x3f, 0x7f, 0xd9);
    }
    return Qt::gray;
}

} // namespace

JSONStatusBanner::JSONStatusBanner(Kind kind, QWidget *parent) : QFrame(parent), m_kind(kind)
{
    setObjectName(QStringLiteral("jsonStatusBanner"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 5, 10, 5);
    layout->setSpacing(8);
    m_icon = new QLabel(this);
    const QString symbol = kind == Kind::info ? QStringLiteral("info.circle")
                                              : QStringLiteral("exclamationmark.triangle");
    m_icon->setPixmap(IconProvider::shared().icon(symbol, accentOf(kind)).pixmap(14, 14));
    layout->addWidget(m_icon);
    m_label = new QLabel(this);
    m_label->setWordWrap(true);
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_label, 1);
    m_button = new QPushButton(this);
    m_button->setFlat(true);
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->hide();
    layout->addWidget(m_button);
    connect(m_button, &QPushButton::clicked, this, &JSONStatusBanner::actionTriggered);
    setBackgroundColor(palette().color(QPalette::Base));
}

void JSONStatusBanner::setMessage(const QString &message)
{
    m_label->setText(message);
}

QString JSONStatusBanner::message() const
{
    return m_label->text();
}

void JSONStatusBanner::setActionTitle(const QString &title)
{
    m_button->setText(title);
    m_button->setVisible(!title.isEmpty());
}

QString JSONStatusBanner::actionTitle() const
{
    return m_button->isVisible() ? m_button->text() : QString();
}

void JSONStatusBanner::setBackgroundColor(const QColor &background)
{
    const QColor accent = accentOf(m_kind);
    // The accent laid over the editor background at a low opacity.
    const auto mix = [&](double share) {
        return QColor::fromRgbF(background.redF() * (1 - share) + accent.redF() * share,
                                background.greenF() * (1 - share) + accent.greenF() * share,
                                background.blueF() * (1 - share) + accent.blueF() * share);
    };
    const bool dark = background.lightnessF() < 0.5;
    setStyleSheet(QStringLiteral("#jsonStatusBanner { background: %1; border-top: 1px solid %2; }"
                                 "#jsonStatusBanner QPushButton { padding: 1px 5px; border-radius: 4px;"
                                 " background: rgba(255, 255, 255, %3); }")
                      .arg(mix(0.16).name(), mix(0.45).name(), dark ? QStringLiteral("0.2") : QStringLiteral("1.0")));
}
