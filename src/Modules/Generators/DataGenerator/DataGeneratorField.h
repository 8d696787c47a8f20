#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>

#include <array>
#include <cstdint>
#include <optional>
#include <variant>

// The data generator's field list: a field's name, type and the settings of that type, and the
// compact JSON form in which a window keeps the list. Plain values.
namespace FieldSettings {

enum class NameFormat { full, first, last };
enum class LocationFormat { fullAddress, street, city, state, country, zip, latitudeLongitude };

inline constexpr std::array<NameFormat, 3> allNameFormats{NameFormat::full, NameFormat::first,
                                                          NameFormat::last};
inline constexpr std::array<LocationFormat, 7> allLocationFormats{
    LocationFormat::fullAddress, LocationFormat::street, LocationFormat::city,
    LocationFormat::state, LocationFormat::country, LocationFormat::zip,
    LocationFormat::latitudeLongitude};

// "Full Name", "First Name", "Last Name".
[[nodiscard]] QString rawValue(NameFormat format);
// "Full Address", "Street", "City", "State", "Country", "ZIP Code", "Latitude/Longitude".
[[nodiscard]] QString rawValue(LocationFormat format);
[[nodiscard]] std::optional<NameFormat> nameFormatFromRawValue(QStringView raw);
[[nodiscard]] std::optional<LocationFormat> locationFormatFromRawValue(QStringView raw);

// Points in time as seconds, with fraction, since 2001-01-01 00:00:00 UTC.
inline constexpr double kReferenceDateUnixSeconds = 978307200.0;

struct Name
{
    NameFormat format = NameFormat::full;
    bool operator==(const Name &) const = default;
};
struct DateRange
{
    double start = 0;
    double end = 0;
    bool operator==(const DateRange &) const = default;
};
struct Date
{
    DateRange range;
    bool includeTime = false;
    bool operator==(const Date &) const = default;
};
struct Number
{
    std::int64_t min = 1;
    std::int64_t max = 100;
    bool operator==(const Number &) const = default;
};
struct Location
{
    LocationFormat format = LocationFormat::fullAddress;
    bool operator==(const Location &) const = default;
};
struct None
{
    bool operator==(const None &) const = default;
};

} // namespace FieldSettings

using FieldSettingsValue = std::variant<FieldSettings::Name, FieldSettings::Date,
                                        FieldSettings::Number, FieldSettings::Location,
                                        FieldSettings::None>;

enum class FieldType { uuid, name, email, boolean, url, number, date, location };

namespace FieldTypes {

inline constexpr std::array<FieldType, 8> allCases{
    FieldType::uuid, FieldType::name, FieldType::email, FieldType::boolean,
    FieldType::url, FieldType::number, FieldType::date, FieldType::location};

// "UUID", "Name", "Email", "Boolean", "URL", "Number", "Date", "Location".
[[nodiscard]] QString rawValue(FieldType type);
[[nodiscard]] std::optional<FieldType> fromRawValue(QStringView raw);
[[nodiscard]] bool hasSettings(FieldType type);

} // namespace FieldTypes

namespace FieldSettings {

// The settings a field of TYPE starts with, made now: a date range runs from now to the same
// clock time seven calendar days later.
[[nodiscard]] FieldSettingsValue defaultFor(FieldType type);
// The same, at the moment NOW_SECONDS (seconds since the reference date) in local time.
[[nodiscard]] FieldSettingsValue defaultFor(FieldType type, double nowSeconds);
[[nodiscard]] double nowSeconds();

} // namespace FieldSettings

struct Field
{
    QUuid id;
    QString name;
    FieldType type = FieldType::uuid;
    FieldSettingsValue settings = FieldSettings::None{};

    // A fresh identifier and the defaults of TYPE.
    [[nodiscard]] static Field make(const QString &name, FieldType type);
    bool operator==(const Field &) const = default;
};

namespace FieldListJSON {

// The compact JSON array of field objects.
[[nodiscard]] QByteArray encode(const QList<Field> &fields);
// The list, with fresh identifiers; nothing when any part of it cannot be read.
[[nodiscard]] std::optional<QList<Field>> decode(const QByteArray &bytes);

} // namespace FieldListJSON
