#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>

// Reading property lists of untrusted bundles: XML and binary through libplist, old-style
// ".strings" tables (UTF-8 or UTF-16) through our own reader. Values come out as QVariant:
// QVariantMap, QVariantList, QString, qint64, double, bool, QByteArray, QDateTime. Reads are
// bounded, nesting is limited, and a binary list whose objects refer back to themselves is
// refused before libplist sees it, as is text holding a NUL character. Stateless; any thread.
namespace PropertyList {

constexpr qint64 maximumFileSize = 16 * 1024 * 1024;
constexpr int maximumDepth = 128;
constexpr qint64 maximumNodes = 1000000;

// The dictionary of a property list in BYTES; nothing when it is not one.
[[nodiscard]] std::optional<QVariantMap> dictionary(const QByteArray &bytes);
// Any property list value; nothing for bytes that are not a property list.
[[nodiscard]] std::optional<QVariant> value(const QByteArray &bytes);
// An old-style strings table ("key" = "value"; with comments), as found in .lproj folders.
[[nodiscard]] std::optional<QVariantMap> stringsTable(const QByteArray &bytes);
// A property list or, failing that, a strings table.
[[nodiscard]] std::optional<QVariantMap> dictionaryOrStrings(const QByteArray &bytes);

// The bytes of the regular file at PATH, at most LIMIT of them; nothing for a missing file, a
// folder, a pipe or device, or a larger file.
[[nodiscard]] std::optional<QByteArray> readRegularFile(const QString &path,
                                                        qint64 limit = maximumFileSize);

// Whether the binary list in BYTES (starting "bplist00") refers to itself, nests deeper than
// the limit or holds a string with a NUL character (which libplist aborts on); false for bytes
// that are not a binary list.
[[nodiscard]] bool binaryListIsCyclicOrTooDeep(const QByteArray &bytes);

} // namespace PropertyList
