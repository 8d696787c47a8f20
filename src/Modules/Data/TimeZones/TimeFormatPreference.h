#pragma once

#include <QString>

#include <optional>

// How the time inspector writes a row's time: the locale's medium styles, 12-hour or 24-hour.
enum class TimeFormatPreference { system, twelveHour, twentyFourHour };

namespace TimeFormatPreferences {
inline constexpr TimeFormatPreference allCases[] = {TimeFormatPreference::system,
                                                    TimeFormatPreference::twelveHour,
                                                    TimeFormatPreference::twentyFourHour};
[[nodiscard]] inline QString rawValue(TimeFormatPreference preference)
{
    switch (preference) {
    case TimeFormatPreference::twelveHour: return QStringLiteral("twelveHour");
    case TimeFormatPreference::twentyFourHour: return QStringLiteral("twentyFourHour");
    case TimeFormatPreference::system: break;
    }
    return QStringLiteral("system");
}
// Nothing for a text that is none of the three raw values.
[[nodiscard]] inline std::optional<TimeFormatPreference> fromRawValue(const QString &text)
{
    for (TimeFormatPreference preference : allCases) {
        if (rawValue(preference) == text)
            return preference;
    }
    return std::nullopt;
}
} // namespace TimeFormatPreferences
