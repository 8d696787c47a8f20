#pragma once

#include <QImage>
#include <QPointF>
#include <QSizeF>

#include <cstdint>
#include <optional>
#include <vector>

// The edge strength of every pixel of the ruler's image (0–255, the outermost rows and columns
// 0), and the snapping query. Immutable; built on any thread.
class RulerEdgeMap
{
public:
    // Nothing for an image under 3 × 3 pixels.
    [[nodiscard]] static std::optional<RulerEdgeMap> make(const QImage &image);

    [[nodiscard]] int width() const { return m_width; }
    [[nodiscard]] int height() const { return m_height; }
    [[nodiscard]] const std::vector<std::uint8_t> &strengths() const { return m_strengths; }
    [[nodiscard]] std::uint8_t strength(int x, int y) const { return m_strengths[std::size_t(y) * m_width + x]; }

    // The best edge pixel within RADIUS image units of POINT, in image coordinates: strong and
    // close wins, strengths of 15 and less never count. Allocates nothing.
    [[nodiscard]] std::optional<QPointF> nearestEdge(QPointF point, QSizeF imageSize, double radius) const;

    // Builds from raw rows of four bytes a pixel whose first three bytes are the (premultiplied)
    // colour components, in any order. For tests and benchmarks.
    [[nodiscard]] static RulerEdgeMap fromPixels(const std::uint8_t *pixels, int width, int height,
                                                 qsizetype bytesPerLine);

    // A map of given strengths (the outermost rows and columns are cleared). For tests.
    [[nodiscard]] static RulerEdgeMap fromStrengths(int width, int height, std::vector<std::uint8_t> strengths);

private:
    RulerEdgeMap(int width, int height, std::vector<std::uint8_t> strengths)
        : m_width(width), m_height(height), m_strengths(std::move(strengths))
    { }

    int m_width = 0;
    int m_height = 0;
    std::vector<std::uint8_t> m_strengths;
};
