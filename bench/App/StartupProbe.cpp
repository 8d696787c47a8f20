#include "StartupProbe.h"

#include <QApplication>
#include <QEvent>
#include <QMetaObject>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

class FirstWindowProbe final : public QObject
{
public:
    explicit FirstWindowProbe(const char *className) : m_className(className) { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_done || event->type() != QEvent::Expose)
            return false;
        auto *window = qobject_cast<QWindow *>(watched);
        if (!window || !window->isExposed())
            return false;
        QWidget *widget = QWidget::find(window->winId());
        if (!widget)
            return false;
        if (m_className && *m_className && !widget->inherits(m_className))
            return false;
        m_done = true;
        // Queued: the expose's synchronous paint has completed when this runs.
        QMetaObject::invokeMethod(
            this,
            [] {
                timespec now {};
                clock_gettime(CLOCK_MONOTONIC, &now);
                std::printf("%lld\n",
                            static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
                std::fflush(stdout);
                _exit(0);
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    const char *m_className;
    bool m_done = false;
};

} // namespace

void installFirstWindowProbe(const char *className)
{
    qApp->installEventFilter(new FirstWindowProbe(className));
}
