#pragma once

#include "Modules/Graphics/ColorPalettes/ColorPalettesViewModel.h"

#include <QWidget>

class ColorPalettesView;
class QLabel;
class QToolButton;
class PaletteSwatchGrid;

// One palette on the palettes screen: its name with a menu that shows under the pointer (add,
// pick, copy as code, export, rename, delete), and its colours as tiles ending in an add tile.
// The header is the handle for dragging the palette. Main thread.
class PaletteSectionView final : public QWidget
{
    Q_OBJECT

public:
    PaletteSectionView(const ColorPalette &palette, ColorPalettesView *screen,
                       QWidget *parent = nullptr);

    [[nodiscard]] const QUuid &paletteId() const { return m_paletteId; }
    [[nodiscard]] QLabel *nameLabel() const { return m_name; }
    [[nodiscard]] QToolButton *menuButton() const { return m_menuButton; }
    [[nodiscard]] PaletteSwatchGrid *grid() const { return m_grid; }
    [[nodiscard]] QMenu *paletteMenu() const;

    void openAddColorPanel();
    void editColor(qsizetype index);
    void exportPalette(ColorPalettesViewModel::FileFormat format);
    void rename();
    void setDimmed(bool dimmed);

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    [[nodiscard]] ColorPalettesViewModel *model() const;
    void pickColor();

    QUuid m_paletteId;
    QString m_paletteName;
    ColorPalettesView *m_screen;
    QLabel *m_name = nullptr;
    QToolButton *m_menuButton = nullptr;
    QWidget *m_header = nullptr;
    PaletteSwatchGrid *m_grid = nullptr;
    QPoint m_pressPoint;
    bool m_pressedOnHeader = false;
    bool m_dimmed = false;
};

// A palette's colours as 70-point tiles over their text in the chosen notation, ending in the
// dashed add tile; one widget draws them all, so a large palette stays quick to show. A click
// copies a colour; its menu copies, edits in the colour panel, renames and deletes; a colour
// drags within its palette.
class PaletteSwatchGrid final : public QWidget
{
    Q_OBJECT

public:
    PaletteSwatchGrid(const ColorPalette &palette, PaletteSectionView *section,
                      ColorPalettesViewModel *model, QWidget *parent = nullptr);

    [[nodiscard]] qsizetype colorCount() const { return m_colors.size(); }
    [[nodiscard]] QString displayText(qsizetype index) const;
    // The tile of colour INDEX; the add tile is the one after the last colour.
    [[nodiscard]] QRect tileRect(qsizetype index) const;
    [[nodiscard]] std::optional<qsizetype> tileAt(const QPoint &point) const;
    [[nodiscard]] QMenu *buildMenu(qsizetype index, QWidget *parent);
    void rename(qsizetype index);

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
    [[nodiscard]] ColorReorderDrag &drag() const;
    [[nodiscard]] int columns(int width) const;
    [[nodiscard]] int tileHeight() const;
    void paintAddTile(QPainter &painter, const QRect &rect) const;

    QList<PaletteColor> m_colors;
    PaletteSectionView *m_section;
    ColorPalettesViewModel *m_model;
    QPoint m_pressPoint;
    std::optional<qsizetype> m_pressed;
};
