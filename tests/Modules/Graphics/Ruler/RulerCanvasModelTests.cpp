#include "Modules/Graphics/Ruler/RulerCanvasModel.h"
#include "Modules/Graphics/Ruler/RulerDrawing.h"

#include "support/TestSupport.h"

#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// A 400 × 400 image on a 400 × 400 canvas at actual size: view and image points agree.
class RulerCanvasModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QImage image(400, 400, QImage::Format_RGB32);
        image.fill(Qt::white);
        canvas.setImage(image, QSizeF(400, 400));
        canvas.setBounds(QRectF(0, 0, 400, 400));
        canvas.onImageClick = [this](QPointF p) { clicks.push_back(p); };
        canvas.onAnnotationSelect = [this](std::optional<QUuid> id) { selections.push_back(id); };
        canvas.onAnnotationColorChange = [this](QUuid, RulerColor c) { colours.push_back(c); };
        canvas.onAnnotationDelete = [this](QUuid id) { deletes.push_back(id); };
        canvas.onViewportChange = [this](const RulerViewport &v) { viewports.push_back(v); };
        canvas.onAnnotationMove = [this](QUuid, QSizeF d) { moves.push_back(d); };
        canvas.onMeasurementEndpointDrag = [this](QUuid, DistanceMeasurement::Endpoint, QPointF p) { drags.push_back(p); };
        canvas.onCancelInteraction = [this] { ++cancels; };
        canvas.onDragEnd = [this] { ++dragEnds; };
    }
    void click(QPointF from, QPointF to)
    {
        canvas.mousePressed(from, false);
        canvas.mouseDragged(to, false);
        canvas.mouseReleased(to, false);
    }
    QUuid addDistance(QPointF s, QPointF e)
    {
        annotations.push_back({DistanceMeasurement{QUuid::createUuid(), s, e, RulerColor::red}});
        canvas.setAnnotations(annotations);
        return annotations.back().id();
    }

    RulerCanvasModel canvas;
    RulerAnnotations annotations;
    std::vector<QPointF> clicks;
    std::vector<std::optional<QUuid>> selections;
    std::vector<RulerColor> colours;
    std::vector<QUuid> deletes;
    std::vector<RulerViewport> viewports;
    std::vector<QSizeF> moves;
    std::vector<QPointF> drags;
    int cancels = 0;
    int dragEnds = 0;
};

TEST_F(RulerCanvasModelTest, AClickMovesLessThanThreePoints)
{
    canvas.setInteractionMode(RulerInteractionMode::placingAngle);
    click({100, 100}, {102.9, 100});
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks.back(), QPointF(102.9, 100));
    click({100, 100}, {103, 100});
    EXPECT_EQ(clicks.size(), 1u);
    // Outside the image nothing is placed; the right edge is inside.
    canvas.setViewport(RulerViewport{0.5, 1, QSizeF(0, 0)});
    click({10, 10}, {10, 10});
    EXPECT_EQ(clicks.size(), 1u);
    click({300, 200}, {300, 200});
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks.back(), QPointF(400, 200));
}

TEST_F(RulerCanvasModelTest, PanModeSelectsPansAndGrabs)
{
    const QUuid id = addDistance({100, 100}, {300, 100});
    click({200, 300}, {200, 300});
    ASSERT_EQ(selections.size(), 1u);
    EXPECT_FALSE(selections.back());

    // A press on the body selects at once, the release selects again.
    click({200, 104}, {200, 104});
    ASSERT_EQ(selections.size(), 3u);
    EXPECT_EQ(selections[1], id);
    EXPECT_EQ(selections[2], id);

    // Dragging the body reports offsets; a zero step reports nothing.
    canvas.mousePressed({200, 100}, false);
    canvas.mouseDragged({200, 100}, false);
    canvas.mouseDragged({210, 95}, false);
    canvas.mouseReleased({210, 95}, false);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves.back(), QSizeF(10, -5));

    // A press on a point is never a click and reports clamped positions.
    const std::size_t before = selections.size();
    canvas.mousePressed({300, 100}, false);
    canvas.mouseDragged({450, -20}, false);
    canvas.mouseReleased({300, 100}, false);
    ASSERT_EQ(drags.size(), 1u);
    EXPECT_EQ(drags.back(), QPointF(400, 0));
    EXPECT_EQ(selections.size(), before + 1);

    // Empty canvas drags pan.
    canvas.mousePressed({50, 300}, false);
    canvas.mouseDragged({80, 320}, false);
    EXPECT_TRUE(canvas.isPanning());
    EXPECT_EQ(canvas.currentCursor(), RulerCursor::closedHand);
    canvas.mouseReleased({80, 320}, false);
    ASSERT_FALSE(viewports.empty());
    EXPECT_EQ(viewports.back().pan, QSizeF(30, 20));
}

TEST_F(RulerCanvasModelTest, OnlyAReleaseAfterReportedDragStepsEndsADrag)
{
    addDistance({100, 100}, {300, 100});
    struct Case
    {
        const char *what;
        QPointF press;
        std::vector<QPointF> steps;
        int ends;
    };
    const Case cases[] = {
        {"a click on the body", {200, 104}, {}, 0},
        {"a press on a point that never moves", {300, 100}, {}, 0},
        {"a body drag whose only step is zero", {200, 100}, {{200, 100}}, 0},
        {"a body drag", {200, 100}, {{205, 100}, {210, 95}}, 1},
        {"a point drag", {300, 100}, {{320, 120}}, 1},
        {"a pan", {50, 300}, {{80, 320}}, 0},
    };
    for (const Case &c : cases) {
        dragEnds = 0;
        canvas.mousePressed(c.press, false);
        for (const QPointF step : c.steps)
            canvas.mouseDragged(step, false);
        EXPECT_EQ(dragEnds, 0) << c.what;
        canvas.mouseReleased(c.steps.empty() ? c.press : c.steps.back(), false);
        EXPECT_EQ(dragEnds, c.ends) << c.what;
        // The drag left its mark: put the measurement back for the next case.
        canvas.setAnnotations(annotations);
    }
}

TEST_F(RulerCanvasModelTest, SpaceMakesEveryPressAPan)
{
    addDistance({100, 100}, {300, 100});
    canvas.setInteractionMode(RulerInteractionMode::placingDistance);
    EXPECT_TRUE(canvas.keyPressed(RulerCanvasModel::Key::space, false));
    canvas.mousePressed({100, 100}, false);
    canvas.mouseDragged({120, 100}, false);
    canvas.mouseReleased({120, 100}, false);
    EXPECT_TRUE(drags.empty());
    EXPECT_EQ(viewports.back().pan, QSizeF(20, 0));
    // A short press still places a point.
    click({200, 200}, {200, 200});
    EXPECT_EQ(clicks.size(), 1u);
    canvas.keyReleased(RulerCanvasModel::Key::space, false);
}

TEST_F(RulerCanvasModelTest, TheInspectorTakesItsPresses)
{
    const QUuid id = addDistance({50, 300}, {150, 300});
    canvas.setSelectedAnnotationID(id);
    const QSizeF header = RulerInspector::headerSize(RulerInspector::headerText(annotations.front()));
    const auto swatches = RulerInspector::swatchRects(canvas.bounds(), header);
    canvas.mousePressed(swatches[7].second.center(), false);
    canvas.mouseReleased(swatches[7].second.center(), false);
    ASSERT_EQ(colours.size(), 1u);
    EXPECT_EQ(colours.back(), RulerColor::blue);
    const QRectF remove = RulerInspector::deleteButtonRect(canvas.bounds(), header);
    canvas.mousePressed(remove.center() + QPointF(0, 13.5), false);
    ASSERT_EQ(deletes.size(), 1u);
    canvas.mouseReleased(remove.center(), false);
    // A press on no control does nothing, and its drag is ignored.
    const QRectF panel = RulerInspector::panelRect(canvas.bounds(), header);
    const std::size_t selected = selections.size();
    canvas.mousePressed(QPointF(panel.left() + 3, panel.top() + 3), false);
    canvas.mouseDragged(QPointF(panel.left() - 60, panel.top() + 100), false);
    canvas.mouseReleased(QPointF(panel.left() - 60, panel.top() + 100), false);
    EXPECT_TRUE(viewports.empty());
    EXPECT_EQ(selections.size(), selected);
    EXPECT_EQ(colours.size(), 1u);
}

TEST_F(RulerCanvasModelTest, InspectorGeometry)
{
    const QRectF bounds(0, 0, 800, 600);
    const QRectF panel = RulerInspector::panelRect(bounds, QSizeF(60, 30));
    EXPECT_EQ(panel, QRectF(800 - 148 - 20 - 12, 12, 168, 14 + 30 + 48));
    const auto swatches = RulerInspector::swatchRects(bounds, QSizeF(60, 30));
    EXPECT_EQ(swatches.size(), 14u);
    EXPECT_DOUBLE_EQ(swatches.back().second.bottom(), panel.bottom() - 7);
    EXPECT_EQ(RulerInspector::panelRect(bounds, QSizeF(150, 10)).width(), 150 + 32 + 20);
    EXPECT_EQ(RulerInspector::deleteButtonRect(bounds, QSizeF(60, 10)).top(), 12 + 7);
}

TEST_F(RulerCanvasModelTest, KeysAndPinch)
{
    EXPECT_TRUE(canvas.keyPressed(RulerCanvasModel::Key::escape, false));
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(canvas.keyPressed(RulerCanvasModel::Key::backspace, false));
    const QUuid id = addDistance({1, 1}, {2, 2});
    canvas.setSelectedAnnotationID(id);
    EXPECT_TRUE(canvas.keyPressed(RulerCanvasModel::Key::forwardDelete, false));
    EXPECT_EQ(deletes, std::vector<QUuid>{id});
    EXPECT_FALSE(canvas.keyPressed(RulerCanvasModel::Key::other, false));

    // The image point under the pointer stays under it.
    const QPointF anchor(120, 80);
    const QPointF under = *canvas.transform().imagePoint(anchor);
    canvas.magnify(anchor, 0.5, false);
    ASSERT_EQ(viewports.size(), 1u);
    EXPECT_DOUBLE_EQ(*viewports.back().explicitScale, 1.5);
    const QPointF after = *canvas.transform().imagePoint(anchor);
    EXPECT_NEAR(after.x(), under.x(), 1e-9);
    EXPECT_NEAR(after.y(), under.y(), 1e-9);
    canvas.magnify(anchor, -5, false);
    EXPECT_DOUBLE_EQ(*viewports.back().explicitScale, 0.05);
    for (int i = 0; i < 40; ++i)
        canvas.magnify(anchor, 1, false);
    EXPECT_DOUBLE_EQ(*viewports.back().explicitScale, 32);

    RulerCanvasModel empty;
    bool reported = false;
    empty.onViewportChange = [&](const RulerViewport &) { reported = true; };
    empty.magnify(anchor, 0.5, false);
    EXPECT_FALSE(reported);
}

TEST_F(RulerCanvasModelTest, TheEdgeMapIsBuiltOncePerImage)
{
    ASSERT_TRUE(waitUntil([&] { return canvas.edgeMap() != nullptr; }));
    const quint64 generation = canvas.edgeMapGeneration();
    // A new image starts a build; the very same image object again does not.
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::black);
    canvas.setImage(image, QSizeF(20, 20));
    const quint64 next = canvas.edgeMapGeneration();
    EXPECT_EQ(next, generation + 1);
    canvas.setImage(image, QSizeF(20, 20));
    EXPECT_EQ(canvas.edgeMapGeneration(), next);
    ASSERT_TRUE(waitUntil([&] { return canvas.edgeMap() != nullptr; }));
    EXPECT_EQ(canvas.edgeMap()->width(), 20);
}

TEST_F(RulerCanvasModelTest, PaintReportsSizeAndFitScaleLater)
{
    std::optional<QSizeF> size;
    std::optional<double> fit;
    canvas.onCanvasSizeChange = [&](QSizeF s) { size = s; };
    canvas.onFitScaleChanged = [&](double f) { fit = f; };
    canvas.setViewport(RulerViewport{std::nullopt, 1, QSizeF(0, 0)});
    canvas.setBounds(QRectF(0, 0, 200, 100));
    QImage target(200, 100, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&target);
        canvas.paint(painter, RulerCanvasColors{});
    }
    EXPECT_FALSE(size);
    ASSERT_TRUE(waitUntil([&] { return size && fit; }));
    EXPECT_EQ(*size, QSizeF(200, 100));
    EXPECT_DOUBLE_EQ(*fit, 0.25);
    // The checkerboard beside the image: its first square is filled, its neighbour is not.
    EXPECT_NE(target.pixelColor(2, 2), target.pixelColor(18, 2));
}

TEST_F(RulerCanvasModelTest, ADragPaintsWhatAPlainPaintShows)
{
    // Three crossing measurements; the middle one is held, so one is below it and one above.
    addDistance({50, 200}, {350, 200});
    const QUuid middle = addDistance({200, 50}, {200, 350});
    annotations.push_back({AngleMeasurement{QUuid::createUuid(), {60, 60}, {200, 200}, {340, 80}, RulerColor::green}});
    canvas.setAnnotations(annotations);
    canvas.setSelectedAnnotationID(middle);
    auto render = [&] {
        QImage image(400, 400, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        canvas.paint(painter, RulerCanvasColors{});
        return image;
    };
    const QImage plain = render();
    canvas.mousePressed({200, 50}, false);
    ASSERT_EQ(drags.size(), 0u);
    const QImage held = render();
    const QImage again = render(); // from the kept layers
    canvas.mouseReleased({200, 50}, false);
    int worst = 0;
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 400; ++x) {
            for (const QImage *image : {&held, &again}) {
                const QRgb a = plain.pixel(x, y), b = image->pixel(x, y);
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b))});
            }
        }
    }
    EXPECT_LE(worst, 3);
}

int worstChannelDifference(const QImage &a, const QImage &b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return worst;
}

TEST_F(RulerCanvasModelTest, EveryDragStepPaintsWhatAPlainPaintShows)
{
    // Steps redraw only around the held measurement: wherever it was before must come back clean.
    addDistance({50, 200}, {350, 200});
    const QUuid held = addDistance({200, 50}, {200, 350});
    annotations.push_back({AngleMeasurement{QUuid::createUuid(), {60, 60}, {200, 200}, {340, 80}, RulerColor::green}});
    canvas.setAnnotations(annotations);
    canvas.setSelectedAnnotationID(held);
    canvas.onMeasurementEndpointDrag = [&](QUuid id, DistanceMeasurement::Endpoint, QPointF p) {
        for (RulerAnnotation &a : annotations)
            if (a.id() == id)
                a.distance()->start = p;
        canvas.setAnnotations(annotations);
    };
    auto render = [](RulerCanvasModel &model) {
        QImage image(400, 400, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::magenta);
        QPainter painter(&image);
        model.paint(painter, RulerCanvasColors{});
        return image;
    };
    canvas.mousePressed({200, 50}, false);
    for (const QPointF step : {QPointF(210, 60), QPointF(390, 10), QPointF(20, 380), QPointF(200, 190), QPointF(60, 60)}) {
        canvas.mouseDragged(step, false);
        const QImage dragged = render(canvas);
        RulerCanvasModel plain;
        QImage image(400, 400, QImage::Format_RGB32);
        image.fill(Qt::white);
        plain.setImage(image, QSizeF(400, 400));
        plain.setBounds(QRectF(0, 0, 400, 400));
        plain.setAnnotations(annotations);
        plain.setSelectedAnnotationID(held);
        EXPECT_LE(worstChannelDifference(render(plain), dragged), 3) << step.x() << ", " << step.y();
    }
    canvas.mouseReleased({60, 60}, false);
}

TEST(RulerDrawingBands, FillEveryPixelAsOneFillDoes)
{
    struct Shape
    {
        const char *what;
        double angle;
        QRectF rect;
        double radius;
        bool stroked;
    };
    const Shape shapes[] = {
        {"a small label", 0, QRectF(-30.5, -9.25, 61, 18.5), 4, false},
        {"a turned label", 33.7, QRectF(-30.5, -9.25, 61, 18.5), 4, false},
        {"a steep label", -81, QRectF(-44, -11, 88, 22), 6, false},
        {"a large turned label", 142.3, QRectF(-150, -40, 300, 80), 16, false},
        {"an arc", 10, QRectF(-56.3, -56.3, 112.6, 112.6), 0, true},
        {"a band's height exactly", 0, QRectF(-20, -8, 40, 16), 2, false},
    };
    for (const qreal ratio : {1.0, 2.0, 1.5}) {
        for (const Shape &shape : shapes) {
            for (const QPointF offset : {QPointF(200, 200), QPointF(201.37, 199.61), QPointF(10, 3)}) {
                auto render = [&](bool banded) {
                    QImage image(int(400 * ratio), int(400 * ratio), QImage::Format_ARGB32_Premultiplied);
                    image.setDevicePixelRatio(ratio);
                    image.fill(Qt::transparent);
                    QPainter painter(&image);
                    painter.setRenderHint(QPainter::Antialiasing);
                    painter.setClipRect(QRectF(0, 0, 390, 390));
                    painter.translate(offset);
                    painter.rotate(shape.angle);
                    QPainterPath path;
                    if (shape.stroked) {
                        path.arcMoveTo(shape.rect, 20);
                        path.arcTo(shape.rect, 20, 200);
                        painter.setPen(QPen(QColor(0, 120, 255, 230), 2));
                        painter.setBrush(Qt::NoBrush);
                    } else {
                        path.addRoundedRect(shape.rect, shape.radius, shape.radius);
                        painter.setPen(Qt::NoPen);
                        painter.setBrush(QColor(255, 60, 30, 200));
                    }
                    const auto fill = [&] { painter.drawPath(path); };
                    if (banded)
                        RulerDrawing::fillInBands(painter, path.boundingRect().adjusted(-2, -2, 2, 2), fill);
                    else
                        fill();
                    painter.end();
                    return image;
                };
                EXPECT_EQ(render(true), render(false)) << shape.what << " at ratio " << ratio << " and " << offset.x();
            }
        }
    }
}

TEST(RulerDrawingLabels, ALabelAtTheDevicesEdgeShowsItsPartOnIt)
{
    // Labels beside the device are left out: one that reaches onto it must be drawn. The same
    // measurements on a larger image moved by whole pixels give the reference.
    const RulerAnnotation cases[] = {
        {DistanceMeasurement{QUuid::createUuid(), {-60, 100}, {-4, 150}, RulerColor::blue}},
        {DistanceMeasurement{QUuid::createUuid(), {20, -40}, {120, -30}, RulerColor::white}},
        {DistanceMeasurement{QUuid::createUuid(), {190, 40}, {260, 90}, RulerColor::green}},
        {DistanceMeasurement{QUuid::createUuid(), {100, 215}, {30, 230}, RulerColor::red}},
        {AngleMeasurement{QUuid::createUuid(), {-80, 60}, {-30, 100}, {-80, 140}, RulerColor::orange}},
        {AngleMeasurement{QUuid::createUuid(), {150, 260}, {120, 218}, {90, 260}, RulerColor::purple}},
    };
    const RulerCanvasTransform transform{QSizeF(200, 200), QRectF(0, 0, 200, 200), RulerViewport::actualSize()};
    for (const RulerAnnotation &annotation : cases) {
        QImage small(200, 200, QImage::Format_ARGB32_Premultiplied);
        small.fill(Qt::transparent);
        QImage large(400, 400, QImage::Format_ARGB32_Premultiplied);
        large.fill(Qt::transparent);
        for (QImage *image : {&small, &large}) {
            QPainter painter(image);
            painter.setRenderHint(QPainter::Antialiasing);
            if (image == &large)
                painter.translate(100, 100);
            RulerDrawing::drawAnnotation(painter, annotation, transform, false, false);
        }
        // Qt's rasterizer cuts a shape at the device's edge and may round its rim a step apart.
        const QImage reference = large.copy(100, 100, 200, 200);
        int worst = 0;
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 200; ++x) {
                const QRgb a = small.pixel(x, y), b = reference.pixel(x, y);
                worst = std::max({worst, std::abs(qAlpha(a) - qAlpha(b)), std::abs(qRed(a) - qRed(b)),
                                  std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
            }
        }
        EXPECT_LE(worst, 8) << RulerJSON::uuidText(annotation.id()).toStdString();
    }
}

TEST(RulerDrawingBounds, HoldEveryPixelAMeasurementDraws)
{
    const RulerAnnotation cases[] = {
        {DistanceMeasurement{QUuid::createUuid(), {100, 100}, {300, 180}, RulerColor::blue}},
        {DistanceMeasurement{QUuid::createUuid(), {300, 180}, {100, 100}, RulerColor::white}},
        {DistanceMeasurement{QUuid::createUuid(), {200, 40}, {200, 360}, RulerColor::black}},
        {DistanceMeasurement{QUuid::createUuid(), {150, 200}, {250, 200}, RulerColor::red}},
        {DistanceMeasurement{QUuid::createUuid(), {200, 200}, {201, 203}, RulerColor::yellow}},
        {DistanceMeasurement{QUuid::createUuid(), {200, 200}, {200, 200}, RulerColor::yellow}},
        {AngleMeasurement{QUuid::createUuid(), {60, 60}, {200, 200}, {340, 80}, RulerColor::green}},
        {AngleMeasurement{QUuid::createUuid(), {190, 200}, {200, 200}, {200, 212}, RulerColor::pink}},
        {AngleMeasurement{QUuid::createUuid(), {100, 300}, {200, 200}, {300, 300}, RulerColor::white}},
        {AngleMeasurement{QUuid::createUuid(), {200, 200}, {200, 200}, {300, 200}, RulerColor::gray}},
    };
    // Scales below, inside and above the visual scale's range.
    for (const double scale : {0.3, 1.0, 2.5, 6.0}) {
        const RulerCanvasTransform transform{QSizeF(400, 400), QRectF(0, 0, 1600, 1600), RulerViewport{scale, 1, QSizeF(0, 0)}};
        for (const RulerAnnotation &annotation : cases) {
            for (const bool selected : {false, true}) {
                QImage image(1600, 1600, QImage::Format_ARGB32_Premultiplied);
                image.fill(Qt::transparent);
                {
                    QPainter painter(&image);
                    painter.setRenderHint(QPainter::Antialiasing);
                    RulerDrawing::drawAnnotation(painter, annotation, transform, selected, false);
                }
                const QRectF bounds = RulerDrawing::annotationBounds(annotation, transform, selected);
                int outside = 0;
                for (int y = 0; y < image.height(); ++y) {
                    const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
                    for (int x = 0; x < image.width(); ++x)
                        if (qAlpha(line[x]) != 0 && !bounds.contains(QRectF(x, y, 1, 1)))
                            ++outside;
                }
                EXPECT_EQ(outside, 0) << "scale " << scale << (selected ? " selected " : " ")
                                      << RulerJSON::uuidText(annotation.id()).toStdString();
            }
        }
    }
}

TEST_F(RulerCanvasModelTest, StoredScalesOutsideTheRangePaintWithoutHanging)
{
    addDistance({10, 10}, {300, 300});
    for (const double scale : {0.0, -1.0, 1e300}) {
        canvas.setViewport(RulerViewport{scale, 1, QSizeF(0, 0)});
        QImage target(100, 100, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&target);
        canvas.paint(painter, RulerCanvasColors{});
        click({50, 50}, {50, 50});
    }
}

} // namespace
