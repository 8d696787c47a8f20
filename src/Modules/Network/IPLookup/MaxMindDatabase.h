#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>
#include <variant>

// MaxMind DB files looked up by path through libmaxminddb (memory-mapped). The file is looked at
// on every lookup: an opened file is used again only while it is the same file on disk, so a
// moved, deleted or replaced database fails or is opened afresh. Any thread.
namespace MaxMindDatabase {

// The text of a libmaxminddb status code, as the tool shows it.
[[nodiscard]] QString statusText(int code);

// The matched entry as a map (strings, numbers of their stored width, flags, maps and lists);
// an empty map when the address is not in the database; the message of a failure otherwise.
using LookupOutcome = std::variant<QVariantMap, QString>;
[[nodiscard]] LookupOutcome lookup(const QString &path, const QString &address);

} // namespace MaxMindDatabase

// The rows the IP location tool shows for a record, in order, and its place when it has one.
struct IPLocationRows
{
    QList<std::pair<QString, QString>> rows;
    std::optional<std::pair<double, double>> coordinate; // latitude, longitude

    [[nodiscard]] static IPLocationRows fromRecord(const QVariantMap &record);
    // The shortest text that reads back as VALUE, with a digit after the point: "51.0".
    [[nodiscard]] static QString decimalText(double value);
};
