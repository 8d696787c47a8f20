#include "Modules/Data/CSV/CSVParser.h"

#include <algorithm>

namespace CSVParser {

namespace {

struct RecordInfo
{
    qsizetype begin = 0;
    qsizetype length = 0;
    qsizetype fields = 1;
    bool hasQuotes = false;
};

// Splits TEXT into records; calls SINK for each until it returns false.
template<typename Sink> void scanRecords(QByteArrayView text, char delimiter, Sink &&sink)
{
    const char *data = text.data();
    const qsizetype size = text.size();
    RecordInfo record;
    bool inQuotes = false;
    qsizetype i = 0;
    while (i < size) {
        const char c = data[i];
        if (c == '"') {
            inQuotes = !inQuotes; // a doubled quote flips twice
            record.hasQuotes = true;
            ++i;
            continue;
        }
        if (inQuotes) {
            ++i;
            continue;
        }
        if (c == delimiter) {
            ++record.fields;
            ++i;
            continue;
        }
        if (c == '\n' || c == '\r') {
            record.length = i - record.begin;
            if (!sink(record))
                return;
            i += (c == '\r' && i + 1 < size && data[i + 1] == '\n') ? 2 : 1;
            record = RecordInfo {i};
            continue;
        }
        ++i;
    }
    record.length = size - record.begin;
    sink(record);
}

bool isTrimmable(QChar c)
{
    const char16_t u = c.unicode();
    return u == '\t' || (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029
        || c.category() == QChar::Separator_Space;
}

QString trimmedName(const QString &name)
{
    qsizetype begin = 0;
    qsizetype end = name.size();
    while (begin < end && isTrimmable(name.at(begin)))
        ++begin;
    while (end > begin && isTrimmable(name.at(end - 1)))
        --end;
    return name.mid(begin, end - begin);
}

// The first 4096 characters (code points) of TEXT.
QByteArrayView sampleOf(QByteArrayView text)
{
    qsizetype characters = 0;
    qsizetype i = 0;
    while (i < text.size() && characters < 4096) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        i += c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : 4;
        ++characters;
    }
    return text.first(std::min(i, text.size()));
}

CSVDocument parseWith(const QByteArray &text, char delimiter)
{
    CSVDocument document;
    document.delimiter = QLatin1Char(delimiter);
    QExplicitlySharedDataPointer<CSVTextBuffer> buffer(new CSVTextBuffer(text));
    const QByteArray &bytes = buffer->bytes;
    std::vector<RecordInfo> records;
    qsizetype width = 0;
    scanRecords(bytes, delimiter, [&](const RecordInfo &record) {
        if (record.fields == 1) {
            if (record.length == 0)
                return true; // blank
            if (record.hasQuotes
                && CSVCells(buffer, record.begin, record.length, delimiter, true, 1, 1)
                       .utf8At(0)
                       .isEmpty())
                return true; // only quotes around nothing
        }
        width = std::max(width, record.fields);
        records.push_back(record);
        return true;
    });
    if (records.empty())
        return document;
    const RecordInfo &header = records.front();
    const CSVCells names(buffer, header.begin, header.length, delimiter, header.hasQuotes,
                         header.fields, width);
    for (qsizetype c = 0; c < width; ++c) {
        QString name = trimmedName(names.at(c));
        if (name.isEmpty())
            name = QStringLiteral("Column ") + QString::number(c + 1);
        document.headers.append(name);
    }
    for (std::size_t r = 1; r < records.size(); ++r) {
        const RecordInfo &record = records[r];
        document.rows.append(CSVRow {qint64(r - 1),
                                     CSVCells(buffer, record.begin, record.length, delimiter,
                                              record.hasQuotes, record.fields, width)});
    }
    return document;
}

} // namespace

int score(char delimiter, QByteArrayView sample)
{
    int total = 0;
    int records = 0;
    scanRecords(sample, delimiter, [&](const RecordInfo &record) {
        total += int(record.fields);
        return ++records < 10;
    });
    return total;
}

char detectDelimiterUtf8(QByteArrayView text)
{
    const QByteArrayView sample = sampleOf(text);
    char best = ',';
    int bestScore = score(',', sample);
    for (char candidate : {';', '\t'}) {
        const int candidateScore = score(candidate, sample);
        if (candidateScore > bestScore) {
            best = candidate;
            bestScore = candidateScore;
        }
    }
    return best;
}

QChar detectDelimiter(const QString &text)
{
    return QLatin1Char(detectDelimiterUtf8(text.left(8192).toUtf8()));
}

CSVDocument parseUtf8(const QByteArray &text)
{
    return parseWith(text, detectDelimiterUtf8(text));
}

CSVDocument parseUtf8(const QByteArray &text, QChar delimiter)
{
    const char16_t d = delimiter.unicode();
    if (d != ',' && d != ';' && d != '\t')
        return parseUtf8(text);
    return parseWith(text, char(d));
}

CSVDocument parse(const QString &text)
{
    return parseUtf8(text.toUtf8());
}

std::vector<QStringList> parseRows(const QString &text, QChar delimiter)
{
    const QByteArray bytes = text.toUtf8();
    const char d = char(delimiter.unicode());
    QExplicitlySharedDataPointer<CSVTextBuffer> buffer(new CSVTextBuffer(bytes));
    std::vector<QStringList> rows;
    scanRecords(buffer->bytes, d, [&](const RecordInfo &record) {
        rows.push_back(CSVCells(buffer, record.begin, record.length, d, record.hasQuotes,
                                record.fields, record.fields)
                           .toList());
        return true;
    });
    return rows;
}

QStringList parseLine(const QString &line, QChar delimiter)
{
    const QByteArray bytes = line.toUtf8();
    const char d = char(delimiter.unicode());
    qsizetype fields = 1;
    bool inQuotes = false;
    for (char c : bytes) {
        if (c == '"')
            inQuotes = !inQuotes;
        else if (c == d && !inQuotes)
            ++fields;
    }
    QExplicitlySharedDataPointer<CSVTextBuffer> buffer(new CSVTextBuffer(bytes));
    return CSVCells(buffer, 0, bytes.size(), d, bytes.contains('"'), fields, fields).toList();
}

} // namespace CSVParser
