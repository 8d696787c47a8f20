#include "Components/ViewKit/TextInputSheet.h"

#include "Extensions/SystemColors.h"
#include "Extensions/ViewExtensions.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The application's icon, 64 by 64, in a rounded rectangle of radius 8.
QPixmap roundedAppIcon()
{
    const qreal ratio = qApp->devicePixelRatio();
    QPixmap icon = QApplication::windowIcon().pixmap(QSize(64, 64), ratio);
    QPixmap rounded(QSize(64, 64) * ratio);
    rounded.setDevicePixelRatio(ratio);
    rounded.fill(Qt::transparent);
    QPainter painter(&rounded);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, 64, 64), 8, 8);
    painter.setClipPath(clip);
    painter.drawPixmap(QRect(0, 0, 64, 64), icon);
    return rounded;
}

} // namespace

TextInputSheet::TextInputSheet(Options options, QWidget *parent) : QDialog(parent), m_options(std::move(options))
{
    setWindowModality(Qt::WindowModal);
    setFixedWidth(260);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(16);

    auto *header = new QVBoxLayout;
    header->setSpacing(8);
    if (m_options.iconView) {
        m_iconSlot = m_options.iconView;
        m_iconSlot->setParent(this);
        header->addWidget(m_iconSlot, 0, Qt::AlignHCenter);
    } else if (m_options.showsAppIcon) {
        auto *icon = new QLabel(this);
        icon->setPixmap(roundedAppIcon());
        icon->setFixedSize(64, 64);
        icon->setContentsMargins(0, 0, 0, 0);
        m_iconSlot = icon;
        header->addWidget(icon, 0, Qt::AlignHCenter);
        header->addSpacing(4);
    }
    auto *title = new QLabel(m_options.title, this);
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    title->setAlignment(Qt::AlignHCenter);
    QFont headline = title->font();
    headline.setBold(true);
    title->setFont(headline);
    header->addWidget(title);
    auto *message = new QLabel(m_options.message, this);
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignHCenter);
    QFont subheadline = message->font();
    subheadline.setPointSizeF(std::max(8.0, subheadline.pointSizeF() - 1));
    message->setFont(subheadline);
    ViewExtensions::setTextColor(message, &SystemColors::secondaryLabel);
    header->addWidget(message);
    stack->addLayout(header);

    m_field = new QLineEdit(this);
    m_field->setPlaceholderText(m_options.placeholder);
    stack->addWidget(m_field);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_cancel = new QPushButton(m_options.cancelLabel, this);
    m_confirm = new QPushButton(m_options.confirmLabel, this);
    for (QPushButton *button : {m_cancel, m_confirm}) {
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setMinimumHeight(32);
    }
    m_cancel->setAutoDefault(false);
    m_confirm->setDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);
    stack->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, &TextInputSheet::submit);
    connect(m_field, &QLineEdit::textChanged, this, &TextInputSheet::updateConfirm);
    updateConfirm();
}

QString TextInputSheet::trimmed(const QString &text)
{
    // White space and line breaks: Unicode's white space, as the platform's set has it.
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text[from].isSpace())
        ++from;
    while (to > from && text[to - 1].isSpace())
        --to;
    return text.mid(from, to - from);
}

void TextInputSheet::updateConfirm()
{
    m_confirm->setEnabled(!trimmed(m_field->text()).isEmpty());
}

void TextInputSheet::submit()
{
    const QString name = trimmed(m_field->text());
    if (name.isEmpty() || m_submitted)
        return;
    m_submitted = true;
    if (m_options.onConfirm)
        m_options.onConfirm(name);
    accept();
}

void TextInputSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_submitted = false;
    m_field->setText(m_options.initialText);
    m_field->setFocus();
}
