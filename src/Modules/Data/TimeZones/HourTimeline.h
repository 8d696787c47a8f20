#pragma once

#include "Modules/Data/TimeZones/TimeFormatPreference.h"

#include <QList>
#include <QString>

// The 24 hour cells of one city row: eleven hours before the current hour in the row's zone,
// the current hour, twelve after. Pure layout and labels; the view paints them.
namespace HourTimeline {

inline constexpr int tileHeight = 40;
inline constexpr int tileWidth = 30;
inline constexpr int widenedFirstWidth = 34;
inline constexpr int dayGap = 4;
inline constexpr int currentIndex = 11;

struct Cell
{
    int hour = 0;
    qreal x = 0;
    int width = tileWidth;
    bool gapAfter = false;
    bool isCurrent = false;
    QString colorName;
    // The colours of the neighbours shown behind the current hour's pill; empty when none.
    QString previousColorName;
    QString nextColorName;
    bool roundLeading = false;
    bool roundTrailing = false;
    qreal cornerRadius = 12;
    // Top and bottom line of the label; BOTTOM is empty for one-line labels.
    QString top;
    QString bottom;
    bool isDate = false; // the midnight cell shows the month and day
};

// The hour (0 to 23) of MILLISECONDS in ZONEID (UTC when it names no zone).
[[nodiscard]] int currentHour(double milliseconds, const QString &zoneID);
// Element i is ((current + 13) mod 24 + i) mod 24.
[[nodiscard]] QList<int> hours(int current);
// "blue_200", "blue_100" or "amber_100" by the band of the day.
[[nodiscard]] QString colorName(int hour);
// The cells for the instant in the zone. Month and day labels follow LOCALENAME.
[[nodiscard]] QList<Cell> cells(double milliseconds, const QString &zoneID,
                                TimeFormatPreference format, const QString &localeName);

} // namespace HourTimeline
