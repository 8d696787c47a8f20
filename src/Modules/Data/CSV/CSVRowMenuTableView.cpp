#include "Modules/Data/CSV/CSVRowMenuTableView.h"

#include "Modules/Data/CSV/CSVGridStyle.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

CSVRowMenuTableView::CSVRowMenuTableView(QWidget *parent) : QTableView(parent)
{
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(CSVGridStyle::kRowHeight);
    verticalHeader()->setMinimumSectionSize(CSVGridStyle::kRowHeight);
}

bool CSVRowMenuTableView::isAddColumn(int tableColumn) const
{
    return model() && tableColumn == model()->columnCount() - 1
        && model()->property("hasAddColumn").toBool();
}

std::optional<CSVCellCoordinate> CSVRowMenuTableView::dataCellCoordinate(const QPoint &point) const
{
    const int row = rowAt(point.y());
    const int column = columnAt(point.x());
    if (row < 0 || column < 1 || !model() || column >= model()->columnCount()
        || isAddColumn(column))
        return std::nullopt;
    return CSVCellCoordinate {row, column - 1};
}

void CSVRowMenuTableView::setHighlightedRange(const std::optional<CSVCellRange> &range)
{
    m_highlightedRange = range;
    viewport()->update();
}

QRect CSVRowMenuTableView::selectionOutlineRect(const CSVCellRange &range) const
{
    if (!model() || model()->rowCount() == 0)
        return {};
    const int first = int(range.minColumn() + 1);
    const int last = int(range.maxColumn() + 1);
    if (first < 0 || last >= model()->columnCount() || range.minRow() < 0
        || range.maxRow() >= model()->rowCount())
        return {};
    const int left = columnViewportPosition(first);
    const int right = columnViewportPosition(last) + columnWidth(last);
    const int top = rowViewportPosition(int(range.minRow()));
    const int bottom = rowViewportPosition(int(range.maxRow())) + rowHeight(int(range.maxRow()));
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

bool CSVRowMenuTableView::event(QEvent *event)
{
    // Tab belongs to the grid (it moves the selection), not to the focus chain.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && keyDownHandler
            && keyDownHandler(key))
            return true;
    }
    return QTableView::event(event);
}

void CSVRowMenuTableView::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::LeftButton) {
        if (const auto cell = dataCellCoordinate(event->position().toPoint())) {
            m_isDraggingCellSelection = true;
            const bool extend = event->modifiers() & Qt::ShiftModifier;
            if (cellSelectionHandler)
                cellSelectionHandler(int(cell->row), int(cell->column), extend);
            return;
        }
        const int row = rowAt(event->position().toPoint().y());
        if (columnAt(event->position().toPoint().x()) == 0 && row >= 0 && rowActionHandler) {
            rowActionHandler(row);
            return;
        }
    }
    QTableView::mousePressEvent(event);
}

void CSVRowMenuTableView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        if (const auto cell = dataCellCoordinate(event->position().toPoint())) {
            // A double click never extends and starts no drag.
            m_isDraggingCellSelection = false;
            if (cellSelectionHandler)
                cellSelectionHandler(int(cell->row), int(cell->column), false);
            if (cellEditHandler)
                cellEditHandler(int(cell->row), int(cell->column));
            return;
        }
    }
    QTableView::mouseDoubleClickEvent(event);
}

void CSVRowMenuTableView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_isDraggingCellSelection && (event->buttons() & Qt::LeftButton)) {
        if (const auto cell = dataCellCoordinate(event->position().toPoint()))
            if (cellSelectionHandler)
                cellSelectionHandler(int(cell->row), int(cell->column), true);
    }
}

void CSVRowMenuTableView::mouseReleaseEvent(QMouseEvent *event)
{
    m_isDraggingCellSelection = false;
    QTableView::mouseReleaseEvent(event);
}

void CSVRowMenuTableView::keyPressEvent(QKeyEvent *event)
{
    if (keyDownHandler && keyDownHandler(event))
        return;
    QTableView::keyPressEvent(event);
}

void CSVRowMenuTableView::contextMenuEvent(QContextMenuEvent *event)
{
    const int row = rowAt(event->pos().y());
    if (row < 0 || !menuProvider)
        return;
    if (QMenu *menu = menuProvider(row)) {
        menu->exec(event->globalPos());
        menu->deleteLater();
    }
}

void CSVRowMenuTableView::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    if (!model())
        return;
    QPainter painter(viewport());
    const QRect dirty = event->rect();
    const int columns = model()->columnCount();
    const int rows = dataRowCountProvider ? dataRowCountProvider() : 0;
    if (rows >= 1 && columns > 0) {
        const int lastDataColumn
            = isAddColumn(columns - 1) ? std::max(columns - 2, 0) : columns - 1;
        const int right = columnViewportPosition(lastDataColumn) + columnWidth(lastDataColumn);
        const int bottom
            = std::min(rowViewportPosition(rows - 1) + rowHeight(rows - 1), dirty.bottom() + 1);
        if (dirty.top() < bottom) {
            painter.setPen(QPen(CSVGridStyle::gridColor(palette()), 1));
            const int firstRow = std::max(rowAt(dirty.top()), 0);
            for (int r = firstRow; r < rows; ++r) {
                const int y = rowViewportPosition(r) + rowHeight(r) - 1;
                if (y > dirty.bottom())
                    break;
                painter.drawLine(dirty.left(), y, std::min(right - 1, dirty.right()), y);
            }
            for (int c = 0; c < columns - 1; ++c) {
                const int x = columnViewportPosition(c) + columnWidth(c) - 1;
                if (x >= dirty.left() && x <= dirty.right())
                    painter.drawLine(x, dirty.top(), x, bottom - 1);
            }
        }
    }
    if (m_highlightedRange) {
        const QRect outline = selectionOutlineRect(*m_highlightedRange);
        if (!outline.isEmpty()) {
            painter.setPen(QPen(CSVGridStyle::accentColor(palette()), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(outline.adjusted(1, 1, 0, 0));
        }
    }
}
