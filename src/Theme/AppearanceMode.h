#pragma once

#include <QLatin1StringView>
#include <QString>

#include <array>
#include <optional>

// The application's appearance choice, stored as its raw text under "appearanceMode".
enum class AppearanceMode { system, light, dark };

namespace AppearanceModes {

inline constexpr auto kDefaultsKey = "appearanceMode";

[[nodiscard]] constexpr std::array<AppearanceMode, 3> allCases()
{
    return {AppearanceMode::system, AppearanceMode::light, AppearanceMode::dark};
}

[[nodiscard]] inline QLatin1StringView rawValue(AppearanceMode mode)
{
    switch (mode) {
    case AppearanceMode::light:
        return QLatin1StringView("light");
    case AppearanceMode::dark:
        return QLatin1StringView("dark");
    case AppearanceMode::system:
        break;
    }
    return QLatin1StringView("system");
}

// Nothing for any text but the three raw values.
[[nodiscard]] inline std::optional<AppearanceMode> fromRawValue(const QString &text)
{
    for (const AppearanceMode mode : allCases()) {
        if (text == rawValue(mode))
            return mode;
    }
    return std::nullopt;
}

} // namespace AppearanceModes
