#pragma once

#include <QCursor>
#include <QPointer>
#include <QWidget>

#include <functional>

// The strip between two panes that shows a resize cursor while the pointer is over it; it
// draws nothing itself.
class SplitHandleCursorView final : public QWidget
{
    Q_OBJECT
public:
    SplitHandleCursorView(const QCursor &cursor, QWidget *parent = nullptr);
    void setHandleCursor(const QCursor &cursor);
};

// Two panes with a movable boundary, given as the fraction of the whole extent the first
// pane takes: stacked top and bottom with a horizontal divider (vertical split) or side by
// side with a vertical one. The first pane gets extent x fraction, the divider strip 2 points
// (a 1-point separator line in its middle), the second pane the rest. Dragging the divider
// moves it with the pointer and keeps the fraction within 0.1 to 0.9; a fraction set from
// outside is shown as it is. The fraction belongs to the caller: drags report it through
// onFractionChange and the caller sets it back (or the split keeps it when nobody listens).
class ManualSplit : public QWidget
{
    Q_OBJECT
public:
    static constexpr int dividerHitExtent = 2;

    ManualSplit(Qt::Orientation stacking, QWidget *first, QWidget *second, double fraction, QWidget *parent);

    void setFraction(double fraction);
    [[nodiscard]] double fraction() const { return m_fraction; }
    std::function<void(double)> onFractionChange;

    [[nodiscard]] QWidget *first() const { return m_first; }
    [[nodiscard]] QWidget *second() const { return m_second; }
    [[nodiscard]] SplitHandleCursorView *divider() const { return m_divider; }
    // Takes the panes out (they are reparented to nothing).
    void releasePanes();

    // The fraction a drag leads to: (extent x fraction + translation) / extent, limited to
    // 0.1 ... 0.9.
    [[nodiscard]] static double draggedFraction(double extent, double fraction, double translation);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutPanes();
    [[nodiscard]] double extent() const;

    Qt::Orientation m_stacking;
    QPointer<QWidget> m_first;
    QPointer<QWidget> m_second;
    SplitHandleCursorView *m_divider = nullptr;
    double m_fraction = 0.5;
    bool m_pressed = false;
    bool m_dragging = false;
    QPointF m_grip;
};

// Panes top and bottom, with a horizontal divider (the regex tester's pattern above the rest).
class ManualVSplit final : public ManualSplit
{
    Q_OBJECT
public:
    ManualVSplit(QWidget *top, QWidget *bottom, double fraction, QWidget *parent = nullptr)
        : ManualSplit(Qt::Vertical, top, bottom, fraction, parent)
    {
    }
};

// Panes side by side, with a vertical divider.
class ManualHSplit final : public ManualSplit
{
    Q_OBJECT
public:
    ManualHSplit(QWidget *left, QWidget *right, double fraction, QWidget *parent = nullptr)
        : ManualSplit(Qt::Horizontal, left, right, fraction, parent)
    {
    }
};
