#include "Modules/Data/TimeZones/CityDatabase.h"

#include "Platform/SQLiteDatabase.h"

#include <QFileInfo>
#include <QResource>

#include <cstdio>

namespace {

const SQLiteSchema &schema()
{
    using Type = SQLiteColumnType;
    static const SQLiteSchema cities{
        QStringLiteral("1.0.0"),
        {SQLiteTable{QStringLiteral("cities"),
                     {{QStringLiteral("city"), Type::Text, true},
                      {QStringLiteral("country"), Type::Text, true},
                      {QStringLiteral("region"), Type::Text, true},
                      {QStringLiteral("timezone"), Type::Text, true},
                      {QStringLiteral("population"), Type::Integer, true}}}}};
    return cities;
}

void report(const std::function<void(const QString &)> &log, const SQLiteError &error)
{
    const QString line = QStringLiteral("DB search error: ") + error.description();
    if (log) {
        log(line);
        return;
    }
    // Qt's log, never standard output.
    qWarning().noquote() << line;
}

} // namespace

namespace CityDatabase {

QString resourcePath()
{
    return QStringLiteral(":/data/cities.db");
}

QList<CityTimezone> search(const QString &query, const QString &path,
                           const std::function<void(const QString &)> &log)
{
    const bool exists = path.startsWith(QLatin1String(":/")) ? QResource(path).isValid()
                                                             : QFileInfo::exists(path);
    if (!exists)
        return {};
    // One connection per search; the file is only read.
    auto opened = SQLiteDatabase::openReadOnly(path, schema());
    if (!opened) {
        report(log, opened.error());
        return {};
    }
    SQLiteDatabase &database = *opened.value();
    const SQLiteTable &cities = *database.table(u"cities");
    SQLiteSearch request;
    request.lowerCaseLikeColumns = {0, 1, 2};
    // LIKE's own wildcards in the query keep their meaning; nothing is escaped.
    request.pattern = QLatin1Char('%') + query.toLower() + QLatin1Char('%');
    request.orderByColumn = 4;
    request.descending = true;
    request.limit = resultLimit;
    auto rows = database.search(cities, request);
    if (!rows) {
        report(log, rows.error());
        return {};
    }
    QList<CityTimezone> found;
    for (const SQLiteRow &row : rows.value())
        found.append(CityTimezone::make(row.values[0].toText(), row.values[1].toText(),
                                        row.values[2].toText(), row.values[3].toText()));
    return found;
}

} // namespace CityDatabase
