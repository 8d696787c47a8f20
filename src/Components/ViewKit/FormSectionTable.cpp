#include "Components/ViewKit/FormSectionTable.h"

#include "Extensions/SystemColors.h"
#include "Extensions/ViewExtensions.h"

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
        ViewExtensions::setTextColor(header, &SystemColors::secondaryLabel);
        layout->addWidget(header);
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
    m_rows.append(row);
}

QList<FormSectionTableRow *> FormSectionTable::rows() const
{
    QList<FormSectionTableRow *> live;
    for (const QPointer<FormSectionTableRow> &row : m_rows) {
        if (row)
            live.append(row);
    }
    return live;
}

QColor FormSectionTable::headerTint() const
{
    return secondaryAt(palette(), 0.1);
}

QRectF FormSectionTable::frameRect() const
{
    return QRectF(rect()).adjusted(0, 4, 0, -4);
}

void FormSectionTable::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(frameRect(), 8, 8);
    // The band and the stripes lie under the children, clipped to the rounded corners.
    painter.save();
    painter.setClipPath(shape);
    const auto areaOf = [this](const QWidget *child) {
        return QRectF(QRect(child->mapTo(this, QPoint(0, 0)), child->size()));
    };
    if (m_band)
        painter.fillRect(areaOf(m_band), headerTint());
    for (const FormSectionTableRow *row : rows()) {
        if (row->isAlternating())
            painter.fillRect(areaOf(row), row->tint());
    }
    painter.restore();
    QPainterPath border;
    border.addRoundedRect(frameRect().adjusted(0.5, 0.5, -0.5, -0.5), 7.5, 7.5);
    painter.setPen(QPen(secondaryAt(palette(), 0.12), 1));
    painter.drawPath(border);
}
