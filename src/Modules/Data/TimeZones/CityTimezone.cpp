#include "Modules/Data/TimeZones/CityTimezone.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

CityTimezone CityTimezone::make(QString city, QString country, QString region, QString timezone)
{
    return CityTimezone{QUuid::createUuid(), std::move(city), std::move(country),
                        std::move(region), std::move(timezone)};
}

QString CityTimezone::title() const
{
    QStringList parts;
    for (const QString &part : {city, region, country}) {
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(QStringLiteral(", "));
}

QByteArray CityTimezone::encodeList(const QList<CityTimezone> &list)
{
    QJsonArray array;
    for (const CityTimezone &entry : list) {
        array.append(QJsonObject{
            {QStringLiteral("id"), entry.id.toString(QUuid::WithoutBraces).toUpper()},
            {QStringLiteral("city"), entry.city},
            {QStringLiteral("country"), entry.country},
            {QStringLiteral("region"), entry.region},
            {QStringLiteral("timezone"), entry.timezone},
        });
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<QList<CityTimezone>> CityTimezone::decodeList(const QByteArray &data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<CityTimezone> list;
    for (const QJsonValue &value : document.array()) {
        const QJsonObject object = value.toObject();
        CityTimezone entry;
        const QJsonValue fields[] = {object.value(QStringLiteral("id")),
                                     object.value(QStringLiteral("city")),
                                     object.value(QStringLiteral("country")),
                                     object.value(QStringLiteral("region")),
                                     object.value(QStringLiteral("timezone"))};
        for (const QJsonValue &field : fields) {
            if (!field.isString())
                return std::nullopt;
        }
        entry.id = QUuid::fromString(fields[0].toString());
        if (entry.id.isNull() || fields[0].toString().size() != 36)
            return std::nullopt;
        entry.city = fields[1].toString();
        entry.country = fields[2].toString();
        entry.region = fields[3].toString();
        entry.timezone = fields[4].toString();
        list.append(entry);
    }
    return list;
}
