#include "Components/FileState/DropAreaView.h"
#include "Modules/Graphics/Ruler/RulerCanvasView.h"
#include "Modules/Graphics/Ruler/RulerDrawing.h"
#include "Modules/Graphics/Ruler/RulerView.h"
#include "Navigation/ToolViewRegistry.h"
#include "Platform/ImageFiles.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUuid>

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

QString newWindowID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QString writeImage(const QTemporaryDir &dir, int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < h; ++y)
        for (int x = w / 2; x < w; ++x)
            image.setPixel(x, y, qRgb(0, 0, 0));
    const QString path = dir.filePath(QStringLiteral("edge.png"));
    EXPECT_TRUE(image.save(path));
    return path;
}

TEST(RulerView, IsTheRegisteredToolAndStartsEmpty)
{
    ToolViewArguments arguments;
    arguments.windowID = newWindowID();
    std::unique_ptr<QWidget> made(ToolViewRegistry::makeView(Module::ruler, arguments, nullptr));
    auto *view = qobject_cast<RulerView *>(made.get());
    ASSERT_NE(view, nullptr);
    view->show();
    EXPECT_EQ(view->windowTitle(), QStringLiteral("Ruler"));
    EXPECT_TRUE(view->dropArea()->isVisible());
    EXPECT_TRUE(view->toolButton(QStringLiteral("Open"))->isEnabled());
    EXPECT_TRUE(view->toolButton(QStringLiteral("Paste"))->isEnabled());
    for (const char *title : {"Clear", "Export", "Ruler", "Angle", "100%", "Zoom Out", "Zoom In", "Ruler Settings"})
        EXPECT_FALSE(view->toolButton(QString::fromLatin1(title))->isEnabled()) << title;
    QStringList items;
    for (QAction *action : view->exportMenu()->actions())
        if (!action->isSeparator())
            items.append(action->text());
    EXPECT_EQ(items, QStringList({QStringLiteral("Export Image..."), QStringLiteral("Export Visible Area..."),
                                  QStringLiteral("Copy Image"), QStringLiteral("Copy Visible Area")}));
}

TEST(RulerView, MeasuresWithTheMouseSnapsToTheEdgeAndRestoresAfterARelaunch)
{
    QTemporaryDir dir;
    const QString windowID = newWindowID();
    auto view = std::make_unique<RulerView>(windowID);
    view->resize(700, 500);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    view->model()->loadImage(writeImage(dir, 200, 100));
    EXPECT_EQ(view->windowTitle(), QStringLiteral("edge.png"));
    RulerCanvasView *canvas = view->canvas();
    ASSERT_TRUE(canvas->isVisible());
    ASSERT_TRUE(waitUntil([&] { return canvas->model()->edgeMap() != nullptr; }));

    canvas->setFocus();
    QTest::keyClick(canvas, Qt::Key_R);
    EXPECT_EQ(view->model()->interactionMode(), RulerInteractionMode::placingDistance);
    const RulerCanvasTransform t = canvas->model()->transform();
    const QPoint start = t.viewPoint({20, 50}).toPoint();
    // A few points short of the black half: snapping finds the edge at x = 99 or 100.
    const QPoint end = t.viewPoint({96, 50}).toPoint();
    QTest::mouseClick(canvas, Qt::LeftButton, {}, start);
    QTest::mouseClick(canvas, Qt::LeftButton, {}, end);
    ASSERT_EQ(view->model()->annotations().size(), 1u);
    const DistanceMeasurement &d = *view->model()->annotations().front().distance();
    EXPECT_NEAR(d.end.x(), 99.5, 1.0);
    EXPECT_EQ(view->model()->interactionMode(), RulerInteractionMode::pan);

    QTest::keyClick(canvas, Qt::Key_Escape);
    EXPECT_FALSE(view->model()->selectedAnnotationID());
    view->toolButton(QStringLiteral("Zoom In"))->click();
    EXPECT_DOUBLE_EQ(*view->model()->viewport().explicitScale, 1.25);

    const QString exported = dir.filePath(QStringLiteral("export.png"));
    view->exportFileChooser = [&](const QString &name) -> std::optional<QString> {
        EXPECT_EQ(name, QStringLiteral("edge-ruler.png"));
        return exported;
    };
    view->exportMenu()->actions().first()->trigger();
    EXPECT_EQ(ImageFiles::read(exported).size(), QSize(200, 100));
    view->exportMenu()->actions().last()->trigger();
    EXPECT_EQ(QApplication::clipboard()->image().size(), canvas->size());

    const RulerAnnotations kept = view->model()->annotations();
    view.reset();
    RulerView relaunched(windowID);
    relaunched.show();
    EXPECT_TRUE(relaunched.canvas()->isVisible());
    EXPECT_EQ(relaunched.model()->annotations(), kept);
    EXPECT_DOUBLE_EQ(*relaunched.model()->viewport().explicitScale, 1.25);
    EXPECT_EQ(relaunched.windowTitle(), QStringLiteral("edge.png"));
}

TEST(RulerView, ErrorsShowInTheBanner)
{
    RulerView view(newWindowID());
    view.resize(500, 400);
    view.show();
    QApplication::clipboard()->clear();
    view.toolButton(QStringLiteral("Paste"))->click();
    EXPECT_TRUE(view.banner()->isVisible());
    EXPECT_EQ(view.banner()->text(), QStringLiteral("Clipboard does not contain an image."));
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::green);
    QApplication::clipboard()->setImage(image);
    view.toolButton(QStringLiteral("Paste"))->click();
    EXPECT_FALSE(view.banner()->isVisible());
    EXPECT_EQ(view.windowTitle(), QStringLiteral("Pasted Image"));
}

} // namespace

namespace {

TEST(RulerCanvasView, AWindowShowsTheLabelsOfACanvasPlacedInsideIt)
{
    // A widget paints into its window through an offset of its own: labels, their banded
    // backgrounds and what is left out beside the canvas must follow it.
    QWidget window;
    window.resize(520, 420);
    auto *canvas = new RulerCanvasView(&window);
    canvas->setGeometry(130, 90, 300, 250);
    QImage image(300, 250, QImage::Format_RGB32);
    image.fill(Qt::white);
    canvas->model()->setImage(image, QSizeF(300, 250));
    const DistanceMeasurement turned{QUuid::createUuid(), {40, 60}, {260, 190}, RulerColor::blue};
    // Its label stands along the canvas's right edge, where the window goes on.
    const DistanceMeasurement edge{QUuid::createUuid(), {296, 20}, {296, 230}, RulerColor::blue};
    canvas->model()->setAnnotations({{turned}, {edge}});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QImage shot = window.grab().toImage();
    auto bluePixelsAround = [&](QPointF centre, double radius) {
        int count = 0;
        for (int y = int(centre.y() - radius); y <= int(centre.y() + radius); ++y) {
            for (int x = int(centre.x() - radius); x <= int(centre.x() + radius); ++x) {
                if (!shot.rect().contains(x, y))
                    continue;
                const QColor c = shot.pixelColor(x, y);
                if (c.blue() > 200 && c.red() < 80)
                    ++count;
            }
        }
        return count;
    };
    const QPointF offset(130, 90);
    // The line alone is a few hundred pixels short of the label's background.
    const auto placement = RulerDrawing::distanceLabelPlacement(turned.start, turned.end, 1);
    EXPECT_GT(bluePixelsAround(offset + placement.centre, 22), 500);
    const auto along = RulerDrawing::distanceLabelPlacement(edge.start, edge.end, 1);
    EXPECT_GT(bluePixelsAround(offset + along.centre, 9), 150);
    // Nothing is drawn beside the canvas.
    EXPECT_EQ(bluePixelsAround(offset + QPointF(300 + 15, 125), 12), 0);
}

} // namespace
