#pragma once

#include "Modules/Data/CSV/CSVCellSelection.h"

#include <QTableView>

#include <functional>
#include <optional>

class QMenu;

// The grid's table: turns clicks, shift-clicks, drags, double clicks, row menus and key presses
// into cell-level calls (data coordinates: table column 0 is the row-action column), and draws
// its own grid lines over the data rows only and the outline round the highlighted range. It
// keeps no copy of the document or the selection. Main thread.
class CSVRowMenuTableView final : public QTableView
{
    Q_OBJECT
public:
    explicit CSVRowMenuTableView(QWidget *parent = nullptr);

    std::function<QMenu *(int tableRow)> menuProvider;
    std::function<int()> dataRowCountProvider;
    std::function<void(int row, int column, bool extend)> cellSelectionHandler;
    std::function<void(int row, int column)> cellEditHandler;
    std::function<bool(QKeyEvent *)> keyDownHandler;
    // A click on the row-action column (the insert-row button lives in its extra row).
    std::function<void(int tableRow)> rowActionHandler;

    void setHighlightedRange(const std::optional<CSVCellRange> &range);
    [[nodiscard]] const std::optional<CSVCellRange> &highlightedRange() const
    {
        return m_highlightedRange;
    }
    // The data cell under a viewport point, or nothing (row-action column, add column, outside).
    [[nodiscard]] std::optional<CSVCellCoordinate> dataCellCoordinate(const QPoint &point) const;
    // The outline's rectangle in viewport coordinates, or an empty one.
    [[nodiscard]] QRect selectionOutlineRect(const CSVCellRange &range) const;

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    [[nodiscard]] bool isAddColumn(int tableColumn) const;
    std::optional<CSVCellRange> m_highlightedRange;
    bool m_isDraggingCellSelection = false;
};
