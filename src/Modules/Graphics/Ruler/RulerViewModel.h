#pragma once

#include "Modules/Graphics/Ruler/RulerExportRenderer.h"
#include "Modules/Graphics/Ruler/RulerHitTesting.h"
#include "Modules/Graphics/Ruler/RulerStateStore.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <QUuid>

#include <optional>

class UserDefaults;

// What the ruler asks of its window: the clipboard, the save panel and the appearance.
// Main thread.
class RulerHost
{
public:
    virtual ~RulerHost() = default;
    // The file URLs on the clipboard, in order; empty when it holds none.
    virtual QList<QUrl> clipboardFileURLs() = 0;
    // The image on the clipboard, or a null image.
    virtual QImage clipboardImage() = 0;
    virtual void copyImageToClipboard(const QImage &image) = 0;
    // The file the user picks to save PROPOSEDNAME as, or nothing when cancelled.
    virtual std::optional<QString> chooseExportFile(const QString &proposedName) = 0;
    virtual RulerExportRenderer::Appearance appearance() = 0;
};

enum class RulerExportRegion { wholeImage, visibleArea };
enum class RulerExportDestination { file, clipboard };

// The ruler of one window without its widgets: the image (kept as "rulerImage.<id>.png"), the
// measurements and the viewport (kept in their JSON files, written at every change), the
// placement in progress, the selection, the error banner, and the per-window name, source and
// colour in the user defaults. Every change is reported through changed(). Main thread.
class RulerViewModel final : public QObject
{
    Q_OBJECT
public:
    static constexpr int errorDisplayMs = 3000;

    RulerViewModel(const QString &windowID, UserDefaults &defaults, RulerHost *host, QObject *parent = nullptr);
    ~RulerViewModel() override;

    [[nodiscard]] const RulerStateStore &store() const { return m_store; }
    [[nodiscard]] QString key(const QString &suffix) const;

    // State.
    [[nodiscard]] const QImage &image() const { return m_image; }
    [[nodiscard]] bool hasImage() const { return !m_image.isNull(); }
    // The image's size in image units (points).
    [[nodiscard]] QSizeF imageSize() const { return m_imageSize; }
    [[nodiscard]] const RulerAnnotations &annotations() const { return m_annotations; }
    [[nodiscard]] const RulerViewport &viewport() const { return m_viewport; }
    [[nodiscard]] const std::optional<QPointF> &pendingMeasurementStart() const { return m_pendingStart; }
    [[nodiscard]] const std::optional<QPointF> &pendingAngleFirst() const { return m_pendingAngleFirst; }
    [[nodiscard]] const std::optional<QPointF> &pendingAngleVertex() const { return m_pendingAngleVertex; }
    [[nodiscard]] const std::optional<QUuid> &selectedAnnotationID() const { return m_selected; }
    [[nodiscard]] QSizeF canvasSize() const { return m_canvasSize; }
    [[nodiscard]] RulerInteractionMode interactionMode() const { return m_mode; }
    [[nodiscard]] const std::optional<QString> &errorMessage() const { return m_error; }
    [[nodiscard]] QString imageDisplayName() const;
    [[nodiscard]] std::optional<QUrl> sourceFileURL() const;
    [[nodiscard]] RulerColor lastUsedColor() const;
    [[nodiscard]] bool isEdgeSnappingEnabled() const;
    void setEdgeSnappingEnabled(bool enabled);
    // "Ruler" while no name is stored.
    [[nodiscard]] QString windowTitle() const;

    // The image's life.
    void restoreStoredImage();
    void loadImage(const QString &path);
    // Loads the first dropped file on the next turn of the event loop; false for an empty drop.
    bool handleDrop(const QList<QUrl> &urls);
    void pasteImage();
    void persistImage(const QImage &image, const QString &displayName, const std::optional<QUrl> &sourceURL);
    void clearImage();

    // Modes and zoom.
    void cancelInteraction();
    void startDistancePlacement();
    void startAnglePlacement();
    void zoomToActualSize();
    void zoomOut();
    void zoomIn();

    void showError(const QString &message);

    // The canvas's reports.
    void handleImageClick(QPointF point);
    void handleAnnotationSelect(const std::optional<QUuid> &id);
    void handleCanvasSizeChange(QSizeF size);
    void handleViewportChange(const RulerViewport &viewport);
    // Stores the viewport without writing it (the fit scale the canvas reports).
    void updateViewport(const RulerViewport &viewport);

    // Editing.
    void handleDistanceClick(QPointF point);
    void handleAngleClick(QPointF point);
    void handleAnnotationColorChange(const QUuid &id, RulerColor color);
    void handleAnnotationDelete(const QUuid &id);
    void handleAnnotationMove(const QUuid &id, QSizeF delta);
    void handleMeasurementEndpointDrag(const QUuid &id, DistanceMeasurement::Endpoint endpoint, QPointF point);
    void handleAngleMeasurementPointDrag(const QUuid &id, AngleMeasurement::Point point, QPointF imagePoint);
    // The end of a move or point drag: its steps were written without waiting for the disk,
    // so the last list is written again with the wait.
    void handleDragEnd();
    [[nodiscard]] static QSizeF clampedTranslation(QSizeF delta, const std::vector<QPointF> &points, QSizeF imageSize);

    // Export.
    void exportRulerImage(RulerExportDestination destination, RulerExportRegion region);
    [[nodiscard]] QImage renderedExportImage(RulerExportRegion region) const;
    [[nodiscard]] QString defaultExportFileName(RulerExportRegion region) const;

Q_SIGNALS:
    void changed();

private:
    void setInteractionMode(RulerInteractionMode mode);
    void resetPlacement();
    void persistAnnotations(RulerStateStore::Flush flush = RulerStateStore::Flush::toDisk);
    void persistViewport();
    void setError(std::optional<QString> message);
    RulerAnnotation *find(const QUuid &id);
    void setImage(const QImage &image);

    QString m_windowID;
    UserDefaults &m_defaults;
    RulerHost *m_host;
    RulerStateStore m_store;
    QImage m_image;
    QSizeF m_imageSize;
    RulerViewport m_viewport = RulerViewport::actualSize();
    RulerAnnotations m_annotations;
    // A drag step's write is on disk only once the system gets to it.
    bool m_annotationsAwaitFlush = false;
    std::optional<QPointF> m_pendingStart;
    std::optional<QPointF> m_pendingAngleFirst;
    std::optional<QPointF> m_pendingAngleVertex;
    std::optional<QUuid> m_selected;
    QSizeF m_canvasSize{0, 0};
    RulerInteractionMode m_mode = RulerInteractionMode::pan;
    std::optional<QString> m_error;
    QUuid m_errorID = QUuid::createUuid();
};
