#pragma once

#include "Modules/Data/Cron/CronField.h"

#include <QList>
#include <QString>

class TimeContext;

// The cron inspector's model: parsing, the next runs in the user's calendar and the English
// summary. Pure functions of their inputs; the clock, zone and locale come from the context.
namespace CronInspector {

inline constexpr int maximumRuns = 10;
inline constexpr int searchDays = 1830;

// Trimmed text, or the expression an "@" shorthand stands for.
[[nodiscard]] QString normalize(const QString &text);
// The schedule or the first error's message.
[[nodiscard]] std::variant<CronSchedule, QString> parseSchedule(const QString &text);
[[nodiscard]] CronInspection inspect(const QString &text, const TimeContext &context);
// Up to ten instants (milliseconds since 1970) after the context's now, in its zone.
[[nodiscard]] QList<double> nextRuns(const CronSchedule &schedule, const TimeContext &context);

[[nodiscard]] QString summarize(const CronSchedule &schedule, const QString &localeName);
[[nodiscard]] QString fallbackSummary(const CronSchedule &schedule, const QString &localeName);
[[nodiscard]] QString minuteClause(const CronField &field);
[[nodiscard]] QString hourClause(const CronField &field);
[[nodiscard]] QString dayOfMonthClause(const CronField &field);
[[nodiscard]] QString dayOfWeekClause(const CronField &field);
[[nodiscard]] QString monthClause(const CronField &field, const QString &localeName);

[[nodiscard]] QString ordinal(qint64 number);
[[nodiscard]] QString formatTime(int hour, int minute);
// A day-of-week value as its English name; a month as the locale's month name.
[[nodiscard]] QString weekdayName(int value);
[[nodiscard]] QString monthName(int value, const QString &localeName);

} // namespace CronInspector
