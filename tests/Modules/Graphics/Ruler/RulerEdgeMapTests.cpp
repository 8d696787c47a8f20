#include "Modules/Graphics/Ruler/RulerEdgeMap.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <random>

namespace {

RulerEdgeMap mapWithStrengths(int width, int height, const std::vector<std::tuple<int, int, int>> &strong)
{
    std::vector<std::uint8_t> strengths(std::size_t(width) * height, 0);
    for (const auto &[x, y, s] : strong)
        strengths[std::size_t(y) * width + x] = std::uint8_t(s);
    return RulerEdgeMap::fromStrengths(width, height, std::move(strengths));
}

TEST(RulerEdgeMap, TooSmallImagesHaveNoMap)
{
    EXPECT_FALSE(RulerEdgeMap::make(QImage(2, 100, QImage::Format_RGB32)));
    EXPECT_FALSE(RulerEdgeMap::make(QImage(100, 2, QImage::Format_RGB32)));
    EXPECT_FALSE(RulerEdgeMap::make(QImage()));
    EXPECT_TRUE(RulerEdgeMap::make(QImage(3, 3, QImage::Format_RGB32)));
}

TEST(RulerEdgeMap, UniformImageHasNoEdges)
{
    QImage image(40, 30, QImage::Format_ARGB32);
    image.fill(QColor(120, 30, 200));
    const auto map = RulerEdgeMap::make(image);
    ASSERT_TRUE(map);
    for (const std::uint8_t s : map->strengths())
        ASSERT_EQ(s, 0);
    EXPECT_FALSE(map->nearestEdge(QPointF(20, 15), QSizeF(40, 30), 10));
}

TEST(RulerEdgeMap, BlackAndWhiteHalvesGiveFullStrengthOnBothSidesOfTheBorder)
{
    // Widths that exercise the four-pixel steps and the tail.
    for (const int width : {10, 17, 64, 65}) {
        QImage image(width, 12, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter(&image).fillRect(0, 0, width / 2, 12, Qt::black);
        const auto map = RulerEdgeMap::make(image);
        ASSERT_TRUE(map);
        for (int y = 0; y < 12; ++y) {
            for (int x = 0; x < width; ++x) {
                const bool border = (x == width / 2 - 1 || x == width / 2) && y > 0 && y < 11;
                ASSERT_EQ(map->strength(x, y), border ? 255 : 0) << width << " " << x << "," << y;
            }
        }
    }
}

TEST(RulerEdgeMap, MatchesTheDefinitionOnNoise)
{
    // Random colours and alpha: the fast path against a plain reading of the rule.
    std::mt19937 random(7);
    QImage image(37, 23, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(random() % 256, random() % 256, random() % 256, random() % 256));
    const auto map = RulerEdgeMap::make(image);
    ASSERT_TRUE(map);
    const QImage pre = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 1; y < image.height() - 1; ++y) {
        for (int x = 1; x < image.width() - 1; ++x) {
            const QRgb l = pre.pixel(x - 1, y), r = pre.pixel(x + 1, y), u = pre.pixel(x, y - 1), d = pre.pixel(x, y + 1);
            int best = 0;
            for (const int shift : {16, 8, 0}) {
                auto c = [shift](QRgb rgb) { return int((rgb >> shift) & 0xFF); };
                best = std::max(best, std::abs(c(r) - c(l)) + std::abs(c(d) - c(u)));
            }
            ASSERT_EQ(map->strength(x, y), std::min(best, 255)) << x << "," << y;
        }
    }
}

TEST(RulerEdgeMap, AThinLineIsStrongBesideItselfAndZeroOnIt)
{
    QImage image(9, 9, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < 9; ++y)
        image.setPixel(4, y, qRgb(0, 0, 0));
    const auto map = RulerEdgeMap::make(image);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->strength(4, 4), 0);
    EXPECT_EQ(map->strength(3, 4), 255);
    EXPECT_EQ(map->strength(5, 4), 255);
}

TEST(RulerEdgeMap, QueryPrefersStrongAndCloseAndBreaksTiesUpperLeft)
{
    const QSizeF size(20, 20);
    // Pixel columns spread by (w − 1): a 21-pixel map over 20 units is one unit a pixel.
    {
        const RulerEdgeMap map = mapWithStrengths(21, 21, {{8, 10, 200}, {12, 10, 200}});
        EXPECT_EQ(map.nearestEdge(QPointF(10, 10), size, 5), QPointF(8, 10));
    }
    {
        const RulerEdgeMap map = mapWithStrengths(21, 21, {{10, 8, 200}, {10, 12, 200}});
        EXPECT_EQ(map.nearestEdge(QPointF(10, 10), size, 5), QPointF(10, 8));
    }
    {
        // 110 at the centre beats 200 on the rim (104).
        const RulerEdgeMap map = mapWithStrengths(21, 21, {{10, 10, 110}, {15, 10, 200}});
        EXPECT_EQ(map.nearestEdge(QPointF(10, 10), size, 5), QPointF(10, 10));
    }
    {
        const RulerEdgeMap weak = mapWithStrengths(21, 21, {{10, 10, 15}});
        EXPECT_FALSE(weak.nearestEdge(QPointF(10, 10), size, 5));
        const RulerEdgeMap enough = mapWithStrengths(21, 21, {{10, 10, 16}});
        EXPECT_EQ(enough.nearestEdge(QPointF(10, 10), size, 5), QPointF(10, 10));
    }
    {
        // Outside the ellipse: a corner of the box.
        const RulerEdgeMap map = mapWithStrengths(21, 21, {{14, 14, 255}});
        EXPECT_FALSE(map.nearestEdge(QPointF(10, 10), size, 5));
    }
}

TEST(RulerEdgeMap, QueryRefusesBadArgumentsAndNeverReturnsTheBorder)
{
    const RulerEdgeMap map = mapWithStrengths(21, 21, {{10, 10, 200}});
    EXPECT_FALSE(map.nearestEdge(QPointF(10, 10), QSizeF(0, 20), 5));
    EXPECT_FALSE(map.nearestEdge(QPointF(10, 10), QSizeF(20, 20), 0));
    EXPECT_FALSE(map.nearestEdge(QPointF(1e9, 1e9), QSizeF(20, 20), 5));
    EXPECT_FALSE(map.nearestEdge(QPointF(std::nan(""), 0), QSizeF(20, 20), 5));
    // A strong column at the image's edge is never a candidate.
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(Qt::black);
    for (int y = 0; y < 10; ++y)
        image.setPixel(1, y, qRgb(255, 255, 255));
    const auto edge = RulerEdgeMap::make(image);
    ASSERT_TRUE(edge);
    const auto found = edge->nearestEdge(QPointF(0, 5), QSizeF(9, 9), 3);
    ASSERT_TRUE(found);
    EXPECT_GE(found->x(), 1);
}

TEST(RulerEdgeMap, PixelColumnsSpreadOverTheImageWidth)
{
    const RulerEdgeMap map = mapWithStrengths(201, 5, {{2, 2, 255}});
    const auto found = map.nearestEdge(QPointF(1, 1), QSizeF(100, 2), 2);
    ASSERT_TRUE(found);
    EXPECT_DOUBLE_EQ(found->x(), 1.0);
}

} // namespace
