#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <variant>

// One failed cron field. message() is the text the user sees.
struct CronParseError
{
    enum class Kind { invalidToken, invalidRange, invalidStep, valueOutOfRange, emptyField };
    Kind kind = Kind::emptyField;
    QString text; // the text that failed; empty for emptyField

    [[nodiscard]] QString message() const;
    friend bool operator==(const CronParseError &, const CronParseError &) = default;
};

// A closed range of field values, low through high.
struct CronRange
{
    int low = 0;
    int high = 0;
    friend bool operator==(const CronRange &, const CronRange &) = default;
};

// One parsed field of a five-field cron expression. The domains are at most 0..59, so the
// admitted values are one bit each.
struct CronField
{
    QString raw;
    std::uint64_t valueBits = 0;
    bool isEvery = false;
    std::optional<qint64> step;
    bool baseIsWildcard = false;
    std::optional<CronRange> rawRange;

    // The admitted values, ascending.
    [[nodiscard]] QList<int> values() const;
    [[nodiscard]] bool matches(int value) const
    {
        return value >= 0 && value < 64 && (valueBits >> value) & 1U;
    }
    [[nodiscard]] std::optional<int> singleValue() const;

    using Names = QMap<QString, int>;
    using Result = std::variant<CronField, CronParseError>;

    static Result parse(const QString &text, CronRange range, const Names &names,
                        bool normalizeSunday);
    static Result parseToken(const QString &text, CronRange range, const Names &names,
                             bool normalizeSunday);
    // A value of the field's domain, or valueOutOfRange.
    static std::variant<int, CronParseError> parseValue(const QString &text, CronRange range,
                                                        const Names &names);
    // A step of at least 1 (no upper bound), or invalidStep.
    static std::variant<qint64, CronParseError> parseStep(const QString &text);

    static const Names &monthNames();
    static const Names &weekdayNames();
};

// The five fields of a valid expression.
struct CronSchedule
{
    CronField minute;
    CronField hour;
    CronField dayOfMonth;
    CronField month;
    CronField dayOfWeek;

    // Whether runs may fall on the civil date YEAR-MONTH-DAY whose weekday is WEEKDAY
    // (0 Sunday through 6 Saturday).
    [[nodiscard]] bool matchesDay(int month, int day, int weekday) const;
};

// Domain, names and Sunday rule of the field at INDEX (0 minute through 4 day of week).
struct CronFieldSpec
{
    CronRange range;
    const CronField::Names *names;
    bool normalizeSunday;
};
[[nodiscard]] const CronFieldSpec &cronFieldSpec(int index);

// What the screen shows for one expression.
struct CronInspection
{
    QString summary;
    QList<double> nextRuns; // milliseconds since 1970
    std::optional<QString> error;
};

enum class CronPreset { everyMinute, hourly, daily, weekdays, weekly, monthly };

namespace CronPresets {
inline constexpr CronPreset allCases[] = {CronPreset::everyMinute, CronPreset::hourly,
                                          CronPreset::daily,       CronPreset::weekdays,
                                          CronPreset::weekly,      CronPreset::monthly};
[[nodiscard]] QString id(CronPreset preset);
[[nodiscard]] QString title(CronPreset preset);
[[nodiscard]] QString expression(CronPreset preset);
} // namespace CronPresets
