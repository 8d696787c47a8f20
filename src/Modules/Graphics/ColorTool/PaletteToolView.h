#pragma once

#include "Modules/Graphics/ColorTool/PaletteToolModel.h"

#include <QWidget>

class QPushButton;
class QToolButton;
class PaletteCellGrid;

// The palette panel beside the colour inspector: the active palette of the shared store as a
// grid of small swatches, a menu to switch or create palettes, colours added by dropping their
// hex text anywhere on the panel, reordered by dragging, removed from a context menu.
class PaletteInspectorView final : public QWidget
{
    Q_OBJECT

public:
    explicit PaletteInspectorView(ColorInspectorState &state, QWidget *parent = nullptr);

    [[nodiscard]] PaletteInspectorModel *model() const { return m_model; }
    [[nodiscard]] QPushButton *createButton() const { return m_create; }
    [[nodiscard]] QToolButton *paletteMenuButton() const { return m_paletteMenu; }
    [[nodiscard]] PaletteCellGrid *grid() const { return m_grid; }
    // Opens the new-palette prompt.
    void promptForNewPalette();

protected:
    void showEvent(QShowEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void refresh();

    PaletteInspectorModel *m_model;
    QPushButton *m_create = nullptr;
    QToolButton *m_paletteMenu = nullptr;
    PaletteCellGrid *m_grid = nullptr;
};

// The active palette's colours, 28-point squares in as many columns as fit.
class PaletteCellGrid final : public QWidget
{
    Q_OBJECT

public:
    explicit PaletteCellGrid(PaletteInspectorModel *model, QWidget *parent = nullptr);

    // Positions in the palette of the cells shown (unreadable colours get none).
    [[nodiscard]] QList<qsizetype> cellIndexes() const;
    [[nodiscard]] QRect cellRect(int cell) const;
    [[nodiscard]] std::optional<qsizetype> indexAt(const QPoint &point) const;

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool event(QEvent *event) override;

private:
    [[nodiscard]] int columns(int width) const;

    PaletteInspectorModel *m_model;
    std::optional<qsizetype> m_pressed;
    QPoint m_pressPoint;
};
