#pragma once

#include "Modules/Graphics/SVGEditor/SVGRenderer.h"

#include <QPoint>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>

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

    // Draws TEXT anew (coalesced to one rendering per turn of the event loop).
    void setSvgString(const QString &text);
    [[nodiscard]] const QString &svgString() const { return m_text; }
    [[nodiscard]] bool showsInvalid() const { return !m_rendering.isValid(); }
    [[nodiscard]] QSizeF drawingSize() const { return m_rendering.size; }
    // Renders a pending text now.
    void flush();

    // Called after the pane changed the zoom itself.
    void setOnZoomChanged(std::function<void()> callback) { m_onZoomChanged = std::move(callback); }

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
    void track(const QPointF &position);
    void zoomChanged();

    SVGPreviewZoom *m_zoom;
    QString m_text;
    SVGRenderer::Rendering m_rendering;
    QTimer m_renderTimer;
    std::function<void()> m_onZoomChanged;
    QPointF m_pressPosition;
    bool m_pressed = false;
    bool m_dragging = false;
    double m_pinchFactor = 1.0;
};
