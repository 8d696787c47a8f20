#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

// Application-wide named notifications, standing in for the platform's notification centre and
// its notification queue. A notification carries a name and an optional object (a QVariant).
//
// The four timing words of the application:
// - post():            at once, synchronously on the calling thread (the main thread, by rule);
// - postNextTurn():    on the next turn of the main loop;
// - postAfter(s):      after S seconds, on the main loop;
// - postWhenIdle():    when the main loop has nothing else to do, after all queued work.
// Observers are tied to a context object and dropped when it is destroyed.
class NotificationCenter final : public QObject
{
    Q_OBJECT

public:
    struct Notification
    {
        QString name;
        QVariant object;
    };
    using Handler = std::function<void(const Notification &)>;

    // The application's centre; lives on the main thread.
    static NotificationCenter &defaultCenter();

    explicit NotificationCenter(QObject *parent = nullptr);
    ~NotificationCenter() override;

    // Calls HANDLER for every notification named NAME until CONTEXT is destroyed or the returned
    // token is passed to removeObserver().
    quint64 addObserver(const QString &name, QObject *context, Handler handler);
    void removeObserver(quint64 token);
    // Removes every observation made with CONTEXT.
    void removeObserver(QObject *context);

    void post(const QString &name, const QVariant &object = {});
    void postNextTurn(const QString &name, const QVariant &object = {});
    void postAfter(double seconds, const QString &name, const QVariant &object = {});
    void postWhenIdle(const QString &name, const QVariant &object = {});

    [[nodiscard]] int observerCount(const QString &name) const;

private:
    struct Observer
    {
        quint64 token;
        QString name;
        QPointer<QObject> context;
        bool hasContext;
        Handler handler;
    };

    void deliverIdle();

    std::vector<Observer> m_observers;
    quint64 m_nextToken = 1;
    QList<Notification> m_idleQueue;
    bool m_idleHooked = false;
};
