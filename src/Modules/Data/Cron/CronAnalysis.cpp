#include "Modules/Data/Cron/CronAnalysis.h"

#include "Platform/TimeContext.h"
#include "Platform/TimeZoneRules.h"

#include <QHash>
#include <QMutex>

#include <unicode/dtfmtsym.h>
#include <unicode/gregocal.h>
#include <unicode/timezone.h>

#include <array>

namespace {

const QString fieldCountError
    = QStringLiteral("Expected 5 fields: minute hour day-of-month month day-of-week.");

QString number(qint64 value)
{
    return QString::number(value);
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back (Howard Hinnant's algorithms).
qint64 daysFromCivil(qint64 year, int month, int day)
{
    year -= month <= 2;
    const qint64 era = (year >= 0 ? year : year - 399) / 400;
    const qint64 yearOfEra = year - era * 400;
    const qint64 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

struct CivilDate
{
    qint64 year;
    int month;
    int day;
};

CivilDate civilFromDays(qint64 days)
{
    days += 719468;
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const qint64 dayOfEra = days - era * 146097;
    const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 monthIndex = (5 * dayOfYear + 2) / 153;
    const int day = int(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    const int month = int(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    return {yearOfEra + era * 400 + (month <= 2), month, day};
}

QString joinedValues(const CronField &field, QString (*show)(int))
{
    QStringList parts;
    for (int value : field.values())
        parts.append(show(value));
    return parts.join(QStringLiteral(", "));
}

QString plainNumber(int value)
{
    return QString::number(value);
}

QString ordinalNumber(int value)
{
    return CronInspector::ordinal(value);
}

bool othersEvery(const CronSchedule &s)
{
    return s.hour.isEvery && s.dayOfMonth.isEvery && s.month.isEvery && s.dayOfWeek.isEvery;
}

} // namespace

namespace CronInspector {

QString normalize(const QString &text)
{
    const QString trimmed = text.trimmed();
    const QString lower = trimmed.toLower();
    if (lower == QLatin1String("@yearly") || lower == QLatin1String("@annually"))
        return QStringLiteral("0 0 1 1 *");
    if (lower == QLatin1String("@monthly"))
        return QStringLiteral("0 0 1 * *");
    if (lower == QLatin1String("@weekly"))
        return QStringLiteral("0 0 * * 0");
    if (lower == QLatin1String("@daily") || lower == QLatin1String("@midnight"))
        return QStringLiteral("0 0 * * *");
    if (lower == QLatin1String("@hourly"))
        return QStringLiteral("0 * * * *");
    return trimmed;
}

std::variant<CronSchedule, QString> parseSchedule(const QString &text)
{
    const QStringList pieces = normalize(text).split(u' ', Qt::SkipEmptyParts);
    if (pieces.size() != 5)
        return fieldCountError;
    std::array<CronField, 5> fields;
    for (int index = 0; index < 5; ++index) {
        const CronFieldSpec &spec = cronFieldSpec(index);
        CronField::Result parsed
            = CronField::parse(pieces[index], spec.range, *spec.names, spec.normalizeSunday);
        if (const auto *error = std::get_if<CronParseError>(&parsed))
            return error->message();
        fields[std::size_t(index)] = std::get<CronField>(std::move(parsed));
    }
    return CronSchedule{fields[0], fields[1], fields[2], fields[3], fields[4]};
}

CronInspection inspect(const QString &text, const TimeContext &context)
{
    auto parsed = parseSchedule(text);
    if (auto *error = std::get_if<QString>(&parsed))
        return CronInspection{QString(), {}, *error};
    const CronSchedule &schedule = std::get<CronSchedule>(parsed);
    return CronInspection{summarize(schedule, context.localeName()), nextRuns(schedule, context),
                          std::nullopt};
}

QList<double> nextRuns(const CronSchedule &schedule, const TimeContext &context)
{
    QList<double> runs;
    UErrorCode status = U_ZERO_ERROR;
    icu::GregorianCalendar calendar(
        TimeZoneRules::createOr(context.zoneID(), QStringLiteral("UTC")).release(),
        icu::Locale(context.localeName().toUtf8().constData()), status);
    if (U_FAILURE(status))
        return runs;
    // Clocks jumping forward give the next existing time, falling back the first occurrence.
    calendar.setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
    calendar.setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
    const double now = context.now();
    calendar.setTime(now, status);
    const qint64 today = daysFromCivil(calendar.get(UCAL_EXTENDED_YEAR, status),
                                       calendar.get(UCAL_MONTH, status) + 1,
                                       calendar.get(UCAL_DATE, status));
    if (U_FAILURE(status))
        return runs;
    const QList<int> hours = schedule.hour.values();
    const QList<int> minutes = schedule.minute.values();
    for (qint64 day = today; day < today + searchDays; ++day) {
        // 1970-01-01 was a Thursday.
        const int weekday = int(((day % 7) + 11) % 7);
        const CivilDate date = civilFromDays(day);
        if (!schedule.matchesDay(date.month, date.day, weekday))
            continue;
        for (int hour : hours) {
            for (int minute : minutes) {
                calendar.clear();
                calendar.set(UCAL_EXTENDED_YEAR, int32_t(date.year));
                calendar.set(UCAL_MONTH, date.month - 1);
                calendar.set(UCAL_DATE, date.day);
                calendar.set(UCAL_HOUR_OF_DAY, hour);
                calendar.set(UCAL_MINUTE, minute);
                status = U_ZERO_ERROR;
                const UDate instant = calendar.getTime(status);
                if (U_FAILURE(status))
                    continue;
                // Two wall times in one gap give one instant: it is listed once.
                if (instant > now && (runs.isEmpty() || instant > runs.last())) {
                    runs.append(instant);
                    if (runs.size() == maximumRuns)
                        return runs;
                }
            }
        }
    }
    return runs;
}

QString ordinal(qint64 value)
{
    const qint64 magnitude = value < 0 ? -(value % 100) : value % 100;
    QString suffix = QStringLiteral("th");
    if (magnitude < 11 || magnitude > 13) {
        switch (magnitude % 10) {
        case 1: suffix = QStringLiteral("st"); break;
        case 2: suffix = QStringLiteral("nd"); break;
        case 3: suffix = QStringLiteral("rd"); break;
        default: break;
        }
    }
    return number(value) + suffix;
}

QString formatTime(int hour, int minute)
{
    return QStringLiteral("%1:%2").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
}

QString weekdayName(int value)
{
    static const char *const names[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                        "Thursday", "Friday", "Saturday"};
    return QString::fromLatin1(names[((value % 7) + 7) % 7]);
}

QString monthName(int value, const QString &localeName)
{
    // The month names of one locale, kept for the next summary.
    static QMutex mutex;
    static QHash<QString, QStringList> cache;
    QMutexLocker lock(&mutex);
    auto found = cache.find(localeName);
    if (found == cache.end()) {
        QStringList names;
        UErrorCode status = U_ZERO_ERROR;
        const icu::DateFormatSymbols symbols(icu::Locale(localeName.toUtf8().constData()), status);
        int32_t count = 0;
        const icu::UnicodeString *months
            = symbols.getMonths(count, icu::DateFormatSymbols::FORMAT, icu::DateFormatSymbols::WIDE);
        for (int32_t index = 0; U_SUCCESS(status) && index < count; ++index)
            names.append(QString(reinterpret_cast<const QChar *>(months[index].getBuffer()),
                                 months[index].length()));
        found = cache.insert(localeName, names);
    }
    if (value >= 1 && value <= found->size())
        return found->at(value - 1);
    return QString::number(value);
}

QString minuteClause(const CronField &field)
{
    if (field.isEvery)
        return QStringLiteral("Every minute");
    if (const auto value = field.singleValue())
        return QStringLiteral("At minute ") + number(*value);
    if (field.step && field.baseIsWildcard)
        return QStringLiteral("Every ") + number(*field.step) + QStringLiteral(" minutes");
    if (field.step && field.rawRange)
        return QStringLiteral("Every ") + ordinal(*field.step) + QStringLiteral(" minute from ")
               + number(field.rawRange->low) + QStringLiteral(" through ")
               + number(field.rawRange->high);
    if (!field.step && field.rawRange)
        return QStringLiteral("Minutes ") + number(field.rawRange->low) + QStringLiteral(" through ")
               + number(field.rawRange->high) + QStringLiteral(" past the hour");
    return QStringLiteral("At minutes ") + joinedValues(field, plainNumber);
}

QString hourClause(const CronField &field)
{
    if (const auto value = field.singleValue())
        return QStringLiteral("hour ") + number(*value);
    if (field.step && field.baseIsWildcard)
        return QStringLiteral("every ") + number(*field.step) + QStringLiteral(" hours");
    if (field.step && field.rawRange)
        return QStringLiteral("every ") + ordinal(*field.step) + QStringLiteral(" hour from ")
               + number(field.rawRange->low) + QStringLiteral(" through ")
               + number(field.rawRange->high);
    if (!field.step && field.rawRange)
        return QStringLiteral("hours ") + number(field.rawRange->low) + QStringLiteral(" through ")
               + number(field.rawRange->high);
    return QStringLiteral("hours ") + joinedValues(field, plainNumber);
}

QString dayOfMonthClause(const CronField &field)
{
    if (const auto value = field.singleValue())
        return QStringLiteral("the ") + ordinal(*value) + QStringLiteral(" day of the month");
    if (field.step && field.baseIsWildcard)
        return QStringLiteral("every ") + ordinal(*field.step) + QStringLiteral(" day of the month");
    if (field.step && field.rawRange)
        return QStringLiteral("every ") + ordinal(*field.step)
               + QStringLiteral(" day of the month from ") + number(field.rawRange->low)
               + QStringLiteral(" through ") + number(field.rawRange->high);
    if (!field.step && field.rawRange)
        return QStringLiteral("days ") + number(field.rawRange->low) + QStringLiteral(" through ")
               + number(field.rawRange->high) + QStringLiteral(" of the month");
    return QStringLiteral("days ") + joinedValues(field, ordinalNumber)
           + QStringLiteral(" of the month");
}

QString dayOfWeekClause(const CronField &field)
{
    if (const auto value = field.singleValue())
        return weekdayName(*value);
    if (field.step && field.baseIsWildcard)
        return QStringLiteral("every ") + ordinal(*field.step) + QStringLiteral(" day-of-week");
    if (field.step && field.rawRange)
        return QStringLiteral("every ") + ordinal(*field.step) + QStringLiteral(" day-of-week from ")
               + weekdayName(field.rawRange->low) + QStringLiteral(" through ")
               + weekdayName(field.rawRange->high);
    if (!field.step && field.rawRange)
        return weekdayName(field.rawRange->low) + QStringLiteral(" through ")
               + weekdayName(field.rawRange->high);
    return joinedValues(field, weekdayName);
}

QString monthClause(const CronField &field, const QString &localeName)
{
    const auto month = [&localeName](int value) { return monthName(value, localeName); };
    const auto list = [&] {
        QStringList parts;
        for (int value : field.values())
            parts.append(month(value));
        return parts.join(QStringLiteral(", "));
    };
    if (const auto value = field.singleValue())
        return month(*value);
    if (field.step && field.baseIsWildcard)
        return QStringLiteral("every ") + ordinal(*field.step) + QStringLiteral(" month");
    if (field.step && field.rawRange)
        return QStringLiteral("every ") + ordinal(*field.step) + QStringLiteral(" month from ")
               + month(field.rawRange->low) + QStringLiteral(" through ")
               + month(field.rawRange->high);
    if (!field.step && field.rawRange)
        return month(field.rawRange->low) + QStringLiteral(" through ")
               + month(field.rawRange->high);
    return list();
}

QString fallbackSummary(const CronSchedule &schedule, const QString &localeName)
{
    QStringList clauses{minuteClause(schedule.minute)};
    if (!schedule.hour.isEvery)
        clauses.append(hourClause(schedule.hour));
    if (!schedule.dayOfMonth.isEvery)
        clauses.append(dayOfMonthClause(schedule.dayOfMonth));
    if (!schedule.dayOfWeek.isEvery)
        clauses.append(dayOfWeekClause(schedule.dayOfWeek));
    if (!schedule.month.isEvery)
        clauses.append(monthClause(schedule.month, localeName));
    return clauses.join(QStringLiteral(", ")) + QLatin1Char('.');
}

QString summarize(const CronSchedule &s, const QString &localeName)
{
    const CronField &m = s.minute;
    const CronField &h = s.hour;
    if (m.isEvery && othersEvery(s))
        return QStringLiteral("Every minute.");
    if (m.step && m.baseIsWildcard && othersEvery(s))
        return QStringLiteral("Every ") + number(*m.step) + QStringLiteral(" minutes.");
    const auto minute = m.singleValue();
    if (minute == 0 && othersEvery(s))
        return QStringLiteral("At minute 0.");
    const bool daysEvery = s.dayOfMonth.isEvery && s.month.isEvery && s.dayOfWeek.isEvery;
    if (minute && h.step && h.baseIsWildcard && daysEvery)
        return QStringLiteral("At minute ") + number(*minute) + QStringLiteral(" past every ")
               + ordinal(*h.step) + QStringLiteral(" hour.");
    if (!minute)
        return fallbackSummary(s, localeName);
    const auto hour = h.singleValue();
    if (hour && daysEvery)
        return QStringLiteral("At ") + formatTime(*hour, *minute) + QLatin1Char('.');
    constexpr std::uint64_t mondayToFriday = 0b111110;
    if (hour && s.dayOfMonth.isEvery && s.month.isEvery && s.dayOfWeek.valueBits == mondayToFriday)
        return QStringLiteral("At ") + formatTime(*hour, *minute)
               + QStringLiteral(", Monday through Friday.");
    return fallbackSummary(s, localeName);
}

} // namespace CronInspector
