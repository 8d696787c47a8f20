#pragma once

#include "Modules/Data/CSV/CSVCellSelection.h"
#include "Modules/Data/CSV/CSVDocument.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The grid's selection: the active cell and the selected range (present together), moved and
// extended by the mouse and the keyboard. Pure rules over a document's size, so the grid's
// widgets only draw what this says.
struct CSVGridSelection
{
    std::optional<CSVCellCoordinate> selectedCell;
    std::optional<CSVCellRange> selectedRange;

    // Selects (ROW, COLUMN), extending from the current anchor when EXTEND is true.
    void select(qint64 row, qint64 column, bool extend);
    void clear();
    // The arrow keys: from the focus when extending, else from the active cell (or (0, 0)),
    // clamped into ROWS x COLUMNS. Nothing for an empty document.
    void move(qint64 rowDelta, qint64 columnDelta, bool extend, qint64 rows, qint64 columns);
    // Tab and Shift-Tab: row by row, stopping at the first and the last cell.
    void moveByTab(bool backwards, qint64 rows, qint64 columns);
    [[nodiscard]] static std::optional<CSVCellCoordinate>
    tabTarget(CSVCellCoordinate from, bool backwards, qint64 rows, qint64 columns);
    // False for a document without rows or columns.
    bool selectAll(qint64 rows, qint64 columns);
    // Escape on a range: back to its anchor. False when there is no range to collapse.
    bool collapseToAnchor();
    // Drops a selection that no longer lies inside ROWS x COLUMNS.
    void clampTo(qint64 rows, qint64 columns);

    [[nodiscard]] static bool inside(const CSVCellCoordinate &c, qint64 rows, qint64 columns)
    {
        return c.row >= 0 && c.row < rows && c.column >= 0 && c.column < columns;
    }
    [[nodiscard]] static bool inside(const CSVCellRange &r, qint64 rows, qint64 columns)
    {
        return r.minRow() >= 0 && r.maxRow() < rows && r.minColumn() >= 0
            && r.maxColumn() < columns;
    }
};

// Copy, paste and clearing of cell ranges, in the grid's clipboard form: tab-separated values,
// one line per row, unquoted.
namespace CSVRangeEdits {

// The text of RANGE, rows joined by line feeds (none after the last), values by tabs.
[[nodiscard]] QString copyText(const CSVDocument &document, const CSVCellRange &range);
// Rows of tab-separated fields. A single line break at the very end ends the last row rather
// than starting an empty one, so text copied from a spreadsheet (which ends in a line break)
// pastes as the rows it holds.
[[nodiscard]] std::vector<QStringList> parsePastedRows(const QString &text);

struct PasteResult
{
    bool handled = false;
    bool changed = false; // a value was written or rows were appended
    bool appendedRows = false;
    bool skippedColumns = false;
    bool fillMode = false;
    // The landed block to select (block mode, when anything landed).
    std::optional<CSVCellRange> landed;
};
// Pastes TEXT at the selection: one value onto a range fills the range; anything else lands as
// a block whose first value goes to the active cell, appending rows as needed.
PasteResult paste(CSVDocument &document, const CSVGridSelection &selection, const QString &text);
// Empties every non-empty cell of the selected range; whether anything changed. Nothing when
// there is no selected range inside the document (then HANDLED is false).
bool clearRange(CSVDocument &document, const CSVGridSelection &selection, bool *handled = nullptr);
// Appends rows of empty cells until the document has COUNT rows; whether it appended any.
bool appendRowsIfNeeded(CSVDocument &document, qint64 count);

} // namespace CSVRangeEdits
