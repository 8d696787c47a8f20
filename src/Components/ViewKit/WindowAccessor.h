#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>

// An invisible widget that hands the window hosting it to a closure: once on a later turn of
// the main loop after it is made, and again after each updateView(), never from inside either.
// The window may be missing (nullptr) when the widget is not placed yet; callers compare it
// with the window they hold and act only on a change.
class WindowAccessor final : public QWidget
{
    Q_OBJECT
public:
    explicit WindowAccessor(std::function<void(QWidget *)> onResolve, QWidget *parent = nullptr);
    // The update: queues another call with the current window.
    void updateView();

private:
    void queueResolve();
    std::function<void(QWidget *)> m_onResolve;
};

// A widget that reports its rectangle in screen coordinates whenever it is laid out (resized
// or moved) or placed in a shown window; nothing while it is not on screen.
class FrameListeningView final : public QWidget
{
    Q_OBJECT
public:
    explicit FrameListeningView(QWidget *parent = nullptr);

    std::function<void(const QRect &)> onFrameChange;
    void reportFrame();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;
};
