#include "Modules/Data/CSV/CSVGridEditing.h"

#include <algorithm>

void CSVGridSelection::select(qint64 row, qint64 column, bool extend)
{
    const CSVCellCoordinate target {row, column};
    CSVCellCoordinate anchor = target;
    if (extend) {
        if (selectedRange)
            anchor = selectedRange->anchor;
        else if (selectedCell)
            anchor = *selectedCell;
    }
    selectedCell = anchor;
    selectedRange = CSVCellRange {anchor, target};
}

void CSVGridSelection::clear()
{
    selectedCell.reset();
    selectedRange.reset();
}

void CSVGridSelection::move(qint64 rowDelta, qint64 columnDelta, bool extend, qint64 rows,
                            qint64 columns)
{
    if (rows <= 0 || columns <= 0)
        return;
    CSVCellCoordinate base {0, 0};
    if (extend && selectedRange)
        base = selectedRange->focus;
    else if (selectedCell)
        base = *selectedCell;
    const qint64 row = std::clamp<qint64>(base.row + rowDelta, 0, rows - 1);
    const qint64 column = std::clamp<qint64>(base.column + columnDelta, 0, columns - 1);
    select(row, column, extend);
}

std::optional<CSVCellCoordinate> CSVGridSelection::tabTarget(CSVCellCoordinate from, bool backwards,
                                                             qint64 rows, qint64 columns)
{
    if (rows <= 0 || columns <= 0)
        return std::nullopt;
    qint64 index = from.row * columns + from.column;
    index = backwards ? std::max<qint64>(index - 1, 0) : std::min(index + 1, rows * columns - 1);
    return CSVCellCoordinate {index / columns, index % columns};
}

void CSVGridSelection::moveByTab(bool backwards, qint64 rows, qint64 columns)
{
    if (rows <= 0 || columns <= 0)
        return;
    const CSVCellCoordinate from
        = selectedCell ? *selectedCell : CSVCellCoordinate {0, backwards ? columns - 1 : 0};
    if (const auto target = tabTarget(from, backwards, rows, columns))
        select(target->row, target->column, false);
}

bool CSVGridSelection::selectAll(qint64 rows, qint64 columns)
{
    if (rows <= 0 || columns <= 0)
        return false;
    selectedCell = CSVCellCoordinate {0, 0};
    selectedRange = CSVCellRange {{0, 0}, {rows - 1, columns - 1}};
    return true;
}

bool CSVGridSelection::collapseToAnchor()
{
    if (!selectedRange || selectedRange->isSingleCell())
        return false;
    const CSVCellCoordinate anchor = selectedRange->anchor;
    select(anchor.row, anchor.column, false);
    return true;
}

void CSVGridSelection::clampTo(qint64 rows, qint64 columns)
{
    if ((selectedCell && !inside(*selectedCell, rows, columns))
        || (selectedRange && !inside(*selectedRange, rows, columns)))
        clear();
}

namespace CSVRangeEdits {

QString copyText(const CSVDocument &document, const CSVCellRange &range)
{
    QStringList lines;
    for (qint64 r = range.minRow(); r <= range.maxRow(); ++r) {
        const CSVCells &cells = document.rows.at(r).cells;
        QStringList values;
        for (qint64 c = range.minColumn(); c <= range.maxColumn(); ++c)
            values << cells.at(c);
        lines << values.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n'));
}

std::vector<QStringList> parsePastedRows(const QString &text)
{
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (normalized.endsWith(QLatin1Char('\n')))
        normalized.chop(1);
    std::vector<QStringList> rows;
    for (const QString &line : normalized.split(QLatin1Char('\n')))
        rows.push_back(line.split(QLatin1Char('\t')));
    return rows;
}

bool appendRowsIfNeeded(CSVDocument &document, qint64 count)
{
    bool appended = false;
    qint64 next = document.nextRowID();
    while (document.rows.size() < count) {
        document.rows.append(
            CSVRow {next++, CSVCells(QStringList(document.headers.size(), QString()))});
        appended = true;
    }
    return appended;
}

PasteResult paste(CSVDocument &document, const CSVGridSelection &selection, const QString &text)
{
    PasteResult result;
    const qint64 rowCount = document.rows.size();
    const qint64 columnCount = document.headers.size();
    if (!selection.selectedCell
        || !CSVGridSelection::inside(*selection.selectedCell, rowCount, columnCount))
        return result;
    const auto rows = parsePastedRows(text);
    if (rows.empty())
        return result;
    result.handled = true;
    if (rows.size() == 1 && rows.front().size() == 1 && selection.selectedRange
        && CSVGridSelection::inside(*selection.selectedRange, rowCount, columnCount)) {
        result.fillMode = true;
        const QString &value = rows.front().front();
        const CSVCellRange range = *selection.selectedRange;
        for (qint64 r = range.minRow(); r <= range.maxRow(); ++r)
            for (qint64 c = range.minColumn(); c <= range.maxColumn(); ++c) {
                if (c >= document.rows.at(r).cells.size()
                    || document.rows.at(r).cells.at(c) == value)
                    continue;
                document.rows.mutableAt(r).cells.set(c, value);
                result.changed = true;
            }
        return result;
    }
    const CSVCellCoordinate origin = *selection.selectedCell;
    result.appendedRows = appendRowsIfNeeded(document, origin.row + qint64(rows.size()));
    result.changed = result.appendedRows;
    CSVCellCoordinate corner = origin;
    bool landed = false;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const qint64 target = origin.row + qint64(i);
        if (target >= document.rows.size())
            break;
        const QStringList &fields = rows[i];
        if (columnCount < origin.column + fields.size())
            result.skippedColumns = true;
        for (qsizetype j = 0; j < fields.size(); ++j) {
            const qint64 column = origin.column + j;
            if (column >= document.rows.at(target).cells.size())
                break;
            landed = true;
            corner.row = std::max(corner.row, target);
            corner.column = std::max(corner.column, column);
            if (document.rows.at(target).cells.at(column) != fields.at(j)) {
                document.rows.mutableAt(target).cells.set(column, fields.at(j));
                result.changed = true;
            }
        }
    }
    if (landed)
        result.landed = CSVCellRange {origin, corner};
    return result;
}

bool clearRange(CSVDocument &document, const CSVGridSelection &selection, bool *handled)
{
    if (handled)
        *handled = false;
    if (!selection.selectedRange
        || !CSVGridSelection::inside(*selection.selectedRange, document.rows.size(),
                                     document.headers.size()))
        return false;
    if (handled)
        *handled = true;
    bool changed = false;
    const CSVCellRange range = *selection.selectedRange;
    for (qint64 r = range.minRow(); r <= range.maxRow(); ++r)
        for (qint64 c = range.minColumn(); c <= range.maxColumn(); ++c) {
            const CSVCells &cells = document.rows.at(r).cells;
            if (c < cells.size() && !cells.at(c).isEmpty()) {
                document.rows.mutableAt(r).cells.set(c, QString());
                changed = true;
            }
        }
    return changed;
}

} // namespace CSVRangeEdits
