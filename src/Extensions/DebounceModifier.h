#pragma once

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

// Runs an action once a watched value has stayed unchanged for a delay, with that last value.
// Every change cancels the pending run; destroying the modifier (its view going away) cancels
// it for good. The first value set is the starting value and schedules nothing.
template<typename T> class DebounceModifier final
{
public:
    DebounceModifier(double delaySeconds, std::function<void(const T &)> action)
        : m_action(std::move(action)), m_timer(std::make_unique<QTimer>())
    {
        m_timer->setSingleShot(true);
        m_timer->setInterval(static_cast<int>(delaySeconds * 1000.0 + 0.5));
        QObject::connect(m_timer.get(), &QTimer::timeout, [this] {
            if (m_value)
                m_action(*m_value);
        });
    }
    ~DebounceModifier() { m_timer->stop(); }
    DebounceModifier(const DebounceModifier &) = delete;
    DebounceModifier &operator=(const DebounceModifier &) = delete;

    // The watched value as it is now; a value equal to the last one is no change.
    void setValue(const T &value)
    {
        if (!m_started) {
            m_started = true;
            m_value = value;
            return;
        }
        if (m_value && *m_value == value)
            return;
        m_value = value;
        m_timer->start();
    }

    void cancel() { m_timer->stop(); }
    [[nodiscard]] bool isPending() const { return m_timer->isActive(); }

private:
    std::function<void(const T &)> m_action;
    std::unique_ptr<QTimer> m_timer;
    std::optional<T> m_value;
    bool m_started = false;
};
