#include "Platform/SerialQueue.h"

#include <QCoreApplication>
#include <QThread>

#include <set>

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

std::mutex &registryMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::set<SerialQueue *> &registry()
{
    static std::set<SerialQueue *> queues;
    return queues;
}

} // namespace

SerialQueue::SerialQueue(QString label, QualityOfService qos)
    : m_label(std::move(label)), m_qos(qos)
{
    m_thread = std::thread([this] { run(); });
    std::lock_guard lock(registryMutex());
    registry().insert(this);
}

void SerialQueue::drainAll()
{
    // Not under the lock: a job may make a queue of its own. Quitting runs this on the main
    // thread, which is where queues are destroyed, so none goes away meanwhile.
    std::set<SerialQueue *> queues;
    {
        std::lock_guard lock(registryMutex());
        queues = registry();
    }
    for (SerialQueue *queue : queues) {
        {
            std::lock_guard lock(registryMutex());
            if (!registry().count(queue))
                continue;
        }
        if (!queue->isCurrent())
            queue->drain();
    }
}

SerialQueue::~SerialQueue()
{
    {
        std::lock_guard lock(registryMutex());
        registry().erase(this);
    }
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

bool SerialQueue::isCurrent() const
{
    return std::this_thread::get_id() == m_thread.get_id();
}

void SerialQueue::async(std::function<void()> job)
{
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void SerialQueue::drain()
{
    sync([] {});
}

void SerialQueue::run()
{
    // Thread names are limited to 15 bytes; keep the end of the label, which says the most.
    QByteArray name = m_label.toUtf8();
    if (name.size() > 15)
        name = name.right(15);
    pthread_setname_np(pthread_self(), name.constData());
    // Utility and background work yields to the interface.
    const int nice = m_qos == QualityOfService::UserInitiated ? 0
                     : m_qos == QualityOfService::Utility     ? 5
                                                              : 10;
    if (nice != 0)
        setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), nice);

    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty())
                return; // stopping, and nothing left to run
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job();
    }
}

void runOnMainThread(std::function<void()> job)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(app, std::move(job), Qt::QueuedConnection);
}

bool isMainThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}
