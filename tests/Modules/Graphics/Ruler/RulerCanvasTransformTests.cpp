#include "Modules/Graphics/Ruler/RulerCanvasTransform.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

RulerViewport fitted(double lastFit = 1)
{
    return RulerViewport{std::nullopt, lastFit, QSizeF(0, 0)};
}

TEST(RulerCanvasTransform, FitsAndCentresTheImage)
{
    const RulerCanvasTransform t{QSizeF(100, 50), QRectF(30, 40, 400, 400), fitted()};
    EXPECT_DOUBLE_EQ(t.fitScale(), 4);
    EXPECT_DOUBLE_EQ(t.scale(), 4);
    EXPECT_EQ(t.imageRect(), QRectF(0, 100, 400, 200));
    EXPECT_EQ(t.viewPoint(QPointF(50, 25)), QPointF(200, 200));
    EXPECT_EQ(t.imagePoint(QPointF(200, 200)), QPointF(50, 25));
}

TEST(RulerCanvasTransform, ExplicitScaleAndPanMoveTheImage)
{
    const RulerCanvasTransform t{QSizeF(100, 100), QRectF(0, 0, 100, 100), RulerViewport{2.0, 0.3, QSizeF(-20, 10)}};
    EXPECT_DOUBLE_EQ(t.scale(), 2);
    EXPECT_EQ(t.imageRect(), QRectF(-70, -40, 200, 200));
    const QPointF p(12.5, 80);
    EXPECT_EQ(*t.imagePoint(t.viewPoint(p)), p);
    // Points off the image map outside it.
    EXPECT_FALSE(t.containsImagePoint(*t.imagePoint(QPointF(-80, 0))));
}

TEST(RulerCanvasTransform, DegenerateSizesFallBackToScaleOne)
{
    for (const QRectF bounds : {QRectF(0, 0, 0, 300), QRectF(0, 0, 300, 0)}) {
        const RulerCanvasTransform t{QSizeF(100, 50), bounds, fitted()};
        EXPECT_DOUBLE_EQ(t.fitScale(), 1);
    }
    EXPECT_DOUBLE_EQ((RulerCanvasTransform{QSizeF(0, 50), QRectF(0, 0, 10, 10), fitted()}).fitScale(), 1);
}

TEST(RulerCanvasTransform, ContainsTheImageEdgesOnly)
{
    const RulerCanvasTransform t{QSizeF(100, 50), QRectF(0, 0, 10, 10), fitted()};
    EXPECT_TRUE(t.containsImagePoint(QPointF(100, 50)));
    EXPECT_TRUE(t.containsImagePoint(QPointF(0, 0)));
    EXPECT_FALSE(t.containsImagePoint(QPointF(-0.001, 0)));
    EXPECT_FALSE(t.containsImagePoint(QPointF(0, 50.001)));
}

TEST(RulerCanvasTransform, StoredScalesOutsideTheRangeNeitherCrashNorHang)
{
    const double cases[] = {0, -3, 1e300, std::numeric_limits<double>::quiet_NaN()};
    for (const double scale : cases) {
        const RulerCanvasTransform t{QSizeF(100, 50), QRectF(0, 0, 400, 300), RulerViewport{scale, 1, QSizeF(5, 7)}};
        if (!(scale > 0)) {
            EXPECT_FALSE(t.imagePoint(QPointF(10, 10))) << scale;
        }
        if (scale == 0) {
            // Every image point collapses onto the canvas centre moved by the pan.
            EXPECT_EQ(t.viewPoint(QPointF(33, 44)), QPointF(205, 157));
            EXPECT_EQ(t.viewPoint(QPointF(0, 0)), QPointF(205, 157));
        }
        (void)t.imageRect();
        (void)t.viewPoint(QPointF(1, 1));
    }
}

TEST(RulerViewport, ZoomStepsStayInRangeAndKeepOrClearThePan)
{
    RulerViewport v = fitted(0.5);
    v.pan = QSizeF(10, 20);
    v.zoomBy(1.25);
    EXPECT_DOUBLE_EQ(*v.explicitScale, 0.625);
    EXPECT_EQ(v.pan, QSizeF(10, 20));
    v.setScale(1);
    EXPECT_EQ(v.pan, QSizeF(0, 0));
    EXPECT_DOUBLE_EQ(v.lastFitScale, 0.5);

    v.setScale(32);
    v.zoomBy(1.25);
    EXPECT_DOUBLE_EQ(*v.explicitScale, 32);
    v.setScale(0.05);
    v.zoomBy(0.8);
    EXPECT_DOUBLE_EQ(*v.explicitScale, 0.05);

    v.updateLastFitScale(1000);
    EXPECT_DOUBLE_EQ(v.lastFitScale, 32);
    v.updateLastFitScale(0);
    EXPECT_DOUBLE_EQ(v.lastFitScale, 0.05);
    EXPECT_DOUBLE_EQ(RulerViewport::clampedScale(std::numeric_limits<double>::quiet_NaN()), 0.05);

    v.pan = QSizeF(3, 3);
    v.resetToActualSize();
    EXPECT_EQ(v, (RulerViewport{1.0, 0.05, QSizeF(0, 0)}));
    // Zoom in and out from the fitted state use the last fit scale, not the live one.
    RulerViewport f = fitted(2);
    f.zoomBy(0.8);
    EXPECT_DOUBLE_EQ(*f.explicitScale, 1.6);
}

TEST(RulerViewport, JSONLeavesOutAnAbsentScaleAndRoundTrips)
{
    const std::pair<RulerViewport, const char *> cases[] = {
        {RulerViewport{1.5, 0.42, QSizeF(-20, 10)}, R"({"explicitScale":1.5,"lastFitScale":0.42,"pan":[-20,10]})"},
        {fitted(0.42), R"({"lastFitScale":0.42,"pan":[0,0]})"},
    };
    for (const auto &[viewport, text] : cases) {
        QString out;
        ASSERT_TRUE(RulerJSON::appendViewport(viewport, out));
        EXPECT_EQ(out, QString::fromLatin1(text));
        const auto read = RulerJSON::readViewport(QJsonDocument::fromJson(out.toUtf8()).object());
        ASSERT_TRUE(std::holds_alternative<RulerViewport>(read));
        EXPECT_EQ(std::get<RulerViewport>(read), viewport);
    }
    const auto nullScale = RulerJSON::readViewport(
        QJsonDocument::fromJson(R"({"explicitScale":null,"lastFitScale":2,"pan":[1,2],"x":1})").object());
    ASSERT_TRUE(std::holds_alternative<RulerViewport>(nullScale));
    EXPECT_FALSE(std::get<RulerViewport>(nullScale).explicitScale);
    for (const char *missing : {R"({"pan":[0,0]})", R"({"lastFitScale":1})"}) {
        EXPECT_TRUE(std::holds_alternative<RulerDecodeError>(
            RulerJSON::readViewport(QJsonDocument::fromJson(missing).object())))
            << missing;
    }
    QString out;
    EXPECT_FALSE(RulerJSON::appendViewport(RulerViewport{std::numeric_limits<double>::infinity(), 1, QSizeF(0, 0)}, out));
}

} // namespace
