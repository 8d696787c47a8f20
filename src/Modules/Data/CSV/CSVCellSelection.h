#pragma once

#include <QMetaType>
#include <QString>
#include <QUuid>

#include <algorithm>
#include <cstdint>

// The address of one data cell: an index into the document's rows and into its headers.
struct CSVCellCoordinate
{
    qint64 row = 0;
    qint64 column = 0;
    friend bool operator==(const CSVCellCoordinate &, const CSVCellCoordinate &) = default;
};

// A rectangular block of cells between the cell where a selection began (anchor, which stays
// put) and the cell it was extended to (focus). Equal only when both corners are.
struct CSVCellRange
{
    CSVCellCoordinate anchor;
    CSVCellCoordinate focus;

    [[nodiscard]] qint64 minRow() const { return std::min(anchor.row, focus.row); }
    [[nodiscard]] qint64 maxRow() const { return std::max(anchor.row, focus.row); }
    [[nodiscard]] qint64 minColumn() const { return std::min(anchor.column, focus.column); }
    [[nodiscard]] qint64 maxColumn() const { return std::max(anchor.column, focus.column); }
    [[nodiscard]] bool contains(qint64 row, qint64 column) const
    {
        return row >= minRow() && row <= maxRow() && column >= minColumn() && column <= maxColumn();
    }
    [[nodiscard]] bool isSingleCell() const { return anchor == focus; }
    friend bool operator==(const CSVCellRange &, const CSVCellRange &) = default;
};

// A one-shot request from the screen to select and reveal one cell; the grid acts on each
// identifier once.
struct CSVCellSelectionRequest
{
    QUuid id;
    CSVCellCoordinate coordinate;
    friend bool operator==(const CSVCellSelectionRequest &, const CSVCellSelectionRequest &)
        = default;
};

// Asks the user for the name of a column about to be inserted at INDEX.
struct CSVColumnInsertionRequest
{
    QUuid id;
    qint64 index = 0;
    QString proposedName;
    friend bool operator==(const CSVColumnInsertionRequest &, const CSVColumnInsertionRequest &)
        = default;
};

// Asks the user for a new name of the column at INDEX.
struct CSVColumnRenameRequest
{
    QUuid id;
    qint64 index = 0;
    QString currentName;
    friend bool operator==(const CSVColumnRenameRequest &, const CSVColumnRenameRequest &)
        = default;
};
