#pragma once

#include "Components/ItemListLayout.h"

// A grid with adaptive columns: as many columns of at least MINIMUM_COLUMN_WIDTH as fit, each
// stretched to share the width, rows as tall as their tallest item (so cards in a row line up).
class AdaptiveGridLayout final : public ItemListLayout
{
public:
    AdaptiveGridLayout(int minimumColumnWidth, int spacing, QWidget *parent = nullptr);

    [[nodiscard]] Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

    [[nodiscard]] int columnCount(int width) const;

private:
    int layoutItems(const QRect &rect, bool apply) const;

    int m_minimumColumnWidth;
    int m_spacing;
};
