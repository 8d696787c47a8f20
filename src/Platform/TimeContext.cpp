#include "Platform/TimeContext.h"

#include "Platform/TimeZoneRules.h"

#include <QDateTime>
#include <QLocale>

#include <atomic>

namespace {
std::atomic<const TimeContext *> sharedOverride{nullptr};
}

const TimeContext &TimeContext::shared()
{
    static const SystemTimeContext system;
    const TimeContext *context = sharedOverride.load();
    return context ? *context : system;
}

void TimeContext::setShared(const TimeContext *context)
{
    sharedOverride.store(context);
}

double SystemTimeContext::now() const
{
    return double(QDateTime::currentMSecsSinceEpoch());
}

QString SystemTimeContext::zoneID() const
{
    return TimeZoneRules::systemZoneID();
}

QString SystemTimeContext::localeName() const
{
    const QString name = QLocale().name();
    return name == QLatin1String("C") ? QStringLiteral("en_US_POSIX") : name;
}
