#include "Platform/NotificationCenter.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>
#include <QTimer>

NotificationCenter &NotificationCenter::defaultCenter()
{
    static NotificationCenter *center = [] {
        auto *c = new NotificationCenter;
        if (auto *app = QCoreApplication::instance())
            c->moveToThread(app->thread());
        return c;
    }();
    return *center;
}

NotificationCenter::NotificationCenter(QObject *parent) : QObject(parent) {}

NotificationCenter::~NotificationCenter() = default;

quint64 NotificationCenter::addObserver(const QString &name, QObject *context, Handler handler)
{
    const quint64 token = m_nextToken++;
    m_observers.push_back({token, name, context, context != nullptr, std::move(handler)});
    return token;
}

void NotificationCenter::removeObserver(quint64 token)
{
    std::erase_if(m_observers, [token](const Observer &o) { return o.token == token; });
}

void NotificationCenter::removeObserver(QObject *context)
{
    std::erase_if(m_observers, [context](const Observer &o) { return o.context == context; });
}

int NotificationCenter::observerCount(const QString &name) const
{
    return static_cast<int>(std::count_if(m_observers.begin(), m_observers.end(), [&](const Observer &o) {
        return o.name == name && (!o.hasContext || o.context);
    }));
}

void NotificationCenter::post(const QString &name, const QVariant &object)
{
    // Drop observers whose context is gone, then call a snapshot so handlers may add or
    // remove observers while the notification is delivered.
    std::erase_if(m_observers, [](const Observer &o) { return o.hasContext && !o.context; });
    std::vector<std::pair<quint64, Handler>> targets;
    for (const Observer &o : m_observers) {
        if (o.name == name)
            targets.emplace_back(o.token, o.handler);
    }
    const Notification notification{name, object};
    for (auto &[token, handler] : targets) {
        // Skip an observer that an earlier handler removed or whose context it destroyed.
        const auto it = std::find_if(m_observers.begin(), m_observers.end(),
                                     [t = token](const Observer &o) { return o.token == t; });
        if (it == m_observers.end() || (it->hasContext && !it->context))
            continue;
        handler(notification);
    }
}

void NotificationCenter::postNextTurn(const QString &name, const QVariant &object)
{
    QMetaObject::invokeMethod(this, [this, name, object] { post(name, object); },
                              Qt::QueuedConnection);
}

void NotificationCenter::postAfter(double seconds, const QString &name, const QVariant &object)
{
    const int ms = std::max(0, static_cast<int>(seconds * 1000.0 + 0.5));
    QMetaObject::invokeMethod(
        this,
        [this, ms, name, object] {
            QTimer::singleShot(ms, this, [this, name, object] { post(name, object); });
        },
        Qt::QueuedConnection);
}

void NotificationCenter::postWhenIdle(const QString &name, const QVariant &object)
{
    QMetaObject::invokeMethod(
        this,
        [this, name, object] {
            m_idleQueue.append({name, object});
            if (!m_idleHooked) {
                // The dispatcher announces aboutToBlock once it has run every pending event:
                // that is the moment the loop is idle.
                if (auto *dispatcher = QAbstractEventDispatcher::instance(thread())) {
                    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                            &NotificationCenter::deliverIdle);
                    m_idleHooked = true;
                }
            }
        },
        Qt::QueuedConnection);
}

void NotificationCenter::deliverIdle()
{
    if (m_idleQueue.isEmpty())
        return;
    // Deliver from a fresh turn rather than inside the dispatcher's callback, so a handler may
    // run a nested loop (a dialog) safely. Whatever is posted for idle meanwhile waits for the
    // next idle moment.
    QList<Notification> batch;
    batch.swap(m_idleQueue);
    QMetaObject::invokeMethod(
        this,
        [this, batch] {
            for (const Notification &n : batch)
                post(n.name, n.object);
        },
        Qt::QueuedConnection);
}
