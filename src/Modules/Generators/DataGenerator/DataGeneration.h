#pragma once

#include "Modules/Generators/DataGenerator/DataGeneratorField.h"

#include <QList>
#include <QString>

#include <utility>

class FakeDataGenerator;

// Rows of fake values from a field list, and their JSON and CSV texts.
namespace DataGeneration {

enum class OutputFormat { json, csv };
// "JSON", "CSV".
[[nodiscard]] QString rawValue(OutputFormat format);
// CSV only for exactly "CSV"; anything else is JSON.
[[nodiscard]] OutputFormat outputFormatFor(QStringView raw);

// One row: the keys in the order their fields first wrote them; a later field of the same key
// replaces the value in place.
using Row = QList<std::pair<QString, QString>>;

// The key of the field at INDEX (from 0): its name, or "Field" and its 1-based position when
// the name is empty.
[[nodiscard]] QString key(const Field &field, qsizetype index);
// The value of one field, or nothing when its settings do not fit its type.
[[nodiscard]] std::optional<QString> value(const Field &field, FakeDataGenerator &generator);
[[nodiscard]] QList<Row> generateRows(const QList<Field> &fields, qint64 rowCount,
                                      FakeDataGenerator &generator);

// A double as its shortest text that reads back the same, with ".0" after a whole number and
// in exponent form below 0.0001 in magnitude.
[[nodiscard]] QString shortestDouble(double value);
// Seconds since the reference date in local time, "yyyy-MM-dd" or "yyyy-MM-dd HH:mm:ss".
[[nodiscard]] QString formatDate(double seconds, bool includeTime);

// A compact array of objects, every "/" written as "\/", then re-indented.
[[nodiscard]] QString renderJSON(const QList<Row> &rows);
// The header of the fields' keys and a line per row, joined by line feeds; a cell holding a
// comma, a quotation mark or a line break is quoted, its quotation marks doubled (RFC 4180).
[[nodiscard]] QString renderCSV(const QList<Field> &fields, const QList<Row> &rows);
[[nodiscard]] QString csvField(const QString &text);

[[nodiscard]] QString render(const QList<Field> &fields, const QList<Row> &rows,
                             OutputFormat format);

} // namespace DataGeneration
