#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// One city of the time inspector's list: its name, country, region and IANA zone.
struct CityTimezone
{
    QUuid id;
    QString city;
    QString country;
    QString region;
    QString timezone;

    friend bool operator==(const CityTimezone &, const CityTimezone &) = default;

    [[nodiscard]] static CityTimezone make(QString city, QString country, QString region,
                                           QString timezone);
    // "city, region, country" without the empty parts.
    [[nodiscard]] QString title() const;

    // The stored form: a JSON array of objects with the keys "id", "city", "country", "region"
    // and "timezone". Decoding gives nothing when the data is not such an array or any entry
    // lacks a field.
    [[nodiscard]] static QByteArray encodeList(const QList<CityTimezone> &list);
    [[nodiscard]] static std::optional<QList<CityTimezone>> decodeList(const QByteArray &data);
};
