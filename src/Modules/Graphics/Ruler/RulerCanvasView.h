#pragma once

#include "Modules/Graphics/Ruler/RulerCanvasModel.h"

#include <QWidget>

#include <functional>

// The ruler's drawing surface: paints the canvas model and forwards the pointer, keys and the
// trackpad's pinch to it. The single-key commands "r" and "a" belong to the canvas.
class RulerCanvasView final : public QWidget
{
    Q_OBJECT
public:
    explicit RulerCanvasView(QWidget *parent = nullptr);

    [[nodiscard]] RulerCanvasModel *model() const { return m_model; }
    std::function<void()> onStartDistance;
    std::function<void()> onStartAngle;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void applyCursor();

    RulerCanvasModel *m_model;
    bool m_pressed = false;
};
