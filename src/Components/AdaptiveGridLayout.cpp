#include "Components/AdaptiveGridLayout.h"

#include <QWidget>

#include <algorithm>

AdaptiveGridLayout::AdaptiveGridLayout(int minimumColumnWidth, int spacing, QWidget *parent)
    : ItemListLayout(parent), m_minimumColumnWidth(minimumColumnWidth), m_spacing(spacing)
{ }

int AdaptiveGridLayout::columnCount(int width) const
{
    return std::max(1, (width + m_spacing) / (m_minimumColumnWidth + m_spacing));
}

int AdaptiveGridLayout::heightForWidth(int width) const
{
    return layoutItems(QRect(0, 0, width, 0), false);
}

QSize AdaptiveGridLayout::sizeHint() const
{
    const int width = 2 * m_minimumColumnWidth + m_spacing;
    return {width, heightForWidth(width)};
}

QSize AdaptiveGridLayout::minimumSize() const
{
    return {m_minimumColumnWidth, 0};
}

void AdaptiveGridLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    layoutItems(rect, true);
}

int AdaptiveGridLayout::layoutItems(const QRect &rect, bool apply) const
{
    const int columns = columnCount(rect.width());
    const int cellWidth
        = std::max(m_minimumColumnWidth, (rect.width() - (columns - 1) * m_spacing) / columns);
    int y = rect.top();
    for (int start = 0; start < m_items.size(); start += columns) {
        const int end = std::min<int>(start + columns, static_cast<int>(m_items.size()));
        int rowHeight = 0;
        for (int i = start; i < end; ++i) {
            QLayoutItem *item = m_items.at(i);
            const int h = item->hasHeightForWidth() ? item->heightForWidth(cellWidth)
                                                    : item->sizeHint().height();
            rowHeight = std::max(rowHeight, h);
        }
        if (apply) {
            for (int i = start; i < end; ++i) {
                const int column = i - start;
                m_items.at(i)->setGeometry(
                    QRect(rect.left() + column * (cellWidth + m_spacing), y, cellWidth, rowHeight));
            }
        }
        y += rowHeight;
        if (end < m_items.size())
            y += m_spacing;
    }
    return y - rect.top();
}
