#include "Modules/Graphics/Ruler/RulerDrawing.h"
#include "Modules/Graphics/Ruler/RulerHitTesting.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace RulerHitTesting;

namespace {

constexpr double pi = 3.141592653589793;

// A 400 × 400 image on a 400 × 400 canvas at actual size: image and view coordinates agree.
struct Canvas
{
    RulerAnnotations annotations;
    RulerEdgeMap map = RulerEdgeMap::fromStrengths(3, 3, {});
    RulerCanvasInputs inputs;

    Canvas()
    {
        inputs.imageSize = QSizeF(400, 400);
        inputs.bounds = QRectF(0, 0, 400, 400);
        inputs.annotations = &annotations;
    }
    QUuid add(RulerAnnotation annotation)
    {
        annotations.push_back(annotation);
        return annotation.id();
    }
};

TEST(RulerHitTesting, DistanceToASegment)
{
    EXPECT_DOUBLE_EQ(distanceFromPoint({5, 5}, {0, 0}, {10, 0}), 5);
    EXPECT_DOUBLE_EQ(distanceFromPoint({-3, 4}, {0, 0}, {10, 0}), 5);
    EXPECT_DOUBLE_EQ(distanceFromPoint({3, 4}, {0, 0}, {0, 0}), 5);
}

TEST(RulerHitTesting, PointsAreHitWithinEightPointsAndLaterAnnotationsWin)
{
    Canvas canvas;
    const QUuid first = canvas.add({DistanceMeasurement{QUuid::createUuid(), {100, 100}, {300, 100}, RulerColor::red}});
    const auto hit = measurementPointHit(canvas.inputs, {108, 100});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->id, first);
    EXPECT_EQ(std::get<DistanceMeasurement::Endpoint>(hit->point), DistanceMeasurement::Endpoint::start);
    EXPECT_FALSE(measurementPointHit(canvas.inputs, {108.01, 100}));

    const QUuid second = canvas.add({AngleMeasurement{QUuid::createUuid(), {300, 104}, {200, 200}, {100, 300}, RulerColor::blue}});
    const auto later = measurementPointHit(canvas.inputs, {300, 101});
    ASSERT_TRUE(later);
    EXPECT_EQ(later->id, second);
    EXPECT_EQ(std::get<AngleMeasurement::Point>(later->point), AngleMeasurement::Point::first);

    canvas.inputs.imageSize.reset();
    EXPECT_FALSE(measurementPointHit(canvas.inputs, {108, 100}));
    EXPECT_FALSE(annotationHit(canvas.inputs, {200, 100}));
}

TEST(RulerHitTesting, APointBeatsTheBodyOfALaterAnnotation)
{
    Canvas canvas;
    const QUuid early = canvas.add({DistanceMeasurement{QUuid::createUuid(), {50, 200}, {150, 200}, RulerColor::red}});
    const QUuid late = canvas.add({DistanceMeasurement{QUuid::createUuid(), {150, 100}, {150, 300}, RulerColor::red}});
    EXPECT_EQ(annotationHit(canvas.inputs, {150, 200}), early);
    EXPECT_FALSE(annotationBodyHit(canvas.inputs, {150, 200}));
    EXPECT_EQ(annotationBodyHit(canvas.inputs, {150, 250}), late);
    EXPECT_EQ(annotationHit(canvas.inputs, {100, 207}), early);
    EXPECT_FALSE(annotationHit(canvas.inputs, {100, 150}));
}

TEST(RulerHitTesting, TheBodyRadiusFollowsTheZoom)
{
    for (const auto &[scale, radius] : {std::pair{4.0, 24.0}, std::pair{8.0, 24.0}, std::pair{1.0, 8.0}, std::pair{0.5, 8.0}}) {
        Canvas canvas;
        canvas.inputs.viewport = RulerViewport{scale, 1, QSizeF(0, 0)};
        const QUuid id = canvas.add({DistanceMeasurement{QUuid::createUuid(), {150, 200}, {250, 200}, RulerColor::red}});
        const RulerCanvasTransform t = canvas.inputs.transform();
        const QPointF mid = t.viewPoint({200, 200});
        // Above the line (the label sits below it).
        EXPECT_EQ(annotationHit(canvas.inputs, mid - QPointF(0, radius)), id) << scale;
        EXPECT_FALSE(annotationHit(canvas.inputs, mid - QPointF(0, radius + 0.01))) << scale;
    }
}

TEST(RulerHitTesting, DistanceLabelsAreHitWhereTheyAreDrawnAndNeverUpsideDown)
{
    Canvas canvas;
    const QUuid leftToRight = canvas.add({DistanceMeasurement{QUuid::createUuid(), {100, 100}, {300, 100}, RulerColor::red}});
    // The label sits 14 below the midpoint; its box reaches a little further down.
    const QRectF box = RulerDrawing::distanceLabelBackgroundRect(*canvas.annotations.back().distance(), 1);
    const double below = 100 + 14 + box.bottom() + 2;
    EXPECT_EQ(annotationHit(canvas.inputs, {200, below}), leftToRight);
    EXPECT_FALSE(annotationHit(canvas.inputs, {200, 100 - 14 - box.bottom() - 2}));

    Canvas reversed;
    const QUuid rightToLeft = reversed.add({DistanceMeasurement{QUuid::createUuid(), {300, 100}, {100, 100}, RulerColor::red}});
    EXPECT_EQ(annotationHit(reversed.inputs, {200, below}), rightToLeft);
    const auto placement = RulerDrawing::distanceLabelPlacement({300, 100}, {100, 100}, 1);
    EXPECT_NEAR(placement.centre.y(), 114, 1e-9);
    EXPECT_NEAR(std::remainder(placement.angle, 2 * pi), 0, 1e-9);
    // Vertical: θ = π/2 is not turned.
    const auto vertical = RulerDrawing::distanceLabelPlacement({0, 0}, {0, 10}, 1);
    EXPECT_NEAR(vertical.angle, pi / 2, 1e-12);

    Canvas zero;
    zero.add({DistanceMeasurement{QUuid::createUuid(), {200, 200}, {200, 200}, RulerColor::red}});
    EXPECT_TRUE(annotationHit(zero.inputs, {207, 200})) << "within the radius of the zero-length segment";
    EXPECT_FALSE(annotationHit(zero.inputs, {200, 200 + 14 + 4}));
}

TEST(RulerHitTesting, OnlyTheSmallerArcCounts)
{
    // Arms along +x and +y from (200, 200): the arc covers the quarter towards the lower right.
    const QPointF f(300, 200), v(200, 200), q(200, 300);
    const double radius = RulerDrawing::angleArcRadius(f, v, q, 1);
    EXPECT_DOUBLE_EQ(radius, 25);
    const double r = 8;
    const QPointF onSmall = v + QPointF(std::cos(pi / 4), std::sin(pi / 4)) * radius;
    const QPointF onLarge = v + QPointF(std::cos(-3 * pi / 4), std::sin(-3 * pi / 4)) * radius;
    EXPECT_TRUE(angleArcHit(onSmall, f, v, q, 1, r));
    EXPECT_FALSE(angleArcHit(onLarge, f, v, q, 1, r));
    EXPECT_FALSE(angleArcHit(v + QPointF(std::cos(pi / 4), std::sin(pi / 4)) * (radius + 8.5), f, v, q, 1, r));
    // The same with the arms given the other way round.
    EXPECT_TRUE(angleArcHit(onSmall, q, v, f, 1, r));
    EXPECT_FALSE(angleArcHit(onLarge, q, v, f, 1, r));
}

TEST(RulerHitTesting, ArcRadiusAndBisector)
{
    const QPointF v(0, 0);
    EXPECT_DOUBLE_EQ(RulerDrawing::angleArcRadius({20, 0}, v, {0, 400}, 1), 24);
    EXPECT_DOUBLE_EQ(RulerDrawing::angleArcRadius({400, 0}, v, {0, 500}, 1), 56);
    EXPECT_DOUBLE_EQ(RulerDrawing::angleArcRadius({160, 0}, v, {0, 200}, 1), 40);
    const QPointF opposite = RulerDrawing::smallerAngleBisector({10, 0}, v, {-10, 0});
    EXPECT_NEAR(opposite.x(), 0, 1e-12);
    EXPECT_NEAR(opposite.y(), 1, 1e-12);
    EXPECT_EQ(RulerDrawing::normalizedVector({3, 3}, {3, 3}), QPointF(1, 0));
    EXPECT_DOUBLE_EQ(RulerDrawing::normalizedAngleDelta(pi / 2, -pi / 2), pi);
    EXPECT_DOUBLE_EQ(RulerDrawing::normalizedAngleDelta(1, 1), 0);
}

TEST(RulerHitTesting, AngleLabelsAndArmsAreHit)
{
    Canvas canvas;
    const QUuid id = canvas.add({AngleMeasurement{QUuid::createUuid(), {300, 200}, {200, 200}, {200, 300}, RulerColor::green}});
    const AngleMeasurement &a = *canvas.annotations.back().angle();
    const QRectF label = RulerDrawing::angleLabelBackgroundRect(a, a.first, a.vertex, a.second, 1);
    EXPECT_EQ(annotationHit(canvas.inputs, label.center()), id);
    EXPECT_EQ(annotationHit(canvas.inputs, label.bottomRight() + QPointF(2.9, 2.9)), id);
    EXPECT_EQ(annotationHit(canvas.inputs, {260, 206}), id);
    EXPECT_EQ(annotationHit(canvas.inputs, {194, 260}), id);
    EXPECT_FALSE(annotationHit(canvas.inputs, {150, 150}));
}

TEST(RulerHitTesting, VisualScaleAndLabelColours)
{
    for (const auto &[scale, vs] : {std::pair{0.25, 0.5}, std::pair{1.0, 1.0}, std::pair{3.0, 3.0}, std::pair{10.0, 4.0}}) {
        const RulerCanvasTransform t{QSizeF(10, 10), QRectF(0, 0, 10, 10), RulerViewport{scale, 1, QSizeF(0, 0)}};
        EXPECT_DOUBLE_EQ(RulerDrawing::visualScale(t), vs);
    }
    EXPECT_EQ(RulerDrawing::labelTextColor(Qt::white), QColor(64, 64, 64));
    EXPECT_EQ(RulerDrawing::labelTextColor(RulerColors::color(RulerColor::yellow)), QColor(Qt::white));
    EXPECT_EQ(RulerDrawing::distanceText({QUuid(), {0, 0}, {3, 4}, RulerColor::red}), QStringLiteral("5.0 px"));
    EXPECT_EQ(RulerDrawing::angleText({QUuid(), {1, 0}, {0, 0}, {0, 1}, RulerColor::red}), QStringLiteral("90.0\u00b0"));
    EXPECT_EQ(RulerDrawing::labelFont(0.5).pixelSize(), 6);
    EXPECT_EQ(RulerDrawing::labelFont(4).pixelSize(), 48);
}

TEST(RulerSnapping, ShiftTurnsToFortyFiveDegreeSteps)
{
    const QPointF anchor(50, 50);
    auto at = [&](double degrees, double rho) {
        return anchor + QPointF(std::cos(degrees * pi / 180), std::sin(degrees * pi / 180)) * rho;
    };
    const std::pair<double, double> cases[] = {{30, 45}, {20, 0}, {22.6, 45}, {22.4, 0}, {-22.6, -45}, {100, 90}, {-170, 180}};
    for (const auto &[from, to] : cases) {
        const QPointF snapped = snappedPoint(at(from, 100), anchor);
        const QPointF expected = at(to, 100);
        EXPECT_NEAR(snapped.x(), expected.x(), 1e-9) << from;
        EXPECT_NEAR(snapped.y(), expected.y(), 1e-9) << from;
    }
    EXPECT_EQ(snappedPoint(anchor, anchor), anchor);
}

TEST(RulerSnapping, EdgesWithoutShiftAnglesWithShiftAndNeverForAnglePlacement)
{
    Canvas canvas;
    // A strong pixel at (205, 200) on a 401-pixel map of the 400-unit image: one unit a pixel.
    std::vector<std::uint8_t> strengths(401 * 401, 0);
    strengths[200 * 401 + 205] = 200;
    canvas.map = RulerEdgeMap::fromStrengths(401, 401, std::move(strengths));
    canvas.inputs.edgeMap = &canvas.map;
    canvas.inputs.interactionMode = RulerInteractionMode::placingDistance;
    EXPECT_EQ(snappedPendingImagePoint(canvas.inputs, QPointF(200, 200)), QPointF(205, 200));
    EXPECT_FALSE(snappedPendingImagePoint(canvas.inputs, std::nullopt));

    // The radius is 10 screen points: 5 image units at 2 ×, 20 at 0.5 ×.
    canvas.inputs.viewport = RulerViewport{2.0, 1, QSizeF(0, 0)};
    EXPECT_EQ(snappedToImageEdge(canvas.inputs, {199, 200}), QPointF(199, 200));
    EXPECT_EQ(snappedToImageEdge(canvas.inputs, {201, 200}), QPointF(205, 200));
    canvas.inputs.viewport = RulerViewport{0.5, 1, QSizeF(0, 0)};
    EXPECT_EQ(snappedToImageEdge(canvas.inputs, {190, 200}), QPointF(205, 200));
    canvas.inputs.viewport = RulerViewport::actualSize();

    canvas.inputs.isEdgeSnappingEnabled = false;
    EXPECT_EQ(snappedPendingImagePoint(canvas.inputs, QPointF(200, 200)), QPointF(200, 200));
    canvas.inputs.isEdgeSnappingEnabled = true;
    canvas.inputs.edgeMap = nullptr; // still being built
    EXPECT_EQ(snappedPendingImagePoint(canvas.inputs, QPointF(200, 200)), QPointF(200, 200));
    canvas.inputs.edgeMap = &canvas.map;

    canvas.inputs.interactionMode = RulerInteractionMode::placingAngle;
    EXPECT_EQ(snappedPendingImagePoint(canvas.inputs, QPointF(200, 200)), QPointF(200, 200));

    canvas.inputs.interactionMode = RulerInteractionMode::placingDistance;
    canvas.inputs.isShiftPressed = true;
    canvas.inputs.pendingMeasurementStart = QPointF(100, 200);
    const auto turned = snappedPendingImagePoint(canvas.inputs, QPointF(200, 210));
    ASSERT_TRUE(turned);
    EXPECT_NEAR(turned->y(), 200, 1e-9);

    const QUuid distance = canvas.add({DistanceMeasurement{QUuid::createUuid(), {100, 200}, {150, 150}, RulerColor::red}});
    // With Shift a dragged end turns around the other one and is not edge-snapped.
    const QPointF dragged = snappedDistanceEndpointPoint(canvas.inputs, {200, 202}, distance, DistanceMeasurement::Endpoint::end);
    EXPECT_NEAR(dragged.y(), 200, 1e-9);
    EXPECT_NEAR(dragged.x(), 100 + std::hypot(100, 2), 1e-9);
    EXPECT_EQ(snappedDistanceEndpointPoint(canvas.inputs, {200, 202}, QUuid::createUuid(), DistanceMeasurement::Endpoint::end),
              QPointF(200, 202));
    canvas.inputs.isShiftPressed = false;
    EXPECT_EQ(snappedDistanceEndpointPoint(canvas.inputs, {203, 200}, distance, DistanceMeasurement::Endpoint::end),
              QPointF(205, 200));

    const QUuid angle = canvas.add({AngleMeasurement{QUuid::createUuid(), {300, 300}, {200, 300}, {200, 200}, RulerColor::red}});
    EXPECT_EQ(snappedAnglePoint(canvas.inputs, {203, 200}, angle, AngleMeasurement::Point::second), QPointF(203, 200));
    canvas.inputs.isShiftPressed = true;
    const QPointF arm = snappedAnglePoint(canvas.inputs, {210, 200}, angle, AngleMeasurement::Point::second);
    EXPECT_NEAR(arm.x(), 200, 1e-9);
    EXPECT_EQ(snappedAnglePoint(canvas.inputs, {210, 290}, angle, AngleMeasurement::Point::vertex), QPointF(210, 290));
}

} // namespace
