#include "Modules/Graphics/Ruler/RulerViewModel.h"
#include "Platform/AtomicFile.h"
#include "Platform/ImageFiles.h"
#include "Platform/UserDefaults.h"

#include "support/TestSupport.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <cerrno>

using namespace testing_support;

namespace {

class FakeHost final : public RulerHost
{
public:
    QList<QUrl> clipboardFileURLs() override { return urls; }
    QImage clipboardImage() override { return image; }
    void copyImageToClipboard(const QImage &copiedImage) override { copied = copiedImage; }
    std::optional<QString> chooseExportFile(const QString &proposedName) override
    {
        proposed = proposedName;
        return answer;
    }
    RulerExportRenderer::Appearance appearance() override { return {QColor(250, 250, 250), false}; }

    QList<QUrl> urls;
    QImage image;
    QImage copied;
    QString proposed;
    std::optional<QString> answer;
};

QImage solid(int w, int h, QColor color = Qt::darkBlue)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

class RulerViewModelTest : public ::testing::Test
{
protected:
    QString writeImage(const QString &name, const QImage &image)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }
    QJsonObject readJSON(const QString &path) { return QJsonDocument::fromJson(readFile(path)).object(); }
    void loadImage(int w = 100, int h = 80)
    {
        model.loadImage(writeImage(QStringLiteral("photo.png"), solid(w, h)));
        ASSERT_TRUE(model.hasImage());
    }

    QTemporaryDir dir;
    FakeHost host;
    QString windowID = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    UserDefaults &defaults = UserDefaults::standard();
    RulerViewModel model{windowID, defaults, &host};
};

TEST_F(RulerViewModelTest, ANewWindowHasNothingAndNoFiles)
{
    EXPECT_FALSE(model.hasImage());
    EXPECT_EQ(model.windowTitle(), QStringLiteral("Ruler"));
    model.restoreStoredImage();
    EXPECT_FALSE(model.hasImage());
    EXPECT_FALSE(model.errorMessage());
    EXPECT_FALSE(QFile::exists(model.store().storedAnnotationsURL()));
    EXPECT_EQ(model.lastUsedColor(), RulerColor::red);
    defaults.setString(model.key(QStringLiteral(".lastUsedColor")), QStringLiteral("chartreuse"));
    EXPECT_EQ(model.lastUsedColor(), RulerColor::red);
}

TEST_F(RulerViewModelTest, LoadingStoresTheImageAndResetsTheState)
{
    loadImage(120, 90);
    EXPECT_EQ(model.windowTitle(), QStringLiteral("photo.png"));
    EXPECT_EQ(model.sourceFileURL(), QUrl::fromLocalFile(dir.filePath(QStringLiteral("photo.png"))));
    EXPECT_EQ(model.imageSize(), QSizeF(120, 90));
    EXPECT_EQ(ImageFiles::read(model.store().storedImageURL()).size(), QSize(120, 90));
    EXPECT_EQ(readFile(model.store().storedAnnotationsURL()), QByteArray(R"({"schemaVersion":1,"annotations":[]})"));
    const QJsonObject viewport = readJSON(model.store().storedViewportURL()).value(QLatin1String("viewport")).toObject();
    EXPECT_EQ(viewport.value(QLatin1String("explicitScale")).toDouble(), 1.0);

    model.startDistancePlacement();
    model.handleImageClick({1, 1});
    model.handleImageClick({5, 1});
    ASSERT_EQ(model.annotations().size(), 1u);
    // A new image discards the measurements, also in the file.
    model.loadImage(writeImage(QStringLiteral("second.jpg"), solid(30, 20)));
    EXPECT_TRUE(model.annotations().empty());
    EXPECT_EQ(readFile(model.store().storedAnnotationsURL()), QByteArray(R"({"schemaVersion":1,"annotations":[]})"));
    EXPECT_EQ(model.windowTitle(), QStringLiteral("second.jpg"));

    QFile text(dir.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not an image");
    text.close();
    model.loadImage(text.fileName());
    EXPECT_EQ(model.errorMessage(), QStringLiteral("Failed to load image."));
    EXPECT_EQ(model.windowTitle(), QStringLiteral("second.jpg"));
}

TEST_F(RulerViewModelTest, PasteTakesTheFirstImageFileThenImageDataThenSaysWhy)
{
    const QString text = dir.filePath(QStringLiteral("a.txt"));
    ASSERT_TRUE(writeFile(text, "text"));
    const QString image = writeImage(QStringLiteral("b.png"), solid(10, 10));
    host.urls = {QUrl::fromLocalFile(text), QUrl::fromLocalFile(image)};
    model.pasteImage();
    EXPECT_EQ(model.windowTitle(), QStringLiteral("b.png"));

    host.urls.clear();
    host.image = solid(7, 5);
    model.pasteImage();
    EXPECT_EQ(model.windowTitle(), QStringLiteral("Pasted Image"));
    EXPECT_FALSE(model.sourceFileURL());
    EXPECT_EQ(model.imageSize(), QSizeF(7, 5));

    host.image = QImage();
    model.pasteImage();
    EXPECT_EQ(model.errorMessage(), QStringLiteral("Clipboard does not contain an image."));
    EXPECT_TRUE(model.hasImage());
}

TEST_F(RulerViewModelTest, PlacingDistancesAndAngles)
{
    loadImage();
    model.startDistancePlacement();
    model.handleImageClick({10, 10});
    EXPECT_EQ(model.pendingMeasurementStart(), QPointF(10, 10));
    EXPECT_TRUE(model.annotations().empty());
    EXPECT_EQ(readFile(model.store().storedAnnotationsURL()), QByteArray(R"({"schemaVersion":1,"annotations":[]})"));
    model.handleImageClick({10, 10});
    ASSERT_EQ(model.annotations().size(), 1u);
    EXPECT_EQ(model.annotations().front().distance()->distance(), 0);
    EXPECT_EQ(model.selectedAnnotationID(), model.annotations().front().id());
    EXPECT_EQ(model.interactionMode(), RulerInteractionMode::pan);
    model.handleImageClick({50, 50}); // pan mode: nothing
    EXPECT_EQ(model.annotations().size(), 1u);

    model.startAnglePlacement();
    EXPECT_FALSE(model.selectedAnnotationID());
    model.handleImageClick({1, 0});
    model.handleImageClick({0, 0});
    EXPECT_EQ(model.annotations().size(), 1u);
    EXPECT_EQ(model.pendingAngleVertex(), QPointF(0, 0));
    model.handleImageClick({0, 1});
    ASSERT_EQ(model.annotations().size(), 2u);
    EXPECT_DOUBLE_EQ(model.annotations().back().angle()->degrees(), 90);
    EXPECT_FALSE(model.pendingAngleFirst());
    const auto stored = RulerStateStore::decodeAnnotations(readFile(model.store().storedAnnotationsURL()));
    ASSERT_TRUE(std::holds_alternative<RulerAnnotations>(stored));
    EXPECT_EQ(std::get<RulerAnnotations>(stored), model.annotations());
}

TEST_F(RulerViewModelTest, ColourDeleteMoveAndDrag)
{
    loadImage(100, 80);
    model.startDistancePlacement();
    model.handleImageClick({10, 10});
    model.handleImageClick({90, 20});
    const QUuid id = model.annotations().front().id();

    model.handleAnnotationColorChange(QUuid::createUuid(), RulerColor::green);
    EXPECT_EQ(model.lastUsedColor(), RulerColor::red);
    model.handleAnnotationColorChange(id, RulerColor::blue);
    EXPECT_EQ(model.annotations().front().color(), RulerColor::blue);
    EXPECT_EQ(model.lastUsedColor(), RulerColor::blue);
    RulerViewModel later(windowID, defaults, &host);
    EXPECT_EQ(later.lastUsedColor(), RulerColor::blue);

    model.handleAnnotationMove(id, QSizeF(30, -15));
    const DistanceMeasurement &moved = *model.annotations().front().distance();
    EXPECT_EQ(moved.start, QPointF(20, 0));
    EXPECT_EQ(moved.end, QPointF(100, 10));

    model.handleMeasurementEndpointDrag(id, DistanceMeasurement::Endpoint::end, {150, -3});
    EXPECT_EQ(model.annotations().front().distance()->end, QPointF(150, -3));
    const QByteArray before = readFile(model.store().storedAnnotationsURL());
    model.handleAngleMeasurementPointDrag(id, AngleMeasurement::Point::vertex, {1, 1});
    EXPECT_EQ(readFile(model.store().storedAnnotationsURL()), before);

    model.handleAnnotationDelete(QUuid::createUuid());
    EXPECT_EQ(model.annotations().size(), 1u);
    EXPECT_EQ(model.selectedAnnotationID(), id);
    model.handleAnnotationDelete(id);
    EXPECT_TRUE(model.annotations().empty());
    EXPECT_FALSE(model.selectedAnnotationID());
}

TEST_F(RulerViewModelTest, EveryDragStepIsOnDiskAndTheEndWritesTheLastAgain)
{
    loadImage(100, 80);
    model.startAnglePlacement();
    for (const QPointF p : {QPointF(10, 10), QPointF(50, 50), QPointF(90, 10)})
        model.handleImageClick(p);
    const QUuid id = model.annotations().front().id();
    const QString path = model.store().storedAnnotationsURL();
    auto stored = [&] {
        const auto decoded = RulerStateStore::decodeAnnotations(readFile(path));
        const auto *list = std::get_if<RulerAnnotations>(&decoded);
        return list ? *list : RulerAnnotations{};
    };
    for (const QPointF vertex : {QPointF(51, 50), QPointF(52, 49.5), QPointF(60, 40)}) {
        model.handleAngleMeasurementPointDrag(id, AngleMeasurement::Point::vertex, vertex);
        EXPECT_EQ(stored(), model.annotations());
    }
    model.handleAnnotationMove(id, QSizeF(5, 5));
    EXPECT_EQ(stored(), model.annotations());
    const QByteArray last = readFile(path);
    model.handleDragEnd();
    EXPECT_EQ(readFile(path), last);
    EXPECT_FALSE(model.errorMessage());

    // A drag's end after the image is gone brings no file back.
    model.handleAnnotationMove(id, QSizeF(1, 1));
    model.clearImage();
    model.handleDragEnd();
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(RulerViewModelTest, MovesAreClampedToTheImage)
{
    const QSizeF image(50, 40);
    EXPECT_EQ(RulerViewModel::clampedTranslation({7, 7}, {}, image), QSizeF(7, 7));
    EXPECT_EQ(RulerViewModel::clampedTranslation({100, 0}, {{0, 0}, {80, 0}}, image), QSizeF(-30, 0));
    EXPECT_EQ(RulerViewModel::clampedTranslation({0, 0}, {{-5, 0}, {40, 0}}, QSizeF(100, 100)), QSizeF(5, 0));

    RulerViewModel empty(QUuid::createUuid().toString(QUuid::WithoutBraces), defaults, &host);
    empty.handleAnnotationMove(QUuid::createUuid(), {1, 1});
    EXPECT_FALSE(QFile::exists(empty.store().storedAnnotationsURL()));
}

TEST_F(RulerViewModelTest, ARelaunchRestoresImageMeasurementsAndViewport)
{
    loadImage(200, 100);
    model.startDistancePlacement();
    model.handleImageClick({10, 10});
    model.handleImageClick({60, 10});
    model.zoomIn();
    model.startAnglePlacement();
    model.handleImageClick({5, 5});

    RulerViewModel relaunched(windowID, defaults, &host);
    relaunched.restoreStoredImage();
    EXPECT_TRUE(relaunched.hasImage());
    EXPECT_EQ(relaunched.annotations(), model.annotations());
    EXPECT_EQ(relaunched.viewport(), model.viewport());
    EXPECT_FALSE(relaunched.pendingAngleFirst());
    EXPECT_FALSE(relaunched.selectedAnnotationID());
    EXPECT_EQ(relaunched.interactionMode(), RulerInteractionMode::pan);
    EXPECT_EQ(relaunched.windowTitle(), QStringLiteral("photo.png"));

    relaunched.clearImage();
    EXPECT_FALSE(QFile::exists(relaunched.store().storedImageURL()));
    EXPECT_FALSE(QFile::exists(relaunched.store().storedAnnotationsURL()));
    EXPECT_FALSE(QFile::exists(relaunched.store().storedViewportURL()));
    EXPECT_EQ(relaunched.windowTitle(), QStringLiteral("Ruler"));
    relaunched.clearImage();
    EXPECT_FALSE(relaunched.errorMessage());

    ASSERT_TRUE(writeFile(model.store().storedImageURL(), "broken"));
    RulerViewModel broken(windowID, defaults, &host);
    broken.restoreStoredImage();
    EXPECT_EQ(broken.errorMessage(), QStringLiteral("Failed to restore stored image."));
}

TEST_F(RulerViewModelTest, ZoomStepsMultiplyAndStayInRange)
{
    loadImage();
    model.zoomIn();
    model.zoomIn();
    model.zoomIn();
    EXPECT_DOUBLE_EQ(*model.viewport().explicitScale, 1.953125);
    model.handleViewportChange(RulerViewport{30.0, 1, QSizeF(5, 5)});
    model.zoomIn();
    EXPECT_DOUBLE_EQ(*model.viewport().explicitScale, 32);
    model.zoomIn();
    EXPECT_DOUBLE_EQ(*model.viewport().explicitScale, 32);
    model.zoomToActualSize();
    EXPECT_EQ(model.viewport().pan, QSizeF(0, 0));
    model.handleViewportChange(RulerViewport{0.06, 1, QSizeF(0, 0)});
    model.zoomOut();
    EXPECT_DOUBLE_EQ(*model.viewport().explicitScale, 0.05);
    const auto stored = RulerStateStore::decodeViewport(readFile(model.store().storedViewportURL()));
    ASSERT_TRUE(std::holds_alternative<RulerViewport>(stored));
    EXPECT_EQ(std::get<RulerViewport>(stored), model.viewport());
}

TEST_F(RulerViewModelTest, EachErrorStaysThreeSecondsAfterItWasShown)
{
    model.showError(QStringLiteral("first"));
    spinEventLoop(2000);
    model.showError(QStringLiteral("second"));
    spinEventLoop(1500);
    EXPECT_EQ(model.errorMessage(), QStringLiteral("second"));
    EXPECT_TRUE(waitUntil([&] { return !model.errorMessage(); }, 2500));
}

TEST_F(RulerViewModelTest, AFailedImageWriteKeepsEverything)
{
    loadImage();
    model.startDistancePlacement();
    model.handleImageClick({1, 1});
    model.handleImageClick({2, 2});
    const QByteArray storedImage = readFile(model.store().storedImageURL());
    AtomicFile::Testing::setWriteCall([](int, const void *, unsigned long) -> long {
        errno = ENOSPC;
        return -1;
    });
    model.loadImage(writeImage(QStringLiteral("other.png"), solid(9, 9)));
    AtomicFile::Testing::setWriteCall(nullptr);
    ASSERT_TRUE(model.errorMessage());
    EXPECT_TRUE(model.errorMessage()->startsWith(QStringLiteral("Failed to store image: ")));
    EXPECT_EQ(model.annotations().size(), 1u);
    EXPECT_EQ(model.windowTitle(), QStringLiteral("photo.png"));
    EXPECT_EQ(readFile(model.store().storedImageURL()), storedImage);
}

TEST_F(RulerViewModelTest, ExportNamesRegionsAndAtomicWrites)
{
    EXPECT_EQ(model.defaultExportFileName(RulerExportRegion::wholeImage), QStringLiteral("Ruler-ruler.png"));
    model.exportRulerImage(RulerExportDestination::clipboard, RulerExportRegion::wholeImage);
    EXPECT_EQ(model.errorMessage(), QStringLiteral("Failed to render export image."));

    loadImage(64, 48);
    EXPECT_EQ(model.defaultExportFileName(RulerExportRegion::wholeImage), QStringLiteral("photo-ruler.png"));
    EXPECT_EQ(model.defaultExportFileName(RulerExportRegion::visibleArea), QStringLiteral("photo-ruler-visible.png"));
    host.image = solid(3, 3);
    model.pasteImage();
    EXPECT_EQ(model.defaultExportFileName(RulerExportRegion::wholeImage), QStringLiteral("Pasted Image-ruler.png"));
    loadImage(64, 48);

    model.zoomIn();
    model.exportRulerImage(RulerExportDestination::clipboard, RulerExportRegion::wholeImage);
    EXPECT_EQ(host.copied.size(), QSize(64, 48));
    // Before the canvas reports its size the visible area is the image's size.
    EXPECT_EQ(model.renderedExportImage(RulerExportRegion::visibleArea).size(), QSize(64, 48));
    model.handleCanvasSizeChange(QSizeF(300, 200));
    EXPECT_EQ(model.renderedExportImage(RulerExportRegion::visibleArea).size(), QSize(300, 200));

    const QString target = dir.filePath(QStringLiteral("out.png"));
    host.answer = std::nullopt;
    model.exportRulerImage(RulerExportDestination::file, RulerExportRegion::wholeImage);
    EXPECT_EQ(host.proposed, QStringLiteral("photo-ruler.png"));
    EXPECT_FALSE(QFile::exists(target));
    host.answer = target;
    model.exportRulerImage(RulerExportDestination::file, RulerExportRegion::wholeImage);
    const QImage written = ImageFiles::read(target);
    EXPECT_EQ(written.size(), QSize(64, 48));
    EXPECT_NEAR(written.dotsPerMeterX(), 2835, 1);
    EXPECT_FALSE(model.errorMessage());

    // A failed write keeps the file that was there.
    const QByteArray before = readFile(target);
    AtomicFile::Testing::setWriteCall([](int, const void *, unsigned long) -> long {
        errno = ENOSPC;
        return -1;
    });
    model.exportRulerImage(RulerExportDestination::file, RulerExportRegion::visibleArea);
    AtomicFile::Testing::setWriteCall(nullptr);
    ASSERT_TRUE(model.errorMessage());
    EXPECT_TRUE(model.errorMessage()->startsWith(QStringLiteral("Failed to export image: ")));
    EXPECT_EQ(readFile(target), before);
}

TEST_F(RulerViewModelTest, WholeImageExportDrawsTheMeasurementsOverTheImage)
{
    loadImage(200, 100);
    model.startDistancePlacement();
    model.handleImageClick({20, 50});
    model.handleImageClick({180, 50});
    const QImage out = model.renderedExportImage(RulerExportRegion::wholeImage);
    ASSERT_EQ(out.size(), QSize(200, 100));
    const QColor onLine = out.pixelColor(100, 50);
    EXPECT_GT(onLine.red(), 200) << "the red measurement line";
    EXPECT_EQ(out.pixelColor(100, 20), QColor(Qt::darkBlue));
}

} // namespace
