#pragma once

#include <QByteArray>
#include <QChar>
#include <QExplicitlySharedDataPointer>
#include <QSharedData>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

// Immutable UTF-8 text that rows point into: a whole loaded file, or one edited row.
struct CSVTextBuffer : QSharedData
{
    explicit CSVTextBuffer(QByteArray text) : bytes(std::move(text)) { }
    const QByteArray bytes;
};

class CSVRowList;

// The cells of one row, kept compactly as one CSV record inside a shared UTF-8 buffer and
// decoded only when a cell is read. A loaded file's rows all point into the file's own text,
// so a large document costs little more than its file; an edited row gets a record of its own.
// Copying is cheap (the buffer is shared).
class CSVCells
{
public:
    CSVCells() = default;
    CSVCells(const QStringList &cells);
    // The record at [BEGIN, BEGIN + LENGTH) of BUFFER, split at DELIMITER; it reads as COUNT
    // cells, those beyond the record's own fields being empty.
    // Quoted line breaks are kept as written (a carriage return stays in the cell).
    CSVCells(QExplicitlySharedDataPointer<CSVTextBuffer> buffer, qsizetype begin, qsizetype length,
             char delimiter, bool hasQuotes, qsizetype rawCount, qsizetype count);

    [[nodiscard]] qsizetype size() const { return qsizetype(m_count); }
    [[nodiscard]] bool isEmpty() const { return m_count == 0; }
    // Cell I, or the empty text when I is outside the cells.
    [[nodiscard]] QString at(qsizetype i) const;
    [[nodiscard]] QByteArray utf8At(qsizetype i) const;
    [[nodiscard]] QStringList toList() const;
    [[nodiscard]] std::vector<QByteArray> toUtf8List() const;

    void set(qsizetype i, const QString &text);
    void insert(qsizetype i, const QString &text);
    void removeAt(qsizetype i);
    void append(const QString &text) { insert(size(), text); }

    // The record's own bytes when they can be written unchanged with DELIMITER (no quotes, same
    // delimiter, no padding); null otherwise.
    [[nodiscard]] QByteArrayView rawRecord(char delimiter) const;

    friend bool operator==(const CSVCells &a, const CSVCells &b);
    friend bool operator!=(const CSVCells &a, const CSVCells &b) { return !(a == b); }

    // Makes cells from UTF-8 fields (one allocation).
    [[nodiscard]] static CSVCells fromUtf8(const std::vector<QByteArray> &cells);
    // Rewrites every row's cells through TRANSFORM into one new shared buffer, so an operation
    // on all rows (a column inserted, removed or moved) costs about the document's size again
    // rather than one allocation per row.
    static void rewriteAll(CSVRowList &rows,
                           const std::function<void(std::vector<QByteArray> &cells)> &transform);

private:
    [[nodiscard]] QByteArrayView record() const;
    void assign(const std::vector<QByteArray> &cells);
    static bool appendRecord(QByteArray &record, const std::vector<QByteArray> &cells);

    QExplicitlySharedDataPointer<CSVTextBuffer> m_buffer;
    quint64 m_begin = 0;
    quint32 m_length = 0;
    quint32 m_count = 0; // cells the row reads as
    quint32 m_rawCount = 0; // fields the record itself holds
    char m_delimiter = ',';
    bool m_hasQuotes = false;
};

// One data row: an identity that stays with the row, and its cells.
struct CSVRow
{
    qint64 id = 0;
    CSVCells cells;
    friend bool operator==(const CSVRow &a, const CSVRow &b)
    {
        return a.id == b.id && a.cells == b.cells;
    }
};

// The rows of a document in chunks that are shared between copies until one is written, so a
// copy of a million-row document (for the draft writer or the find) costs a few thousand
// pointers, and an edit after it copies one chunk, never the whole list.
class CSVRowList
{
public:
    CSVRowList() = default;

    [[nodiscard]] qsizetype size() const { return m_size; }
    [[nodiscard]] bool isEmpty() const { return m_size == 0; }
    [[nodiscard]] const CSVRow &at(qsizetype index) const;
    [[nodiscard]] const CSVRow &operator[](qsizetype index) const { return at(index); }
    // The row for writing; copies its chunk first when another list shares it.
    [[nodiscard]] CSVRow &mutableAt(qsizetype index);

    void append(CSVRow row);
    void insert(qsizetype index, CSVRow row);
    void removeAt(qsizetype index);
    void clear();
    // The largest row identifier, or -1 without rows.
    [[nodiscard]] qint64 maxID() const;

    template<typename F> void forEach(F &&f) const
    {
        for (const auto &chunk : m_chunks)
            for (const CSVRow &row : chunk->rows)
                f(row);
    }

    friend bool operator==(const CSVRowList &a, const CSVRowList &b);

private:
    struct Chunk : QSharedData
    {
        std::vector<CSVRow> rows;
    };
    // Small chunks keep the copy an edit makes of a shared chunk cheap.
    static constexpr qsizetype kChunkSize = 128;

    [[nodiscard]] std::size_t chunkIndex(qsizetype index) const;
    void detach(std::size_t chunk);
    void recountFrom(std::size_t chunk);

    std::vector<QExplicitlySharedDataPointer<Chunk>> m_chunks;
    std::vector<qsizetype> m_starts;
    qsizetype m_size = 0;
    mutable qint64 m_maxID = -1;
    mutable bool m_maxIDKnown = true;
};

// The CSV editor's whole table: the delimiter it is written with, the column names and the
// rows. A value: copies are cheap and independent.
struct CSVDocument
{
    QChar delimiter = QLatin1Char(',');
    QStringList headers;
    CSVRowList rows;

    // Cell COLUMN of row ROW; the empty text outside the rows or the row's cells.
    [[nodiscard]] QString cell(qsizetype row, qsizetype column) const;
    // The row identifier one above the largest, or 0 without rows.
    [[nodiscard]] qint64 nextRowID() const { return rows.maxID() + 1; }

    friend bool operator==(const CSVDocument &a, const CSVDocument &b)
    {
        return a.delimiter == b.delimiter && a.headers == b.headers && a.rows == b.rows;
    }
    friend bool operator!=(const CSVDocument &a, const CSVDocument &b) { return !(a == b); }
};
