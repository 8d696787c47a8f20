#pragma once

#include <QString>

#include <functional>

// What the time tools read of the machine: the clock, its zone and the user's locale. The tools
// take it as a host so tests pin all three; the system context reads the real ones.
class TimeContext
{
public:
    virtual ~TimeContext() = default;
    // Milliseconds since 1970-01-01 00:00:00 UTC.
    [[nodiscard]] virtual double now() const = 0;
    // The machine's IANA zone identifier.
    [[nodiscard]] virtual QString zoneID() const = 0;
    // An ICU locale identifier such as "en_US".
    [[nodiscard]] virtual QString localeName() const = 0;

    // The context the application runs with; a test may swap it with setShared().
    [[nodiscard]] static const TimeContext &shared();
    static void setShared(const TimeContext *context);
};

// The real clock, the machine's zone and the application's locale (QLocale's default).
class SystemTimeContext final : public TimeContext
{
public:
    [[nodiscard]] double now() const override;
    [[nodiscard]] QString zoneID() const override;
    [[nodiscard]] QString localeName() const override;
};

// A clock, zone and locale fixed by the caller.
class FixedTimeContext final : public TimeContext
{
public:
    FixedTimeContext(double now, QString zoneID, QString localeName)
        : m_now(now), m_zoneID(std::move(zoneID)), m_localeName(std::move(localeName))
    {
    }
    [[nodiscard]] double now() const override { return m_now; }
    [[nodiscard]] QString zoneID() const override { return m_zoneID; }
    [[nodiscard]] QString localeName() const override { return m_localeName; }
    void setNow(double now) { m_now = now; }
    void setZoneID(QString id) { m_zoneID = std::move(id); }
    void setLocaleName(QString name) { m_localeName = std::move(name); }

private:
    double m_now;
    QString m_zoneID;
    QString m_localeName;
};
