#include "Modules/Data/CSV/CSVColumnMenuHeaderView.h"

#include "Modules/Data/CSV/CSVGridStyle.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

CSVColumnMenuHeaderView::CSVColumnMenuHeaderView(QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsMovable(true);
    setSectionsClickable(false);
    setHighlightSections(false);
    setMinimumSectionSize(CSVGridStyle::kAddColumnWidth);
    setDefaultSectionSize(CSVGridStyle::kDataColumnWidth);
    setStretchLastSection(false);
    setFixedHeight(CSVGridStyle::kRowHeight);
    QFont small = font();
    small.setPointSizeF(std::max<qreal>(small.pointSizeF() - 1, 8));
    setFont(small);
}

int CSVColumnMenuHeaderView::plusColumnIndex() const
{
    if (!model() || count() == 0 || !model()->property("hasAddColumn").toBool())
        return -1;
    return count() - 1;
}

QRect CSVColumnMenuHeaderView::plusRect() const
{
    const int column = plusColumnIndex();
    if (column < 0)
        return {};
    const int x = sectionViewportPosition(column);
    const QRect header(x, 0, sectionSize(column), height());
    if (header.width() <= 1)
        return {};
    const QPoint center = header.center();
    return QRect(center.x() - 8 - 1 + 1, center.y() - 8 + 1, 16, 16);
}

void CSVColumnMenuHeaderView::paintSection(QPainter *painter, const QRect &rect,
                                           int logicalIndex) const
{
    painter->save();
    const QPalette &pal = palette();
    painter->fillRect(rect, CSVGridStyle::headerBackground(pal));
    // A one-point gap on the right of every title but the add column's.
    if (logicalIndex != plusColumnIndex()) {
        painter->setPen(CSVGridStyle::gridColor(pal));
        painter->drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
        const QString title
            = model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
        const QRect textRect
            = rect.adjusted(CSVGridStyle::kHeaderPadding, 0, -CSVGridStyle::kHeaderPadding, 0);
        QFont bold = font();
        bold.setWeight(QFont::DemiBold);
        painter->setFont(bold);
        painter->setPen(pal.color(QPalette::WindowText));
        painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                          QFontMetrics(bold).elidedText(title, Qt::ElideRight, textRect.width()));
    }
    painter->restore();
}

void CSVColumnMenuHeaderView::paintEvent(QPaintEvent *event)
{
    QHeaderView::paintEvent(event);
    QPainter painter(viewport());
    const int plus = plusColumnIndex();
    const int end = plus >= 0 ? sectionViewportPosition(plus) : viewport()->width();
    painter.setPen(CSVGridStyle::gridColor(palette()));
    if (end > 0)
        painter.drawLine(0, height() - 1, end - 1, height() - 1);
    const QRect button = plusRect();
    if (!button.isEmpty())
        CSVGridStyle::drawAddSymbol(painter, button, palette());
}

void CSVColumnMenuHeaderView::mousePressEvent(QMouseEvent *event)
{
    const QRect button = plusRect();
    if (event->button() == Qt::LeftButton && !button.isEmpty()
        && button.contains(event->position().toPoint())) {
        if (addColumnHandler)
            addColumnHandler();
        return;
    }
    QHeaderView::mousePressEvent(event);
}

void CSVColumnMenuHeaderView::contextMenuEvent(QContextMenuEvent *event)
{
    const int column = logicalIndexAt(event->pos());
    if (column < 0 || !menuProvider)
        return;
    if (QMenu *menu = menuProvider(column)) {
        menu->exec(event->globalPos());
        menu->deleteLater();
    }
}
