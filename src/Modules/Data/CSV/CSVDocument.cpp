#include "Modules/Data/CSV/CSVDocument.h"

#include <algorithm>
#include <cstring>

namespace {

// Walks a record and hands each field to SINK until SINK returns false.
template<typename Sink>
void forEachField(QByteArrayView record, char delimiter, bool hasQuotes, Sink &&sink)
{
    const char *data = record.data();
    const qsizetype size = record.size();
    if (!hasQuotes) {
        qsizetype start = 0;
        while (true) {
            const void *hit = size > start
                ? std::memchr(data + start, delimiter, std::size_t(size - start))
                : nullptr;
            const qsizetype end = hit ? static_cast<const char *>(hit) - data : size;
            if (!sink(QByteArray(data + start, end - start)))
                return;
            if (!hit)
                return;
            start = end + 1;
        }
    }
    QByteArray field;
    bool inQuotes = false;
    for (qsizetype i = 0; i < size; ++i) {
        const char c = data[i];
        if (c == '"') {
            if (inQuotes && i + 1 < size && data[i + 1] == '"') {
                field += '"';
                ++i;
            } else {
                inQuotes = !inQuotes;
            }
        } else if (c == delimiter && !inQuotes) {
            if (!sink(std::move(field)))
                return;
            field = QByteArray();
        } else {
            field += c;
        }
    }
    sink(std::move(field));
}

bool needsQuotes(const QByteArray &field)
{
    for (char c : field)
        if (c == ',' || c == '"' || c == '\n' || c == '\r')
            return true;
    return false;
}

} // namespace

CSVCells::CSVCells(const QStringList &cells)
{
    std::vector<QByteArray> utf8;
    utf8.reserve(std::size_t(cells.size()));
    for (const QString &cell : cells)
        utf8.push_back(cell.toUtf8());
    assign(utf8);
}

CSVCells::CSVCells(QExplicitlySharedDataPointer<CSVTextBuffer> buffer, qsizetype begin,
                   qsizetype length, char delimiter, bool hasQuotes, qsizetype rawCount,
                   qsizetype count)
    : m_buffer(std::move(buffer)),
      m_begin(quint64(begin)),
      m_length(quint32(length)),
      m_count(quint32(count)),
      m_rawCount(quint32(rawCount)),
      m_delimiter(delimiter),
      m_hasQuotes(hasQuotes)
{ }

CSVCells CSVCells::fromUtf8(const std::vector<QByteArray> &cells)
{
    CSVCells result;
    result.assign(cells);
    return result;
}

bool CSVCells::appendRecord(QByteArray &record, const std::vector<QByteArray> &cells)
{
    bool quoted = false;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i)
            record += ',';
        const QByteArray &cell = cells[i];
        if (needsQuotes(cell)) {
            quoted = true;
            record += '"';
            for (char c : cell) {
                if (c == '"')
                    record += '"';
                record += c;
            }
            record += '"';
        } else {
            record += cell;
        }
    }
    return quoted;
}

void CSVCells::assign(const std::vector<QByteArray> &cells)
{
    QByteArray record;
    qsizetype total = 0;
    for (const auto &cell : cells)
        total += cell.size() + 3;
    record.reserve(total);
    const bool quoted = appendRecord(record, cells);
    m_length = quint32(record.size());
    m_buffer = QExplicitlySharedDataPointer<CSVTextBuffer>(new CSVTextBuffer(std::move(record)));
    m_begin = 0;
    m_count = quint32(cells.size());
    m_rawCount = m_count;
    m_delimiter = ',';
    m_hasQuotes = quoted;
}

void CSVCells::rewriteAll(CSVRowList &rows,
                          const std::function<void(std::vector<QByteArray> &cells)> &transform)
{
    struct Span
    {
        qsizetype begin;
        qsizetype length;
        qsizetype count;
        bool quoted;
    };
    QByteArray text;
    std::vector<Span> spans;
    spans.reserve(std::size_t(rows.size()));
    rows.forEach([&](const CSVRow &row) {
        std::vector<QByteArray> cells = row.cells.toUtf8List();
        transform(cells);
        const qsizetype begin = text.size();
        const bool quoted = appendRecord(text, cells);
        spans.push_back(Span {begin, text.size() - begin, qsizetype(cells.size()), quoted});
    });
    QExplicitlySharedDataPointer<CSVTextBuffer> buffer(new CSVTextBuffer(std::move(text)));
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const Span &span = spans[std::size_t(r)];
        CSVCells cells;
        cells.m_buffer = buffer;
        cells.m_begin = quint64(span.begin);
        cells.m_length = quint32(span.length);
        cells.m_count = quint32(span.count);
        cells.m_rawCount = cells.m_count;
        cells.m_delimiter = ',';
        cells.m_hasQuotes = span.quoted;
        rows.mutableAt(r).cells = std::move(cells);
    }
}

QByteArrayView CSVCells::record() const
{
    if (!m_buffer)
        return {};
    return QByteArrayView(m_buffer->bytes.constData() + m_begin, m_length);
}

QByteArray CSVCells::utf8At(qsizetype i) const
{
    if (i < 0 || i >= qsizetype(m_rawCount) || i >= qsizetype(m_count))
        return {};
    QByteArray result;
    qsizetype index = 0;
    forEachField(record(), m_delimiter, m_hasQuotes, [&](QByteArray field) {
        if (index++ == i) {
            result = std::move(field);
            return false;
        }
        return true;
    });
    return result;
}

QString CSVCells::at(qsizetype i) const
{
    return QString::fromUtf8(utf8At(i));
}

std::vector<QByteArray> CSVCells::toUtf8List() const
{
    std::vector<QByteArray> cells;
    cells.reserve(m_count);
    if (m_rawCount > 0)
        forEachField(record(), m_delimiter, m_hasQuotes, [&](QByteArray field) {
            if (cells.size() >= m_count)
                return false;
            cells.push_back(std::move(field));
            return true;
        });
    cells.resize(m_count);
    return cells;
}

QStringList CSVCells::toList() const
{
    QStringList list;
    for (const auto &cell : toUtf8List())
        list.append(QString::fromUtf8(cell));
    return list;
}

void CSVCells::set(qsizetype i, const QString &text)
{
    if (i < 0 || i >= size())
        return;
    auto cells = toUtf8List();
    cells[std::size_t(i)] = text.toUtf8();
    assign(cells);
}

void CSVCells::insert(qsizetype i, const QString &text)
{
    auto cells = toUtf8List();
    i = std::clamp<qsizetype>(i, 0, qsizetype(cells.size()));
    cells.insert(cells.begin() + i, text.toUtf8());
    assign(cells);
}

void CSVCells::removeAt(qsizetype i)
{
    if (i < 0 || i >= size())
        return;
    auto cells = toUtf8List();
    cells.erase(cells.begin() + i);
    assign(cells);
}

QByteArrayView CSVCells::rawRecord(char delimiter) const
{
    if (m_hasQuotes || m_delimiter != delimiter || m_rawCount != m_count)
        return QByteArrayView(static_cast<const char *>(nullptr), 0);
    if (m_count == 0)
        return QByteArrayView("", 0);
    return record();
}

bool operator==(const CSVCells &a, const CSVCells &b)
{
    if (a.m_count != b.m_count)
        return false;
    if (a.m_buffer == b.m_buffer && a.m_begin == b.m_begin && a.m_length == b.m_length
        && a.m_rawCount == b.m_rawCount)
        return true;
    return a.toUtf8List() == b.toUtf8List();
}

// CSVRowList

std::size_t CSVRowList::chunkIndex(qsizetype index) const
{
    auto it = std::upper_bound(m_starts.begin(), m_starts.end(), index);
    return std::size_t(it - m_starts.begin()) - 1;
}

const CSVRow &CSVRowList::at(qsizetype index) const
{
    const std::size_t chunk = chunkIndex(index);
    return m_chunks[chunk]->rows[std::size_t(index - m_starts[chunk])];
}

void CSVRowList::detach(std::size_t chunk)
{
    if (m_chunks[chunk]->ref.loadRelaxed() > 1) {
        auto copy = QExplicitlySharedDataPointer<Chunk>(new Chunk);
        copy->rows = m_chunks[chunk]->rows;
        m_chunks[chunk] = copy;
    }
}

CSVRow &CSVRowList::mutableAt(qsizetype index)
{
    const std::size_t chunk = chunkIndex(index);
    detach(chunk);
    // The identifier may change through this reference.
    m_maxIDKnown = false;
    return m_chunks[chunk]->rows[std::size_t(index - m_starts[chunk])];
}

void CSVRowList::recountFrom(std::size_t chunk)
{
    m_starts.resize(m_chunks.size());
    qsizetype start
        = chunk == 0 ? 0 : m_starts[chunk - 1] + qsizetype(m_chunks[chunk - 1]->rows.size());
    for (std::size_t c = chunk; c < m_chunks.size(); ++c) {
        m_starts[c] = start;
        start += qsizetype(m_chunks[c]->rows.size());
    }
    m_size = start;
}

void CSVRowList::append(CSVRow row)
{
    if (m_maxIDKnown)
        m_maxID = std::max(m_maxID, row.id);
    if (m_chunks.empty() || qsizetype(m_chunks.back()->rows.size()) >= kChunkSize) {
        m_chunks.push_back(QExplicitlySharedDataPointer<Chunk>(new Chunk));
        m_chunks.back()->rows.reserve(std::size_t(kChunkSize));
        m_starts.push_back(m_size);
    } else {
        detach(m_chunks.size() - 1);
    }
    m_chunks.back()->rows.push_back(std::move(row));
    ++m_size;
}

void CSVRowList::insert(qsizetype index, CSVRow row)
{
    index = std::clamp<qsizetype>(index, 0, m_size);
    if (index == m_size) {
        append(std::move(row));
        return;
    }
    if (m_maxIDKnown)
        m_maxID = std::max(m_maxID, row.id);
    const std::size_t chunk = chunkIndex(index);
    detach(chunk);
    auto &rows = m_chunks[chunk]->rows;
    rows.insert(rows.begin() + (index - m_starts[chunk]), std::move(row));
    if (qsizetype(rows.size()) > 2 * kChunkSize) {
        auto tail = QExplicitlySharedDataPointer<Chunk>(new Chunk);
        tail->rows.assign(std::make_move_iterator(rows.begin() + kChunkSize),
                          std::make_move_iterator(rows.end()));
        rows.resize(std::size_t(kChunkSize));
        m_chunks.insert(m_chunks.begin() + std::ptrdiff_t(chunk) + 1, tail);
    }
    recountFrom(chunk);
}

void CSVRowList::removeAt(qsizetype index)
{
    if (index < 0 || index >= m_size)
        return;
    const std::size_t chunk = chunkIndex(index);
    detach(chunk);
    auto &rows = m_chunks[chunk]->rows;
    if (rows[std::size_t(index - m_starts[chunk])].id >= m_maxID)
        m_maxIDKnown = false;
    rows.erase(rows.begin() + (index - m_starts[chunk]));
    if (rows.empty())
        m_chunks.erase(m_chunks.begin() + std::ptrdiff_t(chunk));
    recountFrom(chunk == 0 ? 0 : chunk);
}

void CSVRowList::clear()
{
    m_chunks.clear();
    m_starts.clear();
    m_size = 0;
    m_maxID = -1;
    m_maxIDKnown = true;
}

qint64 CSVRowList::maxID() const
{
    if (!m_maxIDKnown) {
        qint64 largest = -1;
        forEach([&](const CSVRow &row) { largest = std::max(largest, row.id); });
        m_maxID = largest;
        m_maxIDKnown = true;
    }
    return m_maxID;
}

bool operator==(const CSVRowList &a, const CSVRowList &b)
{
    if (a.m_size != b.m_size)
        return false;
    for (qsizetype i = 0; i < a.m_size; ++i)
        if (!(a.at(i) == b.at(i)))
            return false;
    return true;
}

QString CSVDocument::cell(qsizetype row, qsizetype column) const
{
    if (row < 0 || row >= rows.size())
        return {};
    return rows.at(row).cells.at(column);
}
