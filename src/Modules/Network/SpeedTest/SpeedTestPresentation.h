#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <utility>

// What the speed test screen writes and where the gauge points, kept apart from drawing.
namespace SpeedTestPresentation {

// A two-letter country code as its flag: each character moved to the regional indicators.
[[nodiscard]] QString flagEmoji(const QString &country);

// A measurement tile's number: "0" when not measured, no decimals for "ms", else two.
[[nodiscard]] QString metricText(std::optional<double> value, const QString &unit);
// Whether the tile shows its number in the secondary colour (unmeasured, or exactly 0).
[[nodiscard]] bool metricIsMuted(std::optional<double> value);

// The gauge's scale: eight ticks from 0 to 1000 Mbps, spread evenly over 240 degrees.
[[nodiscard]] const QList<std::pair<double, QString>> &ticks();
inline constexpr double kStartDegrees = -210;
inline constexpr double kSweepDegrees = 240;
// The needle's angle in degrees (0 right, clockwise positive): -210 at 0 and below, linear
// between ticks, and +30 at 1000 and above (faster speeds pin to the end of the dial).
[[nodiscard]] double angleForSpeed(double speed);

} // namespace SpeedTestPresentation
