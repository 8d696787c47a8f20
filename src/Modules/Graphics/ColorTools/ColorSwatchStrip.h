#pragma once

#include "Extensions/ColorExtensions.h"

#include <QPoint>
#include <QWidget>

#include <optional>
#include <vector>

// A strip of colour swatches in rows of thirteen, each at most 48 points wide and 64 high,
// inside one rounded outline. The swatch nearest the current colour and the one under the
// pointer carry a dot; a click hands the swatch's colour on, and a drag carries its hex text.
class ColorSwatchStrip final : public QWidget
{
    Q_OBJECT

public:
    explicit ColorSwatchStrip(QWidget *parent = nullptr);

    void setColors(std::vector<ColorExtensions::RGB> colors);
    void setBaseColor(const ColorExtensions::RGB &base);
    [[nodiscard]] const std::vector<ColorExtensions::RGB> &colors() const { return m_colors; }
    [[nodiscard]] std::optional<size_t> nearestIndex() const { return m_nearest; }
    [[nodiscard]] std::optional<size_t> hoveredIndex() const { return m_hovered; }
    [[nodiscard]] QRect swatchRect(size_t index) const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;

Q_SIGNALS:
    void colorClicked(const ColorExtensions::RGB &color);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    static constexpr int kPerRow = 13;
    static constexpr int kSwatchHeight = 64;
    static constexpr int kMaxSwatchWidth = 48;

    [[nodiscard]] std::optional<size_t> indexAt(const QPoint &point) const;
    [[nodiscard]] int swatchWidth() const;
    [[nodiscard]] QRect gridRect() const;

    std::vector<ColorExtensions::RGB> m_colors;
    ColorExtensions::RGB m_base;
    std::optional<size_t> m_nearest;
    std::optional<size_t> m_hovered;
    std::optional<size_t> m_pressed;
    QPoint m_pressPoint;
};
