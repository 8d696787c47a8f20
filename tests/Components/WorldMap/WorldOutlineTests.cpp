#include "Components/WorldMap/RobinsonProjection.h"
#include "Components/WorldMap/WorldOutline.h"

#include <gtest/gtest.h>

#include <QPainterPath>

namespace {

using Ring = QList<QPointF>;

double widestStep(const Ring &ring)
{
    double widest = 0;
    for (int i = 0; i < ring.size(); ++i)
        widest = std::max(widest, std::abs(ring[(i + 1) % ring.size()].x() - ring[i].x()));
    return widest;
}

TEST(WorldOutline, ARingAcrossTheSeamIsCutInTwo)
{
    // A square from 175 east to 165 west (written as -165), across the seam at 169 west.
    const Ring ring { { 175, 10 }, { -165, 10 }, { -165, 20 }, { 175, 20 } };
    const QList<Ring> pieces = WorldOutline::clipAtSeam(ring);
    ASSERT_EQ(pieces.size(), 2);
    for (const Ring &piece : pieces) {
        for (const QPointF &p : piece) {
            EXPECT_GE(p.x(), -180.0);
            EXPECT_LE(p.x(), 180.0);
        }
        EXPECT_LT(widestStep(piece), 30.0) << "no edge may run across the map";
    }
}

TEST(WorldOutline, ARingAwayFromTheSeamStaysWhole)
{
    const Ring ring { { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } };
    const QList<Ring> pieces = WorldOutline::clipAtSeam(ring);
    ASSERT_EQ(pieces.size(), 1);
    EXPECT_EQ(pieces[0].size(), 4);
    EXPECT_EQ(pieces[0][0], QPointF(-11, 0));
}

TEST(WorldOutline, ARingRoundThePoleIsClosedAlongIt)
{
    // A coast that circles the south pole once, as Antarctica does.
    Ring ring;
    for (int lon = -180; lon < 180; lon += 10)
        ring.append(QPointF(lon, -70));
    const QList<Ring> pieces = WorldOutline::clipAtSeam(ring);
    ASSERT_FALSE(pieces.isEmpty());
    bool reachesPole = false;
    for (const Ring &piece : pieces) {
        for (const QPointF &p : piece) {
            EXPECT_GE(p.x(), -180.0);
            EXPECT_LE(p.x(), 180.0);
            reachesPole = reachesPole || p.y() == -90.0;
        }
    }
    EXPECT_TRUE(reachesPole);
}

TEST(WorldOutline, TheShippedLandFitsInsideTheMap)
{
    WorldOutline &outline = WorldOutline::shared();
    EXPECT_GT(outline.ringCount(), 100);
    const QRectF bounds = outline.projected().boundingRect();
    EXPECT_GE(bounds.left(), -180.0 - 1e-6);
    EXPECT_LE(bounds.right(), 180.0 + 1e-6);
    EXPECT_GE(bounds.top(), -RobinsonProjection::halfHeight - 1e-6);
    EXPECT_LE(bounds.bottom(), RobinsonProjection::halfHeight + 1e-6);
    // No projected edge off the poles spans a quarter of the map: nothing streaks across it.
    const QPainterPath &path = outline.projected();
    double widest = 0;
    for (int i = 1; i < path.elementCount(); ++i) {
        const auto a = path.elementAt(i - 1);
        const auto b = path.elementAt(i);
        // The flat pole lines are the map's own top and bottom edges.
        const bool alongPole = std::abs(a.y) == RobinsonProjection::halfHeight && a.y == b.y;
        if (b.isLineTo() && !alongPole)
            widest = std::max(widest, std::abs(b.x - a.x));
    }
    EXPECT_LT(widest, 90.0);
    // Land at the map's centre (Africa, near 11 east) and none in the middle of the Pacific.
    EXPECT_TRUE(path.contains(QPointF(RobinsonProjection::project(5, 20).x,
                                      RobinsonProjection::project(5, 20).y)));
    const auto pacific = RobinsonProjection::project(-30, -130);
    EXPECT_FALSE(path.contains(QPointF(pacific.x, pacific.y)));
}

TEST(WorldOutline, ScaledPathIsCachedPerSize)
{
    WorldOutline &outline = WorldOutline::shared();
    const QPainterPath &first = outline.landPath(QSizeF(360, 182.592));
    const QRectF bounds = first.boundingRect();
    EXPECT_GE(bounds.left(), -1e-6);
    EXPECT_LE(bounds.right(), 360 + 1e-6);
    const QPainterPath *again = &outline.landPath(QSizeF(360, 182.592));
    EXPECT_EQ(again, &first);
    const QRectF bigger = outline.landPath(QSizeF(720, 365.184)).boundingRect();
    EXPECT_NEAR(bigger.width(), bounds.width() * 2, 1e-6);
}

TEST(WorldOutline, RefusesWhatIsNotATopology)
{
    EXPECT_FALSE(WorldOutline::decodeTopology("{}").has_value());
    EXPECT_FALSE(WorldOutline::decodeTopology("not json").has_value());
    EXPECT_FALSE(WorldOutline::decodeTopology(
                     R"({"type":"Topology","objects":{"land":{"type":"Polygon","arcs":[[5]]}},"arcs":[]})")
                     .has_value());
    const auto rings = WorldOutline::decodeTopology(
        R"({"type":"Topology","objects":{"land":{"type":"Polygon","arcs":[[0]]}},
            "arcs":[[[0,0],[10,0],[10,10],[0,0]]]})");
    ASSERT_TRUE(rings.has_value());
    ASSERT_EQ(rings->size(), 1);
    EXPECT_EQ(rings->at(0).size(), 3);
}

} // namespace
