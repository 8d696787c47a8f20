#include "Modules/Data/CSV/CSVGridView.h"

#include "Components/FrontToolCommands.h"
#include "Modules/Data/CSV/CSVCellDelegate.h"
#include "Modules/Data/CSV/CSVColumnMenuHeaderView.h"
#include "Modules/Data/CSV/CSVEditingTextField.h"
#include "Modules/Data/CSV/CSVEditorViewModel.h"
#include "Modules/Data/CSV/CSVGridStyle.h"
#include "Modules/Data/CSV/CSVRowMenuTableView.h"
#include "Modules/Data/CSV/CSVTableModel.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QVBoxLayout>

CSVGridView::CSVGridView(CSVEditorViewModel *viewModel, QWidget *parent)
    : QWidget(parent), m_viewModel(viewModel)
{
    m_model = new CSVTableModel([this]() -> const CSVDocument & { return shownDocument(); },
                                [this](qint64 row, qint64 column, const QString &text) {
                                    return commitCell(row, column, text);
                                },
                                this);
    m_table = new CSVRowMenuTableView(this);
    m_header = new CSVColumnMenuHeaderView(m_table);
    m_table->setHorizontalHeader(m_header);
    m_delegate = new CSVCellDelegate(m_table);
    m_table->setItemDelegate(m_delegate);
    m_table->setModel(m_model);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_table);

    QPointer<CSVGridView> self(this);
    // The Edit menu holds the clipboard keys; with the grid focused they reach the grid.
    FrontToolCommands &front = FrontToolCommands::shared();
    front.claim(m_table, ToolCommand::copy, [self] {
        if (self)
            self->copySelectedCells();
    });
    front.claim(m_table, ToolCommand::cut, [self] {
        if (self)
            self->cutSelectedCells();
    });
    front.claim(m_table, ToolCommand::paste, [self] {
        if (self)
            self->pasteIntoSelectedCell();
    });
    front.claim(m_table, ToolCommand::selectAll, [self] {
        if (self)
            self->selectAllCells();
    });
    m_table->dataRowCountProvider
        = [self] { return self ? int(self->m_model->dataRowCount()) : 0; };
    m_table->menuProvider = [self](int row) { return self ? self->contextMenu(row) : nullptr; };
    m_table->cellSelectionHandler = [self](int row, int column, bool extend) {
        if (self)
            self->selectCell(row, column, extend, true);
    };
    m_table->cellEditHandler = [self](int row, int column) {
        if (self)
            self->beginEditingCell(row, column);
    };
    m_table->keyDownHandler
        = [self](QKeyEvent *event) { return self ? self->handleKeyDown(event) : false; };
    m_table->rowActionHandler = [self](int row) {
        if (self && self->isEditable() && row == self->rowCount())
            self->insertRow(row, true);
    };
    m_header->menuProvider
        = [self](int column) { return self ? self->columnContextMenu(column) : nullptr; };
    m_header->addColumnHandler = [self] {
        if (self && self->isEditable() && self->onRequestInsertColumn)
            self->onRequestInsertColumn(self->columnCount());
    };
    m_delegate->isTinted = [self](qint64 row, qint64 column) {
        return self && self->m_selection.selectedRange
            && self->m_selection.selectedRange->contains(row, column)
            && self->m_editingCell != CSVCellCoordinate {row, column};
    };
    m_delegate->showsInsertButton
        = [self](int row) { return self && self->isEditable() && row == self->rowCount(); };
    m_delegate->takeInitialText = [self](qint64 row, qint64 column) -> std::optional<QString> {
        if (!self || !self->m_pendingInitialEditText
            || self->m_pendingInitialEditText->first != CSVCellCoordinate {row, column})
            return std::nullopt;
        QString text = self->m_pendingInitialEditText->second;
        self->m_pendingInitialEditText.reset();
        return text;
    };
    m_delegate->fieldCommand = [self](CSVEditingTextField *field, CSVCellDelegate::FieldCommand c) {
        if (self)
            self->fieldCommand(field, int(c));
    };
    m_delegate->fieldEdited = [self](CSVEditingTextField *) {
        // Every keystroke marks the document as changed; the value lands when committed.
        if (self)
            QTimer::singleShot(0, self, [self] {
                if (self)
                    self->m_viewModel->setDirty(true);
            });
    };
    connect(m_header, &QHeaderView::sectionMoved, this, &CSVGridView::onSectionMoved);
    connect(m_header, &QHeaderView::sectionResized, this, &CSVGridView::onSectionResized);
    rebuildTable();
}

CSVGridView::~CSVGridView() = default;

const CSVDocument &CSVGridView::shownDocument() const
{
    if (m_viewModel->isLoading() && m_viewModel->preview())
        return *m_viewModel->preview();
    return m_viewModel->document();
}

bool CSVGridView::isEditable() const
{
    return m_model->mode() == CSVTableModel::Mode::Document;
}

qint64 CSVGridView::rowCount() const
{
    return isEditable() ? m_viewModel->document().rows.size() : 0;
}

qint64 CSVGridView::columnCount() const
{
    return isEditable() ? m_viewModel->document().headers.size() : 0;
}

void CSVGridView::rebuildTable()
{
    m_selection.clear();
    m_editingCell.reset();
    m_pendingInitialEditText.reset();
    m_contextMenuRow.reset();
    m_contextMenuColumn.reset();
    m_columnWidths.clear();
    updateFromDocument();
    m_model->reload();
    applyColumnWidths();
    m_table->setHighlightedRange(std::nullopt);
    m_table->horizontalScrollBar()->setValue(0);
    m_table->verticalScrollBar()->setValue(0);
}

void CSVGridView::updateFromDocument()
{
    CSVTableModel::Mode mode = CSVTableModel::Mode::Document;
    if (m_viewModel->isLoading() && m_viewModel->preview())
        mode = CSVTableModel::Mode::Preview;
    else if (m_viewModel->showsPlaceholder())
        mode = CSVTableModel::Mode::Placeholder;
    const int oldX = m_table->horizontalScrollBar()->value();
    const int oldY = m_table->verticalScrollBar()->value();
    if (m_model->apply(mode)) {
        if (m_editingCell)
            m_editingCell.reset();
        m_selection.clampTo(rowCount(), columnCount());
        applyColumnWidths();
        m_table->setHighlightedRange(m_selection.selectedRange);
        m_table->horizontalScrollBar()->setValue(oldX);
        m_table->verticalScrollBar()->setValue(oldY);
    }
    performPendingReveal();
}

void CSVGridView::applyColumnWidths()
{
    m_adjustingHeader = true;
    const int columns = m_model->columnCount();
    m_header->setSectionResizeMode(QHeaderView::Interactive);
    for (int t = 0; t < columns; ++t) {
        if (t == 0) {
            m_header->setSectionResizeMode(0, QHeaderView::Fixed);
            m_header->resizeSection(0, CSVCellDelegate::gutterWidth(m_model->dataRowCount()));
        } else if (m_model->hasAddColumn() && t == columns - 1) {
            m_header->setSectionResizeMode(t, QHeaderView::Fixed);
            m_header->resizeSection(t, CSVGridStyle::kAddColumnWidth);
        } else {
            const std::size_t position = std::size_t(t - 1);
            const int width = position < m_columnWidths.size() ? m_columnWidths[position]
                                                               : CSVGridStyle::kDataColumnWidth;
            m_header->resizeSection(t, std::max(width, CSVGridStyle::kDataColumnWidth));
        }
    }
    m_adjustingHeader = false;
}

void CSVGridView::onSectionResized(int logicalIndex, int, int newSize)
{
    if (m_adjustingHeader || logicalIndex < 1 || logicalIndex > m_model->dataColumnCount())
        return;
    if (newSize < CSVGridStyle::kDataColumnWidth) {
        m_adjustingHeader = true;
        m_header->resizeSection(logicalIndex, CSVGridStyle::kDataColumnWidth);
        m_adjustingHeader = false;
        newSize = CSVGridStyle::kDataColumnWidth;
    }
    const std::size_t position = std::size_t(logicalIndex - 1);
    if (m_columnWidths.size() <= position)
        m_columnWidths.resize(position + 1, CSVGridStyle::kDataColumnWidth);
    m_columnWidths[position] = newSize;
    m_table->viewport()->update();
}

void CSVGridView::onSectionMoved(int logicalIndex, int oldVisualIndex, int newVisualIndex)
{
    if (m_adjustingHeader)
        return;
    const int count = m_header->count();
    auto putBack = [&] {
        m_adjustingHeader = true;
        m_header->moveSection(newVisualIndex, oldVisualIndex);
        m_adjustingHeader = false;
    };
    const bool fixedColumn
        = logicalIndex == 0 || (m_model->hasAddColumn() && logicalIndex == count - 1);
    const bool fixedPlace
        = newVisualIndex == 0 || (m_model->hasAddColumn() && newVisualIndex == count - 1);
    if (fixedColumn || fixedPlace) {
        putBack();
        return;
    }
    if (!isEditable())
        return; // the placeholder only moves on screen
    clearSelection();
    std::vector<qsizetype> order;
    for (int visual = 0; visual < count; ++visual) {
        const int logical = m_header->logicalIndex(visual);
        if (logical >= 1 && logical <= m_model->dataColumnCount())
            order.push_back(logical - 1);
    }
    // The header shows columns by position again; the document now holds the new order.
    m_adjustingHeader = true;
    for (int visual = 0; visual < count; ++visual) {
        const int current = m_header->visualIndex(visual);
        if (current != visual)
            m_header->moveSection(current, visual);
    }
    m_adjustingHeader = false;
    bool identity = true;
    for (std::size_t i = 0; i < order.size(); ++i)
        identity = identity && order[i] == qsizetype(i);
    CSVDocument &document = m_viewModel->editableDocument();
    if (identity || qsizetype(order.size()) != document.headers.size())
        return;
    QStringList headers;
    for (qsizetype index : order)
        headers << document.headers.at(index);
    document.headers = headers;
    CSVCells::rewriteAll(document.rows, [&order](std::vector<QByteArray> &cells) {
        std::vector<QByteArray> reordered;
        reordered.reserve(order.size());
        for (qsizetype index : order)
            reordered.push_back(std::size_t(index) < cells.size() ? cells[std::size_t(index)]
                                                                  : QByteArray());
        cells = std::move(reordered);
    });
    edited();
    m_model->reload();
    applyColumnWidths();
}

bool CSVGridView::commitCell(qint64 row, qint64 column, const QString &text)
{
    if (!isEditable() || row < 0 || row >= rowCount())
        return false;
    const CSVCells &cells = m_viewModel->document().rows.at(row).cells;
    if (column < 0 || column >= cells.size() || cells.at(column) == text)
        return false;
    m_viewModel->editableDocument().rows.mutableAt(row).cells.set(column, text);
    edited();
    return true;
}

void CSVGridView::edited()
{
    m_viewModel->setDirty(true);
    m_viewModel->documentDidChange();
}

// --- Selection

void CSVGridView::showSelectionChange()
{
    m_table->setHighlightedRange(m_selection.selectedRange);
    m_table->viewport()->update();
}

void CSVGridView::scrollCellToVisible(qint64 row, qint64 column)
{
    m_table->scrollTo(m_model->index(int(row), int(column + 1)));
}

void CSVGridView::selectCell(qint64 row, qint64 column, bool extend, bool notify)
{
    if (!isEditable()
        || !CSVGridSelection::inside(CSVCellCoordinate {row, column}, rowCount(), columnCount()))
        return;
    if (notify && onSelectionChange)
        onSelectionChange();
    m_selection.select(row, column, extend);
    showSelectionChange();
    scrollCellToVisible(row, column);
}

void CSVGridView::clearSelection()
{
    m_selection.clear();
    showSelectionChange();
}

void CSVGridView::applySelectionRequest(const CSVCellSelectionRequest &request)
{
    if (m_lastSelectionRequestID == request.id)
        return;
    m_lastSelectionRequestID = request.id;
    if (m_editingCell) {
        if (auto *field = m_table->findChild<CSVEditingTextField *>())
            m_delegate->commitAndClose(field);
        m_editingCell.reset();
    }
    selectCell(request.coordinate.row, request.coordinate.column, false, false);
}

void CSVGridView::commitPendingEditing()
{
    for (auto *field : m_table->findChildren<CSVEditingTextField *>())
        m_delegate->commitAndClose(field);
    m_editingCell.reset();
}

// --- Keys

bool CSVGridView::handleKeyDown(QKeyEvent *event)
{
    if (!isEditable())
        return false;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (modifiers & Qt::ControlModifier) {
        switch (event->key()) {
        case Qt::Key_A:
            return selectAllCells();
        case Qt::Key_C:
            return copySelectedCells();
        case Qt::Key_X:
            return cutSelectedCells();
        case Qt::Key_V:
            return pasteIntoSelectedCell();
        default:
            break;
        }
    }
    const bool shift = modifiers & Qt::ShiftModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!m_selection.selectedCell)
            return false;
        if (m_selection.selectedRange && !m_selection.selectedRange->isSingleCell())
            selectCell(m_selection.selectedCell->row, m_selection.selectedCell->column, false,
                       true);
        beginEditingCell(m_selection.selectedCell->row, m_selection.selectedCell->column);
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        const bool backwards = shift || event->key() == Qt::Key_Backtab;
        CSVGridSelection next = m_selection;
        next.moveByTab(backwards, rowCount(), columnCount());
        if (next.selectedCell)
            selectCell(next.selectedCell->row, next.selectedCell->column, false, true);
        return true;
    }
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        return clearSelectedRange();
    case Qt::Key_Escape: {
        if (!m_selection.selectedRange || m_selection.selectedRange->isSingleCell())
            return false;
        const CSVCellCoordinate anchor = m_selection.selectedRange->anchor;
        selectCell(anchor.row, anchor.column, false, true);
        return true;
    }
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const qint64 dr = event->key() == Qt::Key_Down ? 1 : event->key() == Qt::Key_Up ? -1 : 0;
        const qint64 dc = event->key() == Qt::Key_Right ? 1 : event->key() == Qt::Key_Left ? -1 : 0;
        CSVGridSelection next = m_selection;
        next.move(dr, dc, shift, rowCount(), columnCount());
        if (next.selectedRange)
            selectCell(next.selectedRange->focus.row, next.selectedRange->focus.column, shift,
                       true);
        return true;
    }
    default:
        break;
    }
    // Typing a character starts an edit holding only that character.
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = event->text();
    if (text.isEmpty() || !m_selection.selectedCell)
        return false;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    if (graphemes.toNextBoundary() != text.size())
        return false;
    const QChar::Category category = text.at(0).category();
    if (category == QChar::Other_Control || category == QChar::Other_Format)
        return false;
    m_pendingInitialEditText = std::make_pair(*m_selection.selectedCell, text);
    if (m_selection.selectedRange && !m_selection.selectedRange->isSingleCell())
        selectCell(m_selection.selectedCell->row, m_selection.selectedCell->column, false, true);
    beginEditingCell(m_selection.selectedCell->row, m_selection.selectedCell->column);
    return true;
}

// --- Editing

void CSVGridView::beginEditingCell(qint64 row, qint64 column)
{
    if (!isEditable()
        || !CSVGridSelection::inside(CSVCellCoordinate {row, column}, rowCount(), columnCount()))
        return;
    if (onBeginEditing)
        onBeginEditing();
    m_editingCell = CSVCellCoordinate {row, column};
    m_selection.select(row, column, false);
    showSelectionChange();
    const QModelIndex index = m_model->index(int(row), int(column + 1));
    m_table->setCurrentIndex(index);
    m_table->edit(index);
    // The view selects a new field's whole text; the caret goes to the end instead.
    for (auto *field : m_table->findChildren<CSVEditingTextField *>())
        if (field->rowIndex == row && field->columnIndex == column)
            field->setCursorPosition(field->text().size());
    focusEditingField(0);
}

void CSVGridView::focusEditingField(int attempt)
{
    if (attempt > 4)
        return;
    QPointer<CSVGridView> self(this);
    QTimer::singleShot(0, this, [self, attempt] {
        if (!self || !self->m_editingCell)
            return;
        for (auto *field : self->m_table->findChildren<CSVEditingTextField *>()) {
            if (field->rowIndex == self->m_editingCell->row
                && field->columnIndex == self->m_editingCell->column
                && !field->property("closed").toBool()) {
                field->setFocus(Qt::OtherFocusReason);
                field->setCursorPosition(field->text().size());
                return;
            }
        }
        self->focusEditingField(attempt + 1);
    });
}

void CSVGridView::fieldCommand(CSVEditingTextField *field, int command)
{
    using C = CSVCellDelegate::FieldCommand;
    const CSVCellCoordinate cell {field->rowIndex, field->columnIndex};
    switch (C(command)) {
    case C::Tab:
    case C::Backtab: {
        const auto target = CSVGridSelection::tabTarget(cell, C(command) == C::Backtab, rowCount(),
                                                        columnCount());
        if (!target)
            return;
        m_delegate->commitAndClose(field);
        m_editingCell.reset();
        selectCell(target->row, target->column, false, true);
        QPointer<CSVGridView> self(this);
        const CSVCellCoordinate next = *target;
        QTimer::singleShot(0, this, [self, next] {
            if (self)
                self->beginEditingCell(next.row, next.column);
        });
        return;
    }
    case C::Cancel:
        m_delegate->closeWithoutCommit(field);
        m_editingCell.reset();
        m_selection.select(cell.row, cell.column, false);
        showSelectionChange();
        restoreTableFocus();
        return;
    case C::Commit: {
        const bool hadFocus = field->hasFocus();
        m_delegate->commitAndClose(field);
        if (m_editingCell == cell)
            m_editingCell.reset();
        showSelectionChange();
        if (hadFocus)
            restoreTableFocus();
        return;
    }
    }
}

void CSVGridView::restoreTableFocus()
{
    QPointer<CSVRowMenuTableView> table(m_table);
    QTimer::singleShot(0, this, [table] {
        // A field opened since (Tab to the next cell) keeps the focus.
        auto *focused = qobject_cast<CSVEditingTextField *>(QApplication::focusWidget());
        if (focused && !focused->property("closed").toBool())
            return;
        if (table && table->window())
            table->setFocus(Qt::OtherFocusReason);
    });
}

// --- Clipboard and ranges

bool CSVGridView::copySelectedCells()
{
    const CSVDocument &document = m_viewModel->document();
    if (!m_selection.selectedRange
        || !CSVGridSelection::inside(*m_selection.selectedRange, document.rows.size(),
                                     document.headers.size()))
        return false;
    QApplication::clipboard()->setText(
        CSVRangeEdits::copyText(document, *m_selection.selectedRange));
    return true;
}

bool CSVGridView::cutSelectedCells()
{
    if (!copySelectedCells())
        return false;
    clearSelectedRange();
    return true;
}

bool CSVGridView::selectAllCells()
{
    if (!isEditable() || !m_selection.selectAll(rowCount(), columnCount()))
        return false;
    showSelectionChange();
    scrollCellToVisible(0, 0);
    return true;
}

bool CSVGridView::pasteIntoSelectedCell()
{
    if (!m_selection.selectedCell
        || !CSVGridSelection::inside(*m_selection.selectedCell, rowCount(), columnCount()))
        return false;
    const QString text = QApplication::clipboard()->text();
    if (text.isNull() && !QApplication::clipboard()->mimeData()->hasText())
        return false;
    if (onSelectionChange)
        onSelectionChange();
    const qint64 rowsBefore = rowCount();
    const auto result = CSVRangeEdits::paste(m_viewModel->editableDocument(), m_selection, text);
    if (!result.handled)
        return false;
    if (result.changed) {
        edited();
        if (result.appendedRows) {
            m_model->apply(CSVTableModel::Mode::Document);
        } else {
            m_model->cellsChanged(0, 0, rowsBefore - 1, columnCount() - 1);
        }
    }
    if (result.skippedColumns && onNotice)
        onNotice(QStringLiteral("Some pasted columns were skipped."));
    if (!result.fillMode && result.landed) {
        m_selection.selectedCell = result.landed->anchor;
        m_selection.selectedRange = result.landed;
        showSelectionChange();
        scrollCellToVisible(result.landed->focus.row, result.landed->focus.column);
    }
    return true;
}

bool CSVGridView::clearSelectedRange()
{
    bool handled = false;
    if (!isEditable())
        return false;
    const bool changed
        = CSVRangeEdits::clearRange(m_viewModel->editableDocument(), m_selection, &handled);
    if (changed) {
        edited();
        const CSVCellRange range = *m_selection.selectedRange;
        m_model->cellsChanged(range.minRow(), range.minColumn(), range.maxRow(), range.maxColumn());
    }
    return handled;
}

// --- Rows and menus

void CSVGridView::insertRow(qint64 position, bool beginEditing)
{
    if (!isEditable())
        return;
    const qint64 at = std::clamp<qint64>(position, 0, rowCount());
    const CSVRow row {m_viewModel->document().nextRowID(),
                      CSVCells(QStringList(m_viewModel->document().headers.size(), QString()))};
    QPointer<CSVGridView> self(this);
    QTimer::singleShot(0, this, [self, at, row, beginEditing] {
        if (!self || !self->isEditable())
            return;
        const qint64 clamped = std::min(at, self->rowCount());
        self->m_model->insertDataRow(
            int(clamped), [&] { self->m_viewModel->editableDocument().rows.insert(clamped, row); });
        self->edited();
        self->applyColumnWidths();
        self->m_pendingRevealRow = clamped;
        self->m_pendingBeginEditing = self->m_pendingBeginEditing || beginEditing;
        self->performPendingReveal();
    });
}

void CSVGridView::deleteRow(qint64 row)
{
    if (!isEditable() || row < 0 || row >= rowCount())
        return;
    QPointer<CSVGridView> self(this);
    QTimer::singleShot(0, this, [self, row] {
        if (!self || !self->isEditable() || row >= self->rowCount())
            return;
        self->m_model->removeDataRow(
            int(row), [&] { self->m_viewModel->editableDocument().rows.removeAt(row); });
        self->m_selection.clampTo(self->rowCount(), self->columnCount());
        self->edited();
        self->showSelectionChange();
        self->m_pendingRevealRow = std::max<qint64>(0, std::min(self->rowCount() - 1, row));
        self->performPendingReveal();
    });
}

void CSVGridView::performPendingReveal()
{
    if (!m_pendingRevealRow || !isEditable())
        return;
    const qint64 row = *m_pendingRevealRow;
    if (row < 0 || row >= rowCount())
        return; // stays pending
    const bool edit = m_pendingBeginEditing;
    m_pendingRevealRow.reset();
    m_pendingBeginEditing = false;
    QPointer<CSVGridView> self(this);
    QTimer::singleShot(0, this, [self, row, edit] {
        if (!self)
            return;
        self->scrollCellToVisible(row, 0);
        if (edit && self->columnCount() > 0)
            self->beginEditingCell(row, 0);
    });
}

QMenu *CSVGridView::contextMenu(int tableRow)
{
    if (!isEditable() || tableRow < 0 || tableRow >= rowCount())
        return nullptr;
    m_contextMenuRow = tableRow;
    auto *menu = new QMenu(this);
    menu->addAction(QStringLiteral("Insert Row Above"), this, [this] {
        if (m_contextMenuRow)
            insertRow(*m_contextMenuRow, false);
    });
    menu->addAction(QStringLiteral("Insert Row Below"), this, [this] {
        if (m_contextMenuRow)
            insertRow(*m_contextMenuRow + 1, false);
    });
    menu->addSeparator();
    menu->addAction(QStringLiteral("Delete Row"), this, [this] {
        if (m_contextMenuRow)
            deleteRow(*m_contextMenuRow);
    });
    return menu;
}

QMenu *CSVGridView::columnContextMenu(int tableColumn)
{
    if (!isEditable() || tableColumn < 1 || tableColumn > columnCount())
        return nullptr;
    m_contextMenuColumn = tableColumn - 1;
    auto *menu = new QMenu(this);
    menu->addAction(QStringLiteral("Insert Column on the Left"), this, [this] {
        if (m_contextMenuColumn && onRequestInsertColumn)
            onRequestInsertColumn(*m_contextMenuColumn);
    });
    menu->addAction(QStringLiteral("Insert Column on the Right"), this, [this] {
        if (m_contextMenuColumn && onRequestInsertColumn)
            onRequestInsertColumn(*m_contextMenuColumn + 1);
    });
    menu->addSeparator();
    menu->addAction(QStringLiteral("Rename Column"), this, [this] {
        if (m_contextMenuColumn && onRequestRenameColumn)
            onRequestRenameColumn(*m_contextMenuColumn);
    });
    menu->addSeparator();
    menu->addAction(QStringLiteral("Delete Column"), this, [this] {
        if (m_contextMenuColumn && onRequestDeleteColumn)
            onRequestDeleteColumn(*m_contextMenuColumn);
    });
    return menu;
}
