#pragma once

#include "Modules/Graphics/SVGEditor/SVGRenderer.h"

#include <QPoint>
#include <QString>
#include <QTimer>
#include <QWidget>


class QVariantAnimation;
struct SVGPreviewZoom;

// The SVG editor's preview pane: the text drawn at its own size in points, centred, then scaled
// and moved by the editor's zoom; "Invalid SVG" when it cannot be drawn. The whole pane takes the
// pointer: hover, drag to pan (after 5 points), double click to zoom in, pinch or Ctrl+wheel to
// magnify about the pointer.
class SVGView final : public QWidget
{
    Q_OBJECT

public:
    SVGView(SVGPreviewZoom *zoom, QWidget *parent = nullptr);

    // Draws TEXT anew (coalesced to one rendering per turn of the event loop, drawn on a worker).
    void setSvgString(const QString &text);
    [[nodiscard]] const QString &svgString() const { return m_text; }
    [[nodiscard]] bool showsInvalid() const { return !m_rendering.isValid(); }
    [[nodiscard]] QSizeF drawingSize() const { return m_rendering.size; }
    // Pixels per point of the current drawing.
    [[nodiscard]] qreal renderedResolution() const { return m_renderedResolution; }
    // Draws a pending text or zoom now, on this thread.
    void flush();

    // The zoom changed (a command or a gesture): redrawn at once, and sharp again shortly after.
    void zoomDidChange();
    // The same after a zoom command or a double click that left FROM_SCALE and FROM_OFFSET:
    // the change is shown over 0.2 seconds, easing in and out.
    void animateZoomFrom(double fromScale, QSizeF fromOffset);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool event(QEvent *event) override;

private:
    void render();
    void apply(int generation, qreal resolution, SVGRenderer::Rendering rendering);
    // TEXT drawn at RESOLUTION pixels per point, else at PLAIN_RESOLUTION when too large; any thread.
    static SVGRenderer::Rendering draw(const QString &text, qreal &resolution, qreal plainResolution);
    void track(const QPointF &position);
    [[nodiscard]] qreal wantedResolution() const;

    SVGPreviewZoom *m_zoom;
    QString m_text;
    SVGRenderer::Rendering m_rendering;
    QTimer m_renderTimer;
    // A zoomed drawing is drawn again at its new resolution once the zoom rests.
    QTimer m_sharpenTimer;
    qreal m_renderedResolution = 0;
    int m_generation = 0;
    int m_rendersRunning = 0;
    bool m_renderPending = false;
    QVariantAnimation *m_zoomAnimation = nullptr;
    double m_fromScale = 1.0;
    QSizeF m_fromOffset;
    QPointF m_pressPosition;
    bool m_pressed = false;
    bool m_dragging = false;
    double m_pinchFactor = 1.0;
};
