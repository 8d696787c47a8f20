#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// Small writers and readers for the storage folder's JSON files, whose layout (member order,
// number and date forms) is fixed so that a folder written by one build reads back in another.
namespace StorageJSON {

// A JSON string literal: quotes, backslashes and control characters escaped, everything else
// (the solidus and non-ASCII text included) written as UTF-8.
[[nodiscard]] QByteArray quoted(const QString &text);
// The shortest text that reads back to the same double.
[[nodiscard]] QByteArray number(double value);

// Internet date-time in UTC with whole seconds: "2024-05-01T09:30:00Z".
[[nodiscard]] QString internetDateTime(const QDateTime &date);
// Reads exactly that form (fractions and offsets are refused).
[[nodiscard]] std::optional<QDateTime> parseInternetDateTime(const QString &text);

// The platform's reference date, 2001-01-01 00:00:00 UTC, in milliseconds since 1970.
inline constexpr qint64 kReferenceDateMSecs = 978307200000LL;

} // namespace StorageJSON
