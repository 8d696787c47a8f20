#pragma once

#include "Components/ItemListLayout.h"

// Items in a row at their preferred sizes, wrapping onto a further row where the width runs
// out, so a row of links never widens what holds it.
class FlowLayout final : public ItemListLayout
{
public:
    FlowLayout(int horizontalSpacing, int verticalSpacing, QWidget *parent = nullptr);

    [[nodiscard]] Qt::Orientations expandingDirections() const override { return {}; }
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    int layoutItems(const QRect &rect, bool apply) const;

    int m_horizontalSpacing;
    int m_verticalSpacing;
};
