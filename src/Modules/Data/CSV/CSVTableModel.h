#pragma once

#include "Modules/Data/CSV/CSVDocument.h"

#include <QAbstractTableModel>

#include <functional>

// The table the grid shows, read straight from the editor's document: nothing is copied per
// cell, a cell's text is decoded when the view paints it. Table column 0 is the row-action
// column, data column c is table column c + 1, and the last column is the add column; one
// extra row after the last document row holds the insert-row button. While loading, the table
// is either a placeholder (ten untitled columns, 100 empty rows) or the read-only first rows of
// the file. Main thread.
class CSVTableModel final : public QAbstractTableModel
{
    Q_OBJECT
    // Read by the table and header views, which know nothing else of the model.
    Q_PROPERTY(bool hasAddColumn READ hasAddColumn)
public:
    enum class Mode { Document, Placeholder, Preview };
    static constexpr int kPlaceholderColumns = 10;
    static constexpr int kPlaceholderRows = 100;

    // SOURCE gives the document (or the preview) to show; COMMIT writes a cell and tells whether
    // the stored value changed.
    CSVTableModel(std::function<const CSVDocument &()> source,
                  std::function<bool(qint64 row, qint64 column, const QString &text)> commit,
                  QObject *parent = nullptr);

    [[nodiscard]] Mode mode() const { return m_mode; }
    // Rebuilds the table when the mode, the headers or the row count differ from those shown;
    // whether it did.
    bool apply(Mode mode);
    // Rebuilds whatever is shown.
    void reload();
    // Runs MUTATE, which inserts or removes the data row at POSITION, inside the model's own
    // row notifications, so the table moves its rows instead of rebuilding.
    void insertDataRow(int position, const std::function<void()> &mutate);
    void removeDataRow(int position, const std::function<void()> &mutate);
    // Redraws the cells of a data range.
    void cellsChanged(qint64 minRow, qint64 minColumn, qint64 maxRow, qint64 maxColumn);

    [[nodiscard]] qint64 dataRowCount() const;
    [[nodiscard]] qint64 dataColumnCount() const;
    [[nodiscard]] bool hasAddColumn() const { return m_mode == Mode::Document; }
    [[nodiscard]] bool hasExtraRow() const { return m_mode == Mode::Document; }
    [[nodiscard]] bool isDataCell(const QModelIndex &index) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

private:
    std::function<const CSVDocument &()> m_source;
    std::function<bool(qint64, qint64, const QString &)> m_commit;
    Mode m_mode = Mode::Document;
    QStringList m_shownHeaders;
    qint64 m_shownRows = -1;
};
