#pragma once

#include "Modules/Data/TimeZones/TimeFormatPreference.h"

#include <QHash>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class DateFormat;
U_NAMESPACE_END

// Reads the time inspector's input (a Unix timestamp in seconds, or a date in one of the fixed
// patterns, the locale's styles or ISO 8601) and writes instants for a zone. Dates without a
// zone are wall time of ZONEID. The formatters are built once for the locale and zone given and
// reused for every keystroke (the parse tries up to 47 of them). Main thread.
class TimeInputParser final
{
public:
    TimeInputParser(QString localeName, QString zoneID);
    ~TimeInputParser();
    TimeInputParser(const TimeInputParser &) = delete;
    TimeInputParser &operator=(const TimeInputParser &) = delete;

    [[nodiscard]] const QString &localeName() const { return m_localeName; }
    [[nodiscard]] const QString &zoneID() const { return m_zoneID; }

    // Milliseconds since 1970 of TEXT; nothing when no pattern reads it. TEXT must not be empty.
    [[nodiscard]] std::optional<double> parse(const QString &text) const;
    // Seconds written as a number, as milliseconds; nothing for a text that is not a number,
    // and for infinities, NaN and instants beyond what the calendar can hold.
    [[nodiscard]] static std::optional<double> parseTimestamp(QStringView text, bool *isNumber = nullptr);

    // The instant in ZONEID (the parser's zone when that names no zone) laid out per PREFERENCE.
    [[nodiscard]] QString convert(double milliseconds, const QString &zoneID,
                                  TimeFormatPreference preference) const;
    // The locale's medium date and time styles in the parser's zone (what "Now" writes).
    [[nodiscard]] QString mediumDateTime(double milliseconds) const;
    // twelveHour when the locale's preferred hour ("j") has a day period, else twentyFourHour.
    [[nodiscard]] static TimeFormatPreference preferredClock(const QString &localeName);

    static const QStringList &fixedPatterns();

private:
    const QString m_localeName;
    const QString m_zoneID;
    // The fixed patterns, then the nine locale date-and-time styles, the three locale dates and
    // ISO 8601, in the order they are tried.
    std::vector<std::unique_ptr<icu::DateFormat>> m_readers;
    mutable QHash<QString, std::shared_ptr<icu::DateFormat>> m_writers;
    std::unique_ptr<icu::DateFormat> m_medium;
};
