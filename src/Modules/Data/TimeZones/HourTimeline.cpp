#include "Modules/Data/TimeZones/HourTimeline.h"

#include "Platform/TimeZoneRules.h"

#include <QHash>

#include <unicode/gregocal.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <memory>

namespace {

QString fromICU(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

// The month ("MMM") and day ("d") formatters, made once per locale; their zone is set at
// each use. Main thread only.
struct LabelFormatters
{
    std::unique_ptr<icu::SimpleDateFormat> month;
    std::unique_ptr<icu::SimpleDateFormat> day;
};

LabelFormatters &formatters(const QString &localeName)
{
    static QHash<QString, std::shared_ptr<LabelFormatters>> made;
    auto &slot = made[localeName];
    if (!slot) {
        slot = std::make_shared<LabelFormatters>();
        const icu::Locale locale(localeName.toUtf8().constData());
        UErrorCode status = U_ZERO_ERROR;
        slot->month = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(u"MMM"), locale, status);
        slot->day = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(u"d"), locale, status);
        if (U_FAILURE(status)) {
            slot->month.reset();
            slot->day.reset();
        }
    }
    return *slot;
}

QString formatted(icu::SimpleDateFormat *format, double milliseconds, const icu::TimeZone &zone)
{
    if (!format)
        return {};
    format->setTimeZone(zone);
    icu::UnicodeString text;
    format->format(milliseconds, text);
    return fromICU(text);
}

// The same wall-clock time one calendar day later in ZONE (23 or 25 hours across a change of
// offset).
double nextDay(double milliseconds, const icu::TimeZone &zone)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::GregorianCalendar calendar(zone, status);
    calendar.setTime(milliseconds, status);
    calendar.add(UCAL_DATE, 1, status);
    const double next = calendar.getTime(status);
    return U_SUCCESS(status) ? next : milliseconds + 86400000.0;
}

} // namespace

namespace HourTimeline {

int currentHour(double milliseconds, const QString &zoneID)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::GregorianCalendar calendar(TimeZoneRules::createOr(zoneID, QStringLiteral("UTC")).release(), status);
    calendar.setTime(milliseconds, status);
    const int hour = calendar.get(UCAL_HOUR_OF_DAY, status);
    return U_SUCCESS(status) ? hour : 0;
}

QList<int> hours(int current)
{
    QList<int> list;
    const int first = (current + 13) % 24;
    for (int i = 0; i < 24; ++i)
        list.append((first + i) % 24);
    return list;
}

QString colorName(int hour)
{
    if (hour <= 5 || hour >= 22)
        return QStringLiteral("blue_200");
    if (hour <= 7 || hour >= 18)
        return QStringLiteral("blue_100");
    return QStringLiteral("amber_100");
}

QList<Cell> cells(double milliseconds, const QString &zoneID, TimeFormatPreference format,
                  const QString &localeName)
{
    const int current = currentHour(milliseconds, zoneID);
    const QList<int> list = hours(current);
    const auto zone = TimeZoneRules::createOr(zoneID, QStringLiteral("UTC"));
    LabelFormatters &labels = formatters(localeName);
    QList<Cell> cells;
    qreal x = 0;
    for (int i = 0; i < 24; ++i) {
        Cell cell;
        cell.hour = list[i];
        cell.x = x;
        cell.width = i == 0 && cell.hour < current ? widenedFirstWidth : tileWidth;
        cell.gapAfter = cell.hour == 23;
        cell.isCurrent = i == currentIndex;
        cell.colorName = colorName(cell.hour);
        if (cell.isCurrent) {
            cell.previousColorName = colorName(list[i - 1]);
            cell.nextColorName = colorName(list[i + 1]);
        }
        cell.roundLeading = cell.hour == 0 || i == 0;
        cell.roundTrailing = cell.hour == 23 || i == 23;
        cell.cornerRadius = cell.isCurrent ? 8 : 12;
        if (cell.hour == 0) {
            // A midnight after the current hour begins the next day.
            const double day = i > currentIndex ? nextDay(milliseconds, *zone) : milliseconds;
            cell.isDate = true;
            cell.top = formatted(labels.month.get(), day, *zone);
            cell.bottom = formatted(labels.day.get(), day, *zone);
        } else if (format == TimeFormatPreference::twelveHour) {
            cell.top = QString::number(cell.hour % 12 == 0 ? 12 : cell.hour % 12);
            cell.bottom = cell.hour < 12 ? QStringLiteral("am") : QStringLiteral("pm");
        } else {
            cell.top = QString::number(cell.hour);
        }
        x += cell.width + (cell.gapAfter ? dayGap : 0);
        cells.append(cell);
    }
    return cells;
}

} // namespace HourTimeline
