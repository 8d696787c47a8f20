#pragma once

#include "Modules/Graphics/Ruler/RulerHitTesting.h"

#include <QColor>
#include <QImage>
#include <QObject>
#include <QRectF>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

// The selection inspector's geometry: the floating panel in the canvas's top right corner with
// the selected measurement's kind and value, a delete button and the fourteen swatches.
namespace RulerInspector {

constexpr double paddingX = 10;
constexpr double paddingY = 7;

[[nodiscard]] QString headerText(const RulerAnnotation &annotation);
[[nodiscard]] QSizeF headerSize(const QString &text);
[[nodiscard]] QRectF panelRect(QRectF bounds, QSizeF header);
[[nodiscard]] std::vector<std::pair<RulerColor, QRectF>> swatchRects(QRectF bounds, QSizeF header);
[[nodiscard]] QRectF deleteButtonRect(QRectF bounds, QSizeF header);

} // namespace RulerInspector

// The canvas's colours, from its palette.
struct RulerCanvasColors
{
    QColor textBackground = Qt::white;
    QColor windowBackground = QColor(240, 240, 240);
    QColor label = Qt::black;
    bool dark = false;
};

enum class RulerCursor { arrow, crosshair, openHand, closedHand };

// The ruler canvas without its widget: the inputs the tool hands it, the press, drag, key and
// pinch handling that turns events into the tool's callbacks, the edge map of the current image
// (built off the main thread, only the latest build kept), and the draw pass. It never edits
// the measurements. View coordinates are points, y downward. Main thread.
class RulerCanvasModel final : public QObject
{
    Q_OBJECT
public:
    explicit RulerCanvasModel(QObject *parent = nullptr);
    ~RulerCanvasModel() override;

    // Inputs.
    void setImage(const QImage &image, QSizeF imageSize);
    void setAnnotations(const RulerAnnotations &annotations);
    void setPending(std::optional<QPointF> distanceStart, std::optional<QPointF> angleFirst,
                    std::optional<QPointF> angleVertex);
    void setSelectedAnnotationID(std::optional<QUuid> id);
    void setPendingAnnotationColor(RulerColor color);
    void setInteractionMode(RulerInteractionMode mode);
    void setEdgeSnappingEnabled(bool enabled);
    void setViewport(const RulerViewport &viewport);
    void setBounds(QRectF bounds);

    [[nodiscard]] const RulerViewport &viewport() const { return m_viewport; }
    [[nodiscard]] QRectF bounds() const { return m_bounds; }
    [[nodiscard]] RulerCanvasTransform transform() const;
    [[nodiscard]] RulerCanvasInputs inputs() const;
    [[nodiscard]] const RulerEdgeMap *edgeMap() const { return m_edgeMap.get(); }
    [[nodiscard]] quint64 edgeMapGeneration() const { return m_generation; }
    [[nodiscard]] const std::optional<QPointF> &mouseViewPoint() const { return m_mouse; }
    [[nodiscard]] bool isPanning() const { return m_isPanning; }

    // Callbacks to the tool.
    std::function<void(QPointF)> onImageClick;
    std::function<void(std::optional<QUuid>)> onAnnotationSelect;
    std::function<void(QUuid, RulerColor)> onAnnotationColorChange;
    std::function<void(QUuid)> onAnnotationDelete;
    std::function<void(QSizeF)> onCanvasSizeChange;
    std::function<void(const RulerViewport &)> onViewportChange;
    std::function<void(QUuid, QSizeF)> onAnnotationMove;
    std::function<void(QUuid, DistanceMeasurement::Endpoint, QPointF)> onMeasurementEndpointDrag;
    std::function<void(QUuid, AngleMeasurement::Point, QPointF)> onAngleMeasurementPointDrag;
    std::function<void()> onCancelInteraction;
    // The release that ends a move or point drag that reported at least one step.
    std::function<void()> onDragEnd;
    // The fit scale of a draw in fit mode (held to the scale range by the receiver).
    std::function<void(double)> onFitScaleChanged;

    // Events, in view points.
    void mouseMoved(QPointF p, bool shift);
    void mouseExited();
    void mousePressed(QPointF p, bool shift);
    void mouseDragged(QPointF p, bool shift);
    void mouseReleased(QPointF p, bool shift);
    enum class Key { escape, backspace, forwardDelete, space, other };
    // True when the key was taken.
    bool keyPressed(Key key, bool shift);
    bool keyReleased(Key key, bool shift);
    void modifiersChanged(bool shift);
    // MAGNIFICATION as a trackpad reports it: 0.1 zooms in by ten percent.
    void magnify(QPointF anchor, double magnification, bool shift);

    [[nodiscard]] RulerCursor currentCursor() const;

    // The whole draw pass into BOUNDS; reports the size and fit scale on a later turn.
    void paint(QPainter &painter, const RulerCanvasColors &colors);

Q_SIGNALS:
    void needsRedraw();
    void cursorChanged();

private:
    struct DraggedBody
    {
        QUuid id;
        QPointF lastImagePoint;
    };

    void prepareEdgeMap();
    bool handleInspectorClick(QPointF p);
    [[nodiscard]] std::optional<DraggedBody> annotationBodyDrag(QPointF p) const;
    void dragMeasurementPoint(const DraggedMeasurementPoint &held, QPointF p);
    void dragBody(QPointF p);
    void handleClickIfNeeded(QPointF p);
    [[nodiscard]] QPointF clampToImage(QPointF p) const;
    void redraw();

    // While a drag holds one measurement only it changes: the rest is drawn once into two
    // layers, below and above it, and reused at every step. FRAME is the two together: a step
    // copies it and puts the layers back together only where the held measurement is.
    struct DragLayers
    {
        QImage below;
        QImage above;
        QImage frame;
        QUuid held;
        std::size_t heldIndex = 0;
        RulerAnnotations annotations;
        RulerViewport viewport;
        QRectF bounds;
        std::optional<QUuid> selected;
        QColor background;
        bool dark = false;
        qreal ratio = 1;
    };
    [[nodiscard]] std::optional<QUuid> heldAnnotation() const;
    bool paintWithDragLayers(QPainter &painter, const RulerCanvasColors &colors, const RulerCanvasTransform &t);
    void paintBackdrop(QPainter &painter, const RulerCanvasColors &colors, const RulerCanvasTransform *t) const;
    void drawPending(QPainter &painter, const RulerCanvasTransform &transform) const;
    void drawInspector(QPainter &painter, const RulerCanvasColors &colors);
    void drawInspectorPanel(QPainter &painter, const RulerCanvasColors &colors, QRectF panel, QSizeF header) const;

    QImage m_image;
    QSizeF m_imageSize;
    RulerAnnotations m_annotations;
    std::optional<QPointF> m_pendingStart;
    std::optional<QPointF> m_pendingAngleFirst;
    std::optional<QPointF> m_pendingAngleVertex;
    std::optional<QUuid> m_selected;
    RulerColor m_pendingColor = RulerColor::red;
    RulerInteractionMode m_mode = RulerInteractionMode::pan;
    bool m_edgeSnapping = true;
    RulerViewport m_viewport = RulerViewport::actualSize();
    QRectF m_bounds;

    std::optional<QPointF> m_dragStart;
    QSizeF m_dragStartPan;
    std::optional<DraggedMeasurementPoint> m_draggedPoint;
    std::optional<DraggedBody> m_draggedBody;
    bool m_didDragEndpoint = false;
    bool m_didReportDragStep = false;
    bool m_isSpacePressed = false;
    bool m_isShiftPressed = false;
    bool m_isPanning = false;
    std::optional<QPointF> m_mouse;
    QSizeF m_lastReportedSize{0, 0};

    std::optional<DragLayers> m_layers;
    struct InspectorLayer
    {
        QImage image;
        QPoint origin; // device pixels
        QRectF panel;
        QSizeF header;
        QColor window;
        QColor label;
        bool dark = false;
        qreal ratio = 1;
    };
    std::optional<InspectorLayer> m_inspector;
    std::shared_ptr<const RulerEdgeMap> m_edgeMap;
    quint64 m_generation = 0;
};
