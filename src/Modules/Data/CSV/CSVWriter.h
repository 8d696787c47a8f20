#pragma once

#include "Modules/Data/CSV/CSVDocument.h"

#include <QByteArray>
#include <QString>

class QIODevice;

// Writes a document in the editor's dialect with its own delimiter: the header line and one line
// per row, joined by line feeds, none after the last; a field holding the delimiter, a double
// quote, a line feed or a carriage return is quoted with its quotes doubled. Pure: any thread.
namespace CSVWriter {

[[nodiscard]] QString serialize(const CSVDocument &document);
[[nodiscard]] QByteArray serializeUtf8(const CSVDocument &document);
// Streams the text into DEVICE in large pieces; false when a write fails.
bool write(const CSVDocument &document, QIODevice &device);
[[nodiscard]] QString escape(const QString &field, QChar delimiter);

} // namespace CSVWriter
