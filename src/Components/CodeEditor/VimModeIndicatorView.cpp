#include "Components/CodeEditor/VimModeIndicatorView.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

VimModeIndicatorView::VimModeIndicatorView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    m_label = new QLabel(this);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setTextInteractionFlags(Qt::NoTextInteraction);
    QFont font = m_label->font();
    font.setPointSizeF(11);
    font.setWeight(QFont::Medium);
    m_label->setFont(font);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->addWidget(m_label, 0, Qt::AlignVCenter);
    setMode(VimEditorMode::Normal);
}

QString VimModeIndicatorView::text() const
{
    return m_label->text();
}

void VimModeIndicatorView::setMode(VimEditorMode mode)
{
    m_mode = mode;
    switch (mode) {
    case VimEditorMode::Visual:
    case VimEditorMode::VisualLine:
        m_label->setText(tr("Visual"));
        break;
    case VimEditorMode::Normal:
        m_label->setText(tr("Vim"));
        break;
    case VimEditorMode::Insert:
        m_label->setText(tr("Insert"));
        break;
    }
    updateGeometry();
    updateAppearance();
}

QSize VimModeIndicatorView::sizeHint() const
{
    return {m_label->sizeHint().width() + 16, 20};
}

void VimModeIndicatorView::updateAppearance()
{
    const bool dark = palette().color(QPalette::Window).lightnessF() < 0.5;
    switch (m_mode) {
    case VimEditorMode::Normal:
        m_background = dark ? QColor::fromRgbF(0.20f, 0.20f, 0.22f) : QColor::fromRgbF(0.90f, 0.90f, 0.91f);
        break;
    case VimEditorMode::Insert:
        m_background = dark ? QColor::fromRgbF(0.36f, 0.18f, 0.39f) : QColor::fromRgbF(0.94f, 0.76f, 0.95f);
        break;
    case VimEditorMode::Visual:
    case VimEditorMode::VisualLine:
        m_background = dark ? QColor::fromRgbF(0.12f, 0.34f, 0.38f) : QColor::fromRgbF(0.78f, 0.93f, 0.95f);
        break;
    }
    QPalette labelPalette = m_label->palette();
    labelPalette.setColor(QPalette::WindowText, palette().color(QPalette::PlaceholderText));
    m_label->setPalette(labelPalette);
    update();
}

void VimModeIndicatorView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_background);
    painter.drawRoundedRect(QRectF(rect()), 10, 10);
}

void VimModeIndicatorView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        updateAppearance();
}
