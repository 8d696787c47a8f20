#include "Modules/Data/Cron/CronField.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace {

using Kind = CronParseError::Kind;

CronParseError failure(Kind kind, const QString &text)
{
    return CronParseError{kind, text};
}

// ASCII digits with an optional leading sign; nothing for anything else or beyond 64 bits.
std::optional<qint64> decimalInteger(QStringView text)
{
    qsizetype index = 0;
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        index = 1;
    }
    if (index == text.size())
        return std::nullopt;
    // Accumulated as a negative number so that the 64-bit minimum fits too.
    qint64 value = 0;
    constexpr qint64 minimum = std::numeric_limits<qint64>::min();
    for (; index < text.size(); ++index) {
        const char16_t c = text[index].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c - u'0';
        if (value < minimum / 10 || value * 10 < minimum + digit)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        if (value == minimum)
            return std::nullopt;
        value = -value;
    }
    return value;
}

// Splits at the first SEPARATOR only and drops the empty pieces.
QStringList splitOnce(const QString &text, QChar separator)
{
    QStringList pieces;
    const qsizetype at = text.indexOf(separator);
    if (at < 0) {
        if (!text.isEmpty())
            pieces.append(text);
        return pieces;
    }
    const QString first = text.left(at);
    const QString second = text.mid(at + 1);
    if (!first.isEmpty())
        pieces.append(first);
    if (!second.isEmpty())
        pieces.append(second);
    return pieces;
}

std::uint64_t domainBits(CronRange range, bool normalizeSunday)
{
    std::uint64_t bits = 0;
    const int high = normalizeSunday ? std::min(range.high, 6) : range.high;
    for (int value = range.low; value <= high; ++value)
        bits |= std::uint64_t(1) << value;
    return bits;
}

} // namespace

QString CronParseError::message() const
{
    switch (kind) {
    case Kind::invalidToken:
        return QStringLiteral("Invalid cron token: ") + text + QLatin1Char('.');
    case Kind::invalidRange:
        return QStringLiteral("Invalid cron range: ") + text + QLatin1Char('.');
    case Kind::invalidStep:
        return QStringLiteral("Invalid cron step: ") + text + QLatin1Char('.');
    case Kind::valueOutOfRange:
        return QStringLiteral("Cron value is out of range: ") + text + QLatin1Char('.');
    case Kind::emptyField:
        break;
    }
    return QStringLiteral("One of the cron fields is empty.");
}

QList<int> CronField::values() const
{
    QList<int> list;
    for (int value = 0; value < 64; ++value) {
        if (matches(value))
            list.append(value);
    }
    return list;
}

std::optional<int> CronField::singleValue() const
{
    if (valueBits == 0 || (valueBits & (valueBits - 1)) != 0)
        return std::nullopt;
    return std::countr_zero(valueBits);
}

const CronField::Names &CronField::monthNames()
{
    static const Names names{{QStringLiteral("JAN"), 1}, {QStringLiteral("FEB"), 2},
                             {QStringLiteral("MAR"), 3}, {QStringLiteral("APR"), 4},
                             {QStringLiteral("MAY"), 5}, {QStringLiteral("JUN"), 6},
                             {QStringLiteral("JUL"), 7}, {QStringLiteral("AUG"), 8},
                             {QStringLiteral("SEP"), 9}, {QStringLiteral("OCT"), 10},
                             {QStringLiteral("NOV"), 11}, {QStringLiteral("DEC"), 12}};
    return names;
}

const CronField::Names &CronField::weekdayNames()
{
    static const Names names{{QStringLiteral("SUN"), 0}, {QStringLiteral("MON"), 1},
                             {QStringLiteral("TUE"), 2}, {QStringLiteral("WED"), 3},
                             {QStringLiteral("THU"), 4}, {QStringLiteral("FRI"), 5},
                             {QStringLiteral("SAT"), 6}};
    return names;
}

std::variant<int, CronParseError> CronField::parseValue(const QString &text, CronRange range,
                                                        const Names &names)
{
    if (!names.isEmpty()) {
        const auto named = names.constFind(text.toUpper());
        if (named != names.cend())
            return *named;
    }
    const auto number = decimalInteger(text);
    if (!number || *number < range.low || *number > range.high)
        return failure(Kind::valueOutOfRange, text);
    return int(*number);
}

std::variant<qint64, CronParseError> CronField::parseStep(const QString &text)
{
    const auto number = decimalInteger(text);
    if (!number || *number < 1)
        return failure(Kind::invalidStep, text);
    return *number;
}

CronField::Result CronField::parseToken(const QString &text, CronRange range, const Names &names,
                                        bool normalizeSunday)
{
    const QStringList pieces = splitOnce(text, u'/');
    if (pieces.isEmpty())
        return failure(Kind::invalidToken, text);
    CronField field;
    field.raw = text;
    QString base = text;
    if (text.contains(u'/')) {
        if (pieces.size() != 2)
            return failure(Kind::invalidToken, text);
        auto step = parseStep(pieces[1]);
        if (auto *error = std::get_if<CronParseError>(&step))
            return *error;
        field.step = std::get<qint64>(step);
        base = pieces[0];
    }
    int low = 0;
    int high = 0;
    if (base == QLatin1String("*")) {
        low = range.low;
        high = range.high;
        field.baseIsWildcard = true;
    } else if (!base.contains(u'-')) {
        auto value = parseValue(base, range, names);
        if (auto *error = std::get_if<CronParseError>(&value))
            return *error;
        low = std::get<int>(value);
        high = field.step ? range.high : low;
    } else {
        const QStringList bounds = splitOnce(base, u'-');
        if (bounds.size() != 2)
            return failure(Kind::invalidToken, text);
        auto first = parseValue(bounds[0], range, names);
        if (auto *error = std::get_if<CronParseError>(&first))
            return *error;
        auto second = parseValue(bounds[1], range, names);
        if (auto *error = std::get_if<CronParseError>(&second))
            return *error;
        low = std::get<int>(first);
        high = std::get<int>(second);
        if (high < low)
            return failure(Kind::invalidRange, text);
    }
    // A step beyond the span leaves only the first value; compared, never added past HIGH.
    const qint64 step = field.step.value_or(1);
    for (qint64 value = low;; value += step) {
        const int admitted = normalizeSunday && value == 7 ? 0 : int(value);
        field.valueBits |= std::uint64_t(1) << admitted;
        if (high - value < step)
            break;
    }
    if (low != high)
        field.rawRange = CronRange{low, high};
    field.isEvery = field.valueBits == domainBits(range, normalizeSunday);
    return field;
}

CronField::Result CronField::parse(const QString &text, CronRange range, const Names &names,
                                   bool normalizeSunday)
{
    if (text.isEmpty())
        return failure(Kind::emptyField, QString());
    const QStringList items = text.split(u',');
    for (const QString &item : items) {
        if (item.isEmpty())
            return failure(Kind::invalidToken, text);
    }
    CronField field;
    field.raw = text;
    for (const QString &item : items) {
        Result parsed = parseToken(item, range, names, normalizeSunday);
        if (auto *error = std::get_if<CronParseError>(&parsed))
            return *error;
        const CronField &token = std::get<CronField>(parsed);
        field.valueBits |= token.valueBits;
        if (token.step)
            field.step = token.step;
        field.baseIsWildcard = field.baseIsWildcard || token.baseIsWildcard;
        if (token.rawRange)
            field.rawRange = token.rawRange;
    }
    field.isEvery = field.valueBits == domainBits(range, normalizeSunday);
    return field;
}

bool CronSchedule::matchesDay(int monthValue, int day, int weekday) const
{
    const bool dayOfMonthMatches = dayOfMonth.matches(day);
    const bool dayOfWeekMatches = dayOfWeek.matches(weekday);
    const bool dayMatches = dayOfMonth.isEvery || dayOfWeek.isEvery
                                ? dayOfMonthMatches && dayOfWeekMatches
                                : dayOfMonthMatches || dayOfWeekMatches;
    return dayMatches && month.matches(monthValue);
}

const CronFieldSpec &cronFieldSpec(int index)
{
    static const CronField::Names none;
    static const CronFieldSpec specs[5] = {
        {{0, 59}, &none, false},
        {{0, 23}, &none, false},
        {{1, 31}, &none, false},
        {{1, 12}, &CronField::monthNames(), false},
        {{0, 7}, &CronField::weekdayNames(), true},
    };
    return specs[std::clamp(index, 0, 4)];
}

namespace CronPresets {

QString id(CronPreset preset)
{
    switch (preset) {
    case CronPreset::everyMinute: return QStringLiteral("everyMinute");
    case CronPreset::hourly: return QStringLiteral("hourly");
    case CronPreset::daily: return QStringLiteral("daily");
    case CronPreset::weekdays: return QStringLiteral("weekdays");
    case CronPreset::weekly: return QStringLiteral("weekly");
    case CronPreset::monthly: return QStringLiteral("monthly");
    }
    return {};
}

QString title(CronPreset preset)
{
    switch (preset) {
    case CronPreset::everyMinute: return QStringLiteral("Every Minute");
    case CronPreset::hourly: return QStringLiteral("Hourly");
    case CronPreset::daily: return QStringLiteral("Daily");
    case CronPreset::weekdays: return QStringLiteral("Weekdays");
    case CronPreset::weekly: return QStringLiteral("Weekly");
    case CronPreset::monthly: return QStringLiteral("Monthly");
    }
    return {};
}

QString expression(CronPreset preset)
{
    switch (preset) {
    case CronPreset::everyMinute: return QStringLiteral("* * * * *");
    case CronPreset::hourly: return QStringLiteral("0 * * * *");
    case CronPreset::daily: return QStringLiteral("0 9 * * *");
    case CronPreset::weekdays: return QStringLiteral("0 9 * * 1-5");
    case CronPreset::weekly: return QStringLiteral("0 9 * * 1");
    case CronPreset::monthly: return QStringLiteral("0 9 1 * *");
    }
    return {};
}

} // namespace CronPresets
