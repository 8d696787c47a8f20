#pragma once

#include <QHeaderView>

#include <functional>

class QMenu;

// The grid's column header: titles on a quiet background with 8 points of padding, a bottom
// border, the add-column button over the last column and a menu per column. Main thread.
class CSVColumnMenuHeaderView final : public QHeaderView
{
    Q_OBJECT
public:
    explicit CSVColumnMenuHeaderView(QWidget *parent = nullptr);

    std::function<QMenu *(int tableColumn)> menuProvider;
    std::function<void()> addColumnHandler;

    // The add-column button's rectangle, or an empty one without an add column.
    [[nodiscard]] QRect plusRect() const;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    [[nodiscard]] int plusColumnIndex() const;
};
