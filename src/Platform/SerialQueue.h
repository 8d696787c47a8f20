#pragma once

#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <type_traits>

// A named worker thread that runs jobs one at a time, in the order they were queued: the
// stand-in for the platform's serial dispatch queues. Each owner keeps its own queue, so a
// single-threaded engine (a script context, a parser cache) can live on it.
//
// async() queues a job; sync() queues one and waits for its result, running it at once when
// called from the queue itself (so a job may call sync() on its own queue without deadlock).
// The destructor runs every job already queued, then joins the thread.
class SerialQueue final
{
public:
    enum class QualityOfService { UserInitiated, Utility, Background };

    explicit SerialQueue(QString label, QualityOfService qos = QualityOfService::Utility);
    ~SerialQueue();
    SerialQueue(const SerialQueue &) = delete;
    SerialQueue &operator=(const SerialQueue &) = delete;

    [[nodiscard]] const QString &label() const { return m_label; }
    // True on this queue's worker thread.
    [[nodiscard]] bool isCurrent() const;

    void async(std::function<void()> job);

    template<typename F>
    auto sync(F &&job) -> std::invoke_result_t<F>
    {
        using R = std::invoke_result_t<F>;
        if (isCurrent())
            return job();
        std::packaged_task<R()> task(std::forward<F>(job));
        auto future = task.get_future();
        async([&task] { task(); });
        return future.get();
    }

    // Waits until every job queued before this call has run.
    void drain();
    // Drains every queue alive now (quitting: drafts and stores queued for writing land first).
    static void drainAll();

private:
    void run();

    const QString m_label;
    const QualityOfService m_qos;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
    std::thread m_thread;
};

// Hands JOB to the main thread's event loop (the application object's thread). Safe from any
// thread; when called on the main thread the job still runs on a later turn.
void runOnMainThread(std::function<void()> job);
// True on the thread of the application object.
[[nodiscard]] bool isMainThread();
