#pragma once

#include "Modules/Data/CSV/CSVDocument.h"

#include <QByteArray>
#include <QString>

#include <vector>

// Reads the CSV editor's dialect: records separated by line feeds, carriage return and line
// feed, or lone carriage returns; fields separated by a delimiter detected from the start of the
// text (comma, semicolon or tab); double quotes protect delimiters and line breaks (RFC 4180),
// two double quotes inside quotes stand for one; the first non-blank record names the columns;
// blank records are dropped; short rows are padded. Never fails. Pure: any thread.
namespace CSVParser {

[[nodiscard]] CSVDocument parse(const QString &text);
// The same over UTF-8 bytes, which the rows then share instead of copying.
[[nodiscard]] CSVDocument parseUtf8(const QByteArray &text);
// As parseUtf8 with a delimiter chosen beforehand (a draft keeps the one the user chose).
[[nodiscard]] CSVDocument parseUtf8(const QByteArray &text, QChar delimiter);

// ",", ";" or a tab, from the first 4096 characters.
[[nodiscard]] QChar detectDelimiter(const QString &text);
[[nodiscard]] char detectDelimiterUtf8(QByteArrayView text);
// The sum of the field counts of the first ten records of SAMPLE split at DELIMITER.
[[nodiscard]] int score(char delimiter, QByteArrayView sample);
// The records of TEXT, each a list of fields (blank records kept as one empty field).
[[nodiscard]] std::vector<QStringList> parseRows(const QString &text, QChar delimiter);
// One record's fields, at least one.
[[nodiscard]] QStringList parseLine(const QString &line, QChar delimiter);

} // namespace CSVParser
