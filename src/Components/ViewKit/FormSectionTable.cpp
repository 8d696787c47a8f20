#include "Components/ViewKit/FormSectionTable.h"

#include "Extensions/SystemColors.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

QColor secondaryAt(const QPalette &palette, qreal opacity)
{
    QColor color = palette.color(QPalette::WindowText);
    color.setAlphaF(float(opacity * 0.5)); // the secondary colour is the label at half strength
    return color;
}

class HeaderBand final : public QWidget
{
public:
    HeaderBand(QWidget *header, QWidget *parent) : QWidget(parent)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(10, 7, 10, 7);
        header->setParent(this);
        QFont caption = header->font();
        caption.setPointSizeF(std::max(8.0, caption.pointSizeF() - 2));
        caption.setWeight(QFont::DemiBold);
        header->setFont(caption);
        QPalette secondary = header->palette();
        secondary.setColor(QPalette::WindowText, SystemColors::secondaryLabel(secondary));
        header->setPalette(secondary);
        layout->addWidget(header);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), secondaryAt(palette(), 0.1));
    }
};

} // namespace

FormSectionTableRow::FormSectionTableRow(bool isAlternating, QWidget *content, QWidget *parent)
    : QWidget(parent), m_isAlternating(isAlternating)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 7, 10, 7);
    if (content) {
        content->setParent(this);
        QFont callout = content->font();
        callout.setPointSizeF(std::max(8.0, callout.pointSizeF() - 0.5));
        content->setFont(callout);
        layout->addWidget(content);
    }
}

QColor FormSectionTableRow::tint() const
{
    return m_isAlternating ? secondaryAt(palette(), 0.045) : QColor(Qt::transparent);
}

void FormSectionTableRow::paintEvent(QPaintEvent *)
{
    if (!m_isAlternating)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), tint());
}

FormSectionTable::FormSectionTable(QWidget *header, const QList<FormSectionTableRow *> &rows, QWidget *parent)
    : QWidget(parent), m_header(header)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 4, 0, 4);
    auto *frame = new QWidget(this);
    outer->addWidget(frame);
    m_stack = new QVBoxLayout(frame);
    m_stack->setContentsMargins(1, 1, 1, 1);
    m_stack->setSpacing(0);
    if (header) {
        m_band = new HeaderBand(header, frame);
        m_stack->addWidget(m_band);
    }
    for (FormSectionTableRow *row : rows)
        addRow(row);
}

void FormSectionTable::addRow(FormSectionTableRow *row)
{
    row->setParent(m_stack->parentWidget());
    m_stack->addWidget(row);
}

void FormSectionTable::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 4.5, -0.5, -4.5);
    QPainterPath border;
    border.addRoundedRect(frame, 8, 8);
    painter.setPen(QPen(secondaryAt(palette(), 0.12), 1));
    painter.drawPath(border);
}
