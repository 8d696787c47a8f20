#pragma once

#include "Modules/Graphics/ColorPalettes/ColorPalettesViewModel.h"

#include <QWidget>

class ColorPalettesView;
class QLabel;
class QToolButton;
class ColorSwatchTile;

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
    [[nodiscard]] QList<ColorSwatchTile *> tiles() const { return m_tiles; }
    [[nodiscard]] QWidget *addTile() const { return m_addTile; }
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
    QList<ColorSwatchTile *> m_tiles;
    QWidget *m_addTile = nullptr;
    QPoint m_pressPoint;
    bool m_pressedOnHeader = false;
    bool m_dimmed = false;
};

// One colour of a palette: a 70-point tile over its text in the chosen notation. A click copies
// it; its menu copies, edits in the colour panel, renames and deletes; it drags within its
// palette.
class ColorSwatchTile final : public QWidget
{
    Q_OBJECT

public:
    ColorSwatchTile(const PaletteColor &color, qsizetype index, PaletteSectionView *section,
                    ColorPalettesViewModel *model, QWidget *parent = nullptr);

    [[nodiscard]] qsizetype index() const { return m_index; }
    [[nodiscard]] QString displayText() const;
    [[nodiscard]] QMenu *buildMenu(QWidget *parent);
    void rename();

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

private:
    [[nodiscard]] ColorReorderDrag &drag() const;

    PaletteColor m_color;
    qsizetype m_index;
    PaletteSectionView *m_section;
    ColorPalettesViewModel *m_model;
    QPoint m_pressPoint;
    bool m_pressed = false;
};
