#pragma once

#include "Modules/Data/CSV/CSVCellSelection.h"
#include "Modules/Data/CSV/CSVGridEditing.h"

#include <QWidget>

#include <functional>
#include <optional>

class CSVCellDelegate;
class CSVColumnMenuHeaderView;
class CSVEditingTextField;
class CSVEditorViewModel;
class CSVRowMenuTableView;
class CSVTableModel;
class QMenu;

// The CSV editor's spreadsheet grid over the window's document: a table with a row-action
// column and an add column, the cell selection with its keyboard and mouse rules, in-place
// editing, tab-separated copy and paste, range clearing, row insertion and deletion, column
// reordering and the column menus (whose insert, rename and delete requests the screen carries
// out). Edits go straight into the view model's document; only the cells concerned redraw.
// Owned by the editor screen; main thread.
class CSVGridView final : public QWidget
{
    Q_OBJECT
public:
    explicit CSVGridView(CSVEditorViewModel *viewModel, QWidget *parent = nullptr);
    ~CSVGridView() override;

    std::function<void(qint64)> onRequestInsertColumn;
    std::function<void(qint64)> onRequestRenameColumn;
    std::function<void(qint64)> onRequestDeleteColumn;
    std::function<void()> onBeginEditing;
    std::function<void()> onSelectionChange;
    std::function<void(const QString &)> onNotice;

    // A whole new document: a fresh table (selection, widths and scroll position dropped).
    void rebuildTable();
    // Follows the document after a change (rebuilds only when its shape changed).
    void updateFromDocument();
    void applySelectionRequest(const CSVCellSelectionRequest &request);
    void clearSelection();
    // Commits a cell edit in progress (before a command reads or replaces the document).
    void commitPendingEditing();

    [[nodiscard]] CSVRowMenuTableView *tableView() const { return m_table; }
    [[nodiscard]] CSVColumnMenuHeaderView *headerView() const { return m_header; }
    [[nodiscard]] const CSVGridSelection &selection() const { return m_selection; }
    [[nodiscard]] const std::optional<CSVCellCoordinate> &editingCell() const
    {
        return m_editingCell;
    }

    // The grid's operations, also reached from its keys and menus.
    void selectCell(qint64 row, qint64 column, bool extend, bool notify);
    void beginEditingCell(qint64 row, qint64 column);
    bool handleKeyDown(QKeyEvent *event);
    bool copySelectedCells();
    // Copies the selected range, then clears it.
    bool cutSelectedCells();
    bool selectAllCells();
    bool pasteIntoSelectedCell();
    bool clearSelectedRange();
    void insertRow(qint64 position, bool beginEditing);
    void deleteRow(qint64 row);
    [[nodiscard]] QMenu *contextMenu(int tableRow);
    [[nodiscard]] QMenu *columnContextMenu(int tableColumn);

private:
    [[nodiscard]] const CSVDocument &shownDocument() const;
    [[nodiscard]] bool isEditable() const;
    [[nodiscard]] qint64 rowCount() const;
    [[nodiscard]] qint64 columnCount() const;
    bool commitCell(qint64 row, qint64 column, const QString &text);
    void edited();
    void showSelectionChange();
    void scrollCellToVisible(qint64 row, qint64 column);
    void applyColumnWidths();
    void focusEditingField(int attempt);
    void fieldCommand(CSVEditingTextField *field, int command);
    void restoreTableFocus();
    void performPendingReveal();
    void onSectionMoved(int logicalIndex, int oldVisualIndex, int newVisualIndex);
    void onSectionResized(int logicalIndex, int oldSize, int newSize);

    CSVEditorViewModel *m_viewModel;
    CSVTableModel *m_model;
    CSVRowMenuTableView *m_table;
    CSVColumnMenuHeaderView *m_header;
    CSVCellDelegate *m_delegate;

    CSVGridSelection m_selection;
    std::optional<CSVCellCoordinate> m_editingCell;
    std::optional<std::pair<CSVCellCoordinate, QString>> m_pendingInitialEditText;
    std::optional<QUuid> m_lastSelectionRequestID;
    std::optional<qint64> m_pendingRevealRow;
    bool m_pendingBeginEditing = false;
    std::optional<qint64> m_contextMenuRow;
    std::optional<qint64> m_contextMenuColumn;
    std::vector<int> m_columnWidths; // by data column position
    bool m_adjustingHeader = false;
};
