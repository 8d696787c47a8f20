#include "Components/FileState/DropTarget.h"

#include "Components/FileState/DropAreaView.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QWidget>

DropTarget::DropTarget(QWidget *target, DropAreaView *area, std::function<bool()> accepts,
                       std::function<bool(const QMimeData *)> drop)
    : QObject(target), m_area(area), m_accepts(std::move(accepts)), m_drop(std::move(drop))
{
    target->setAcceptDrops(true);
    target->installEventFilter(this);
}

bool DropTarget::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto *enter = static_cast<QDragEnterEvent *>(event);
        const QMimeData *data = enter->mimeData();
        if (data->hasUrls() && !data->urls().isEmpty() && (!m_accepts || m_accepts())) {
            m_area->setTargeted(true);
            if (hoverChanged)
                hoverChanged(true);
            enter->acceptProposedAction();
        }
        return true;
    }
    case QEvent::DragLeave:
        m_area->setTargeted(false);
        if (hoverChanged)
            hoverChanged(false);
        return true;
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        m_area->setTargeted(false);
        if (hoverChanged)
            hoverChanged(false);
        if (m_drop && m_drop(drop->mimeData()))
            drop->acceptProposedAction();
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}
