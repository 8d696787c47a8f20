#pragma once

#include "Modules/Data/URLEditor/URLFormModel.h"

#include <QAbstractTableModel>

// The URL editor's query rows as a table (name, value, and a delete column), over the form
// model: a table view draws only the rows on screen, so a link with thousands of parameters
// shows at once. Edits go to the form model; its changes come back as resets (new rows) or
// as changed cells (the rest). Main thread.
class URLQueryTableModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { nameColumn, valueColumn, deleteColumn, columnCount_ };

    explicit URLQueryTableModel(URLFormModel *form, QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex &index) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                      int role = Qt::DisplayRole) const override;

    // Deletes ROW's parameter.
    void removeRowAt(int row);

private:
    void formRowsChanged();

    URLFormModel *m_form;
    // The rows as this model last reported them, so that an edit coming back from the form
    // (or an unchanged cell) announces nothing.
    QList<URLQueryParameter> m_shown;
};
