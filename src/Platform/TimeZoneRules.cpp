#include "Platform/TimeZoneRules.h"

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QTimeZone>

#include <unicode/rbtz.h>
#include <unicode/simpletz.h>
#include <unicode/tzrule.h>

#include <limits>
#include <map>
#include <utility>
#include <vector>

namespace {

icu::UnicodeString toICU(const QString &text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

// Raw (standard) offset and daylight saving in milliseconds. ICU wants a non-negative saving,
// so a zone with "negative summer time" (Europe/Dublin) is given its total offset as raw.
std::pair<int32_t, int32_t> split(const QTimeZone::OffsetData &data)
{
    const int total = data.offsetFromUtc;
    // Data for a time the zone has no entry for carries no offset at all.
    if (total == std::numeric_limits<int>::min())
        return {0, 0};
    int standard = data.standardTimeOffset;
    if (standard == std::numeric_limits<int>::min() || standard > total)
        standard = total;
    return {int32_t(standard) * 1000, int32_t(total - standard) * 1000};
}

// A zone over rules built once and shared by every copy. ICU copies a calendar's zone for
// every parse, and a rule-based zone copies (and re-sorts) all its transitions, which made a
// failed 47-pattern parse cost milliseconds. Being a RuleBasedTimeZone keeps the calendar's
// wall-time options (skipped and repeated times) in force.
class SharedRulesZone final : public icu::RuleBasedTimeZone
{
public:
    SharedRulesZone(const icu::UnicodeString &id, std::shared_ptr<const icu::RuleBasedTimeZone> rules)
        : RuleBasedTimeZone(id, new icu::InitialTimeZoneRule(u"shared", rules->getRawOffset(), 0)),
          m_rules(std::move(rules))
    {
        UErrorCode status = U_ZERO_ERROR;
        complete(status);
    }
    SharedRulesZone(const SharedRulesZone &other) = default;

    SharedRulesZone *clone() const override { return new SharedRulesZone(*this); }
    bool operator==(const icu::TimeZone &that) const override
    {
        const auto *other = dynamic_cast<const SharedRulesZone *>(&that);
        return other && other->m_rules == m_rules;
    }
    int32_t getOffset(uint8_t era, int32_t year, int32_t month, int32_t day, uint8_t dayOfWeek,
                      int32_t millis, UErrorCode &status) const override
    {
        return m_rules->getOffset(era, year, month, day, dayOfWeek, millis, status);
    }
    int32_t getOffset(uint8_t era, int32_t year, int32_t month, int32_t day, uint8_t dayOfWeek,
                      int32_t millis, int32_t monthLength, UErrorCode &status) const override
    {
        return m_rules->getOffset(era, year, month, day, dayOfWeek, millis, monthLength, status);
    }
    void getOffset(UDate date, UBool local, int32_t &raw, int32_t &dst, UErrorCode &status) const override
    {
        m_rules->getOffset(date, local, raw, dst, status);
    }
    void setRawOffset(int32_t) override {}
    int32_t getRawOffset() const override { return m_rules->getRawOffset(); }
    int32_t getDSTSavings() const override { return m_rules->getDSTSavings(); }
    UBool useDaylightTime() const override { return m_rules->useDaylightTime(); }
    UBool inDaylightTime(UDate date, UErrorCode &status) const override
    {
        return m_rules->inDaylightTime(date, status);
    }
    UBool hasSameRules(const icu::TimeZone &other) const override
    {
        const auto *shared = dynamic_cast<const SharedRulesZone *>(&other);
        return m_rules->hasSameRules(shared ? *shared->m_rules : other);
    }
    UBool getNextTransition(UDate base, UBool inclusive, icu::TimeZoneTransition &result) const override
    {
        return m_rules->getNextTransition(base, inclusive, result);
    }
    UBool getPreviousTransition(UDate base, UBool inclusive, icu::TimeZoneTransition &result) const override
    {
        return m_rules->getPreviousTransition(base, inclusive, result);
    }
    int32_t countTransitionRules(UErrorCode &status) const override
    {
        return m_rules->countTransitionRules(status);
    }
    void getTimeZoneRules(const icu::InitialTimeZoneRule *&initial, const icu::TimeZoneRule *rules[],
                          int32_t &count, UErrorCode &status) const override
    {
        m_rules->getTimeZoneRules(initial, rules, count, status);
    }
    void getOffsetFromLocal(UDate date, UTimeZoneLocalOption nonExisting, UTimeZoneLocalOption duplicated,
                            int32_t &raw, int32_t &dst, UErrorCode &status) const override
    {
        m_rules->getOffsetFromLocal(date, nonExisting, duplicated, raw, dst, status);
    }

private:
    std::shared_ptr<const icu::RuleBasedTimeZone> m_rules;
};

std::unique_ptr<icu::TimeZone> build(const QString &id)
{
    const QByteArray name = id.toUtf8();
    if (name.isEmpty() || !QTimeZone::isTimeZoneIdAvailable(name))
        return nullptr;
    const QTimeZone zone(name);
    if (!zone.isValid())
        return nullptr;
    // The table covers 1800 to 2200; later instants keep the last rule's offset.
    const QDateTime from(QDate(1800, 1, 1), QTime(0, 0), QTimeZone::utc());
    const QDateTime to(QDate(2200, 1, 1), QTime(0, 0), QTimeZone::utc());
    const auto initial = split(zone.offsetData(from));
    auto *rules = new icu::RuleBasedTimeZone(
        toICU(id), new icu::InitialTimeZoneRule(u"initial", initial.first, initial.second));
    std::map<std::pair<int32_t, int32_t>, std::vector<UDate>> starts;
    auto previous = initial;
    for (const QTimeZone::OffsetData &transition : zone.transitions(from, to)) {
        const auto offsets = split(transition);
        if (offsets == previous)
            continue;
        previous = offsets;
        starts[offsets].push_back(UDate(transition.atUtc.toMSecsSinceEpoch()));
    }
    UErrorCode status = U_ZERO_ERROR;
    int index = 0;
    for (const auto &[offsets, times] : starts) {
        const icu::UnicodeString ruleName = icu::UnicodeString(u"r") + icu::UnicodeString(char16_t(u'a' + index++ % 26));
        rules->addTransitionRule(new icu::TimeArrayTimeZoneRule(
                                     ruleName, offsets.first, offsets.second, times.data(),
                                     int32_t(times.size()), icu::DateTimeRule::UTC_TIME),
                                 status);
    }
    rules->complete(status);
    if (U_FAILURE(status)) {
        // A zone whose transitions ICU refuses keeps a fixed offset rather than failing.
        delete rules;
        const auto now = split(zone.offsetData(QDateTime::currentDateTimeUtc()));
        return std::make_unique<icu::SimpleTimeZone>(now.first + now.second, toICU(id));
    }
    return std::unique_ptr<icu::TimeZone>(rules);
}

struct ZoneCache
{
    QMutex mutex;
    // Built once per identifier; nullptr records an unknown one.
    QHash<QString, std::shared_ptr<const icu::TimeZone>> zones;
};

ZoneCache &cache()
{
    static ZoneCache instance;
    return instance;
}

std::shared_ptr<const icu::TimeZone> cached(const QString &id)
{
    ZoneCache &zones = cache();
    QMutexLocker lock(&zones.mutex);
    const auto found = zones.zones.constFind(id);
    if (found != zones.zones.cend())
        return *found;
    std::shared_ptr<const icu::TimeZone> zone(build(id).release());
    zones.zones.insert(id, zone);
    return zone;
}

} // namespace

namespace TimeZoneRules {

bool isKnown(const QString &id)
{
    return cached(id) != nullptr;
}

std::unique_ptr<icu::TimeZone> create(const QString &id)
{
    const auto zone = cached(id);
    if (!zone)
        return nullptr;
    if (auto rules = std::dynamic_pointer_cast<const icu::RuleBasedTimeZone>(zone))
        return std::make_unique<SharedRulesZone>(toICU(id), std::move(rules));
    return std::unique_ptr<icu::TimeZone>(zone->clone());
}

std::unique_ptr<icu::TimeZone> createOr(const QString &id, const QString &fallbackID)
{
    if (auto zone = create(id))
        return zone;
    if (auto zone = create(fallbackID))
        return zone;
    return std::unique_ptr<icu::TimeZone>(icu::TimeZone::getGMT()->clone());
}

QString systemZoneID()
{
    const QByteArray id = QTimeZone::systemTimeZoneId();
    return id.isEmpty() ? QStringLiteral("UTC") : QString::fromUtf8(id);
}

QString abbreviation(const QString &id, double milliseconds)
{
    const QTimeZone zone(id.toUtf8());
    if (!zone.isValid())
        return {};
    return zone.abbreviation(QDateTime::fromMSecsSinceEpoch(qint64(milliseconds), QTimeZone::utc()));
}

} // namespace TimeZoneRules
