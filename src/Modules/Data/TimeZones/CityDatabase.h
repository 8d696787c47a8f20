#pragma once

#include "Modules/Data/TimeZones/CityTimezone.h"

#include <QList>
#include <QString>

#include <functional>

// The read-only city database among the application's resources: cities whose city, region or
// country contains the query (ASCII case ignored), most populous first, at most seven.
namespace CityDatabase {

inline constexpr int resultLimit = 7;

// ":/data/cities.db".
[[nodiscard]] QString resourcePath();
// Searches the database at PATH; LOG receives "DB search error: ..." when it cannot be opened
// or queried (standard output when not given). No database, no results.
[[nodiscard]] QList<CityTimezone> search(const QString &query, const QString &path = resourcePath(),
                                         const std::function<void(const QString &)> &log = {});

} // namespace CityDatabase
