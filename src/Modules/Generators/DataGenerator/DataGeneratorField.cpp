#include "Modules/Generators/DataGenerator/DataGeneratorField.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace FieldSettings {

QString rawValue(NameFormat format)
{
    switch (format) {
    case NameFormat::full:
        return QStringLiteral("Full Name");
    case NameFormat::first:
        return QStringLiteral("First Name");
    case NameFormat::last:
        return QStringLiteral("Last Name");
    }
    return {};
}

QString rawValue(LocationFormat format)
{
    switch (format) {
    case LocationFormat::fullAddress:
        return QStringLiteral("Full Address");
    case LocationFormat::street:
        return QStringLiteral("Street");
    case LocationFormat::city:
        return QStringLiteral("City");
    case LocationFormat::state:
        return QStringLiteral("State");
    case LocationFormat::country:
        return QStringLiteral("Country");
    case LocationFormat::zip:
        return QStringLiteral("ZIP Code");
    case LocationFormat::latitudeLongitude:
        return QStringLiteral("Latitude/Longitude");
    }
    return {};
}

std::optional<NameFormat> nameFormatFromRawValue(QStringView raw)
{
    for (NameFormat format : allNameFormats)
        if (raw == rawValue(format))
            return format;
    return std::nullopt;
}

std::optional<LocationFormat> locationFormatFromRawValue(QStringView raw)
{
    for (LocationFormat format : allLocationFormats)
        if (raw == rawValue(format))
            return format;
    return std::nullopt;
}

double nowSeconds()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - kReferenceDateUnixSeconds;
}

FieldSettingsValue defaultFor(FieldType type, double now)
{
    switch (type) {
    case FieldType::name:
        return Name{};
    case FieldType::number:
        return Number{};
    case FieldType::date: {
        const double unix = now + kReferenceDateUnixSeconds;
        const double whole = std::floor(unix);
        const QDateTime start = QDateTime::fromSecsSinceEpoch(qint64(whole));
        // Seven calendar days on in local time, so the clock time survives a DST change.
        const QDateTime end = start.addDays(7);
        const double endSeconds = end.isValid()
            ? double(end.toSecsSinceEpoch()) + (unix - whole) - kReferenceDateUnixSeconds
            : now;
        return Date{DateRange{now, endSeconds}, false};
    }
    case FieldType::location:
        return Location{};
    case FieldType::uuid:
    case FieldType::email:
    case FieldType::boolean:
    case FieldType::url:
        break;
    }
    return None{};
}

FieldSettingsValue defaultFor(FieldType type)
{
    return defaultFor(type, nowSeconds());
}

} // namespace FieldSettings

namespace FieldTypes {

QString rawValue(FieldType type)
{
    switch (type) {
    case FieldType::uuid:
        return QStringLiteral("UUID");
    case FieldType::name:
        return QStringLiteral("Name");
    case FieldType::email:
        return QStringLiteral("Email");
    case FieldType::boolean:
        return QStringLiteral("Boolean");
    case FieldType::url:
        return QStringLiteral("URL");
    case FieldType::number:
        return QStringLiteral("Number");
    case FieldType::date:
        return QStringLiteral("Date");
    case FieldType::location:
        return QStringLiteral("Location");
    }
    return {};
}

std::optional<FieldType> fromRawValue(QStringView raw)
{
    for (FieldType type : allCases)
        if (raw == rawValue(type))
            return type;
    return std::nullopt;
}

bool hasSettings(FieldType type)
{
    return type == FieldType::name || type == FieldType::number || type == FieldType::date
        || type == FieldType::location;
}

} // namespace FieldTypes

Field Field::make(const QString &name, FieldType type)
{
    return Field{QUuid::createUuid(), name, type, FieldSettings::defaultFor(type)};
}

namespace FieldListJSON {

namespace {

using namespace FieldSettings;

QJsonObject encodeSettings(const FieldSettingsValue &settings)
{
    QJsonObject object;
    if (const auto *name = std::get_if<Name>(&settings)) {
        object.insert(u"type", QStringLiteral("name"));
        object.insert(u"format", rawValue(name->format));
    } else if (const auto *date = std::get_if<Date>(&settings)) {
        object.insert(u"type", QStringLiteral("date"));
        object.insert(u"range", QJsonObject{{QStringLiteral("start"), date->range.start},
                                            {QStringLiteral("end"), date->range.end}});
        object.insert(u"includeTime", date->includeTime);
    } else if (const auto *number = std::get_if<Number>(&settings)) {
        object.insert(u"type", QStringLiteral("number"));
        object.insert(u"min", qint64(number->min));
        object.insert(u"max", qint64(number->max));
    } else if (const auto *location = std::get_if<Location>(&settings)) {
        object.insert(u"type", QStringLiteral("location"));
        object.insert(u"format", rawValue(location->format));
    } else {
        object.insert(u"type", QStringLiteral("none"));
    }
    return object;
}

std::optional<QString> stringValue(const QJsonObject &object, QStringView key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// A JSON number that is a whole number within the signed 64-bit range.
std::optional<std::int64_t> integerValue(const QJsonObject &object, QStringView key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return std::nullopt;
    const QVariant variant = value.toVariant();
    if (variant.typeId() == QMetaType::LongLong)
        return variant.toLongLong();
    const double number = value.toDouble();
    if (std::trunc(number) != number || number < -9223372036854775808.0
        || number >= 9223372036854775808.0)
        return std::nullopt;
    return std::int64_t(number);
}

std::optional<FieldSettingsValue> decodeSettings(const QJsonObject &object)
{
    const auto type = stringValue(object, u"type");
    if (!type)
        return std::nullopt;
    if (*type == u"none")
        return None{};
    if (*type == u"name" || *type == u"location") {
        const auto format = stringValue(object, u"format");
        if (!format)
            return std::nullopt;
        if (*type == u"name") {
            if (const auto value = nameFormatFromRawValue(*format))
                return Name{*value};
            return std::nullopt;
        }
        if (const auto value = locationFormatFromRawValue(*format))
            return Location{*value};
        return std::nullopt;
    }
    if (*type == u"number") {
        const auto min = integerValue(object, u"min");
        const auto max = integerValue(object, u"max");
        if (!min || !max)
            return std::nullopt;
        return Number{*min, *max};
    }
    if (*type == u"date") {
        const QJsonValue range = object.value(u"range");
        const QJsonValue includeTime = object.value(u"includeTime");
        if (!range.isObject() || !includeTime.isBool())
            return std::nullopt;
        const QJsonValue start = range.toObject().value(u"start");
        const QJsonValue end = range.toObject().value(u"end");
        if (!start.isDouble() || !end.isDouble())
            return std::nullopt;
        return Date{DateRange{start.toDouble(), end.toDouble()}, includeTime.toBool()};
    }
    return std::nullopt;
}

} // namespace

QByteArray encode(const QList<Field> &fields)
{
    QJsonArray array;
    for (const Field &field : fields) {
        QJsonObject object;
        object.insert(u"id", field.id.toString(QUuid::WithoutBraces).toUpper());
        object.insert(u"name", field.name);
        object.insert(u"type", FieldTypes::rawValue(field.type));
        object.insert(u"settings", encodeSettings(field.settings));
        array.append(object);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<QList<Field>> decode(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<Field> fields;
    for (const QJsonValue &value : document.array()) {
        if (!value.isObject())
            return std::nullopt;
        const QJsonObject object = value.toObject();
        const auto name = stringValue(object, u"name");
        const auto typeText = stringValue(object, u"type");
        const QJsonValue settingsValue = object.value(u"settings");
        if (!name || !typeText || !settingsValue.isObject())
            return std::nullopt;
        const auto type = FieldTypes::fromRawValue(*typeText);
        const auto settings = decodeSettings(settingsValue.toObject());
        if (!type || !settings)
            return std::nullopt;
        // The stored identifier is written but never read back.
        fields.append(Field{QUuid::createUuid(), *name, *type, *settings});
    }
    return fields;
}

} // namespace FieldListJSON
