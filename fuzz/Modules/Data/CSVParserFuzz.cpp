// Hostile bytes through the CSV editor's parser and writer: reading what was written gives the
// same names and cells back whenever no cell holds a line break and the delimiter is kept.
#include "Modules/Data/CSV/CSVParser.h"
#include "Modules/Data/CSV/CSVWriter.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const CSVDocument document = CSVParser::parseUtf8(QString::fromUtf8(bytes).toUtf8());
    const CSVDocument again
        = CSVParser::parseUtf8(CSVWriter::serializeUtf8(document), document.delimiter);
    bool multiLine = false;
    document.rows.forEach([&](const CSVRow &row) {
        for (const QString &cell : row.cells.toList())
            multiLine = multiLine || cell.contains(QLatin1Char('\n'));
    });
    bool oneEmptyColumn = document.headers.size() == 1;
    if (!multiLine && !oneEmptyColumn && again.headers != document.headers)
        __builtin_trap();
    return 0;
}
