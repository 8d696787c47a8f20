#pragma once
// The eight kinds of value the record benchmarks make, the same that faker-records.py makes:
// UUID, full name, e-mail, Boolean, URL, number, date, full address.
#include "Modules/Generators/DataGenerator/DataGeneration.h"

#include <QUuid>

namespace bench_support {

inline QList<Field> eightKindsOfField()
{
    using namespace FieldSettings;
    const double now = 757382400;
    return {
        {QUuid::createUuid(), QStringLiteral("id"), FieldType::uuid, None{}},
        {QUuid::createUuid(), QStringLiteral("name"), FieldType::name, Name{}},
        {QUuid::createUuid(), QStringLiteral("email"), FieldType::email, None{}},
        {QUuid::createUuid(), QStringLiteral("active"), FieldType::boolean, None{}},
        {QUuid::createUuid(), QStringLiteral("site"), FieldType::url, None{}},
        {QUuid::createUuid(), QStringLiteral("age"), FieldType::number, Number{18, 90}},
        {QUuid::createUuid(), QStringLiteral("joined"), FieldType::date,
         Date{DateRange{now, now + 365 * 86400.0}, false}},
        {QUuid::createUuid(), QStringLiteral("address"), FieldType::location, Location{}},
    };
}

} // namespace bench_support
