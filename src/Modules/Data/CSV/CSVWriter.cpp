#include "Modules/Data/CSV/CSVWriter.h"

#include <QBuffer>
#include <QIODevice>

namespace CSVWriter {

namespace {

void appendEscaped(QByteArray &out, const QByteArray &field, char delimiter)
{
    bool quote = false;
    for (char c : field)
        if (c == delimiter || c == '"' || c == '\n' || c == '\r') {
            quote = true;
            break;
        }
    if (!quote) {
        out += field;
        return;
    }
    out += '"';
    for (char c : field) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

void appendRow(QByteArray &out, const CSVCells &cells, char delimiter)
{
    const QByteArrayView raw = cells.rawRecord(delimiter);
    if (raw.data()) {
        out += raw;
        return;
    }
    const auto fields = cells.toUtf8List();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i)
            out += delimiter;
        appendEscaped(out, fields[i], delimiter);
    }
}

// Hands the text to SINK in pieces of about a megabyte; stops when SINK returns false.
template<typename Sink> bool produce(const CSVDocument &document, Sink &&sink)
{
    const char delimiter = char(document.delimiter.unicode());
    if (document.headers.isEmpty() && document.rows.isEmpty())
        return true;
    QByteArray out;
    for (qsizetype i = 0; i < document.headers.size(); ++i) {
        if (i)
            out += delimiter;
        appendEscaped(out, document.headers.at(i).toUtf8(), delimiter);
    }
    bool ok = true;
    document.rows.forEach([&](const CSVRow &row) {
        if (!ok)
            return;
        out += '\n';
        appendRow(out, row.cells, delimiter);
        if (out.size() >= (1 << 20)) {
            ok = sink(out);
            out.clear();
        }
    });
    return ok && sink(out);
}

} // namespace

QByteArray serializeUtf8(const CSVDocument &document)
{
    QByteArray text;
    produce(document, [&](const QByteArray &piece) {
        text += piece;
        return true;
    });
    return text;
}

QString serialize(const CSVDocument &document)
{
    return QString::fromUtf8(serializeUtf8(document));
}

bool write(const CSVDocument &document, QIODevice &device)
{
    return produce(document,
                   [&](const QByteArray &piece) { return device.write(piece) == piece.size(); });
}

QString escape(const QString &field, QChar delimiter)
{
    QByteArray out;
    appendEscaped(out, field.toUtf8(), char(delimiter.unicode()));
    return QString::fromUtf8(out);
}

} // namespace CSVWriter
