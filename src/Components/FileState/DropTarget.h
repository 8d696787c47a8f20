#pragma once

#include <QObject>

#include <functional>

class DropAreaView;
class QMimeData;
class QWidget;

// Makes a whole screen take dropped URLs: while a drag with URLs hovers over TARGET (and
// ACCEPTS says so), AREA is highlighted; a drop goes to DROP, whose answer decides whether it
// was taken. The helper belongs to TARGET.
class DropTarget final : public QObject
{
    Q_OBJECT
public:
    DropTarget(QWidget *target, DropAreaView *area, std::function<bool()> accepts,
               std::function<bool(const QMimeData *)> drop);

    // Told whenever a drag starts or stops hovering (for a highlight of the screen's own).
    std::function<void(bool)> hoverChanged;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    DropAreaView *m_area;
    std::function<bool()> m_accepts;
    std::function<bool(const QMimeData *)> m_drop;
};
