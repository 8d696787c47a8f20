#include "Components/WorldMap/RobinsonProjection.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct ProjectionCase
{
    double latitude;
    double longitude;
    double x;
    double y;
};

[[maybe_unused]] static void PrintTo(const ProjectionCase &c, std::ostream *os)
{
    *os << "latitude " << c.latitude << ", longitude " << c.longitude;
}

class RobinsonProjectionTest : public ::testing::TestWithParam<ProjectionCase> { };

TEST_P(RobinsonProjectionTest, ProjectsToTheTableFigures)
{
    const ProjectionCase c = GetParam();
    const auto p = RobinsonProjection::project(c.latitude, c.longitude);
    EXPECT_NEAR(p.x, c.x, 1e-9);
    EXPECT_NEAR(p.y, c.y, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Figures, RobinsonProjectionTest,
    ::testing::Values(
        // The central meridian at the equator is the centre of the map.
        ProjectionCase { 0, 11, 0, 0 },
        // 169 west is the left edge; 170 west wraps to the right edge.
        ProjectionCase { 0, -169, -180, 0 }, ProjectionCase { 0, -170, 179, 0 },
        // 191 is clamped to 180 first, then shifted to 169; 95 north is drawn at the pole.
        ProjectionCase { 0, 191, 169, 0 }, ProjectionCase { 95, 11, 0, -91.296 },
        ProjectionCase { 90, 111, 100 * 0.5322, -91.296 },
        ProjectionCase { -90, -89, -100 * 0.5322, 91.296 },
        // Halfway between rows 0 and 1.
        ProjectionCase { 2.5, 21, 9.993, -2.830176 },
        // Exactly 5 degrees is row 1 with no fraction.
        ProjectionCase { 5, 21, 9.986, -0.062 * 91.296 },
        ProjectionCase { -42.5, 11 + 100, 100 * (0.9216 + 0.8962) / 2, (0.4958 + 0.5571) / 2 * 91.296 }));

TEST(RobinsonProjection, TableIsThePublishedOne)
{
    EXPECT_EQ(RobinsonProjection::xCoefficients.front(), 1.0);
    EXPECT_EQ(RobinsonProjection::xCoefficients[1], 0.9986);
    EXPECT_EQ(RobinsonProjection::xCoefficients[8], 0.9216);
    EXPECT_EQ(RobinsonProjection::xCoefficients.back(), 0.5322);
    EXPECT_EQ(RobinsonProjection::yCoefficients[1], 0.062);
    EXPECT_EQ(RobinsonProjection::yCoefficients[8], 0.4958);
    EXPECT_EQ(RobinsonProjection::yCoefficients.back(), 1.0);
    EXPECT_DOUBLE_EQ(RobinsonProjection::aspectRatio, 1.971608832807571);
}

TEST(RobinsonProjection, WrapsOnceAndInterpolates)
{
    EXPECT_EQ(RobinsonProjection::wrappedLongitude(-180), -180);
    EXPECT_EQ(RobinsonProjection::wrappedLongitude(180), 180);
    EXPECT_EQ(RobinsonProjection::wrappedLongitude(-181), 179);
    EXPECT_EQ(RobinsonProjection::wrappedLongitude(190), -170);
    EXPECT_EQ(RobinsonProjection::interpolate(2, 4, 0.25), 2.5);
}

TEST(RobinsonMapLayout, FitsAndCentresTheWorld)
{
    const RobinsonMapLayout wide(QSizeF(720, 200));
    EXPECT_NEAR(wide.mapSize.width(), 394.32, 0.01);
    EXPECT_NEAR(wide.mapSize.height(), 200, 1e-9);
    EXPECT_NEAR(wide.mapOrigin.x(), 162.84, 0.01);
    EXPECT_NEAR(wide.mapOrigin.y(), 0, 1e-9);
    const QPointF centre = wide.position(0, 11);
    EXPECT_NEAR(centre.x(), 360, 1e-9);
    EXPECT_NEAR(centre.y(), 100, 1e-9);

    const RobinsonMapLayout square(QSizeF(400, 400));
    EXPECT_NEAR(square.mapSize.width(), 400, 1e-9);
    EXPECT_NEAR(square.mapSize.height(), 202.88, 1e-9);
    EXPECT_NEAR(square.mapOrigin.x(), 0, 1e-9);
    EXPECT_NEAR(square.mapOrigin.y(), 98.56, 1e-9);
    // The top-left corner of the fitted world: the left edge at the equator is its middle.
    EXPECT_NEAR(square.position(0, -169).x(), 0, 1e-9);
    EXPECT_NEAR(square.position(90, 11).y(), 98.56, 1e-9);
}

} // namespace
