#include "Modules/Data/URLEditor/URLQueryTableModel.h"

URLQueryTableModel::URLQueryTableModel(URLFormModel *form, QObject *parent)
    : QAbstractTableModel(parent), m_form(form), m_shown(form->queryItems())
{
    connect(m_form, &URLFormModel::queryItemsChanged, this, &URLQueryTableModel::formRowsChanged);
}

int URLQueryTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

int URLQueryTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columnCount_;
}

QVariant URLQueryTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_shown.size())
        return {};
    const URLQueryParameter &row = m_shown.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (index.column() == nameColumn)
            return row.name;
        if (index.column() == valueColumn)
            return row.value;
        return {};
    case Qt::ToolTipRole:
        return index.column() == deleteColumn ? QVariant(QStringLiteral("Delete query parameter.")) : QVariant();
    default:
        return {};
    }
}

bool URLQueryTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= m_shown.size()
        || index.column() == deleteColumn)
        return false;
    URLQueryParameter &row = m_shown[index.row()];
    const QString text = value.toString();
    QString &cell = index.column() == nameColumn ? row.name : row.value;
    if (cell == text)
        return true;
    cell = text;
    const URLQueryParameter key = row;
    Q_EMIT dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    if (index.column() == nameColumn)
        m_form->updateQueryItem(key, text, std::nullopt);
    else
        m_form->updateQueryItem(key, std::nullopt, text);
    return true;
}

Qt::ItemFlags URLQueryTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() == deleteColumn)
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

QVariant URLQueryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    if (section == nameColumn)
        return QStringLiteral("Name");
    if (section == valueColumn)
        return QStringLiteral("Value");
    return QString();
}

void URLQueryTableModel::removeRowAt(int row)
{
    if (row >= 0 && row < m_shown.size())
        m_form->removeQueryItem(m_shown.at(row));
}

void URLQueryTableModel::formRowsChanged()
{
    const QList<URLQueryParameter> &rows = m_form->queryItems();
    bool sameRows = rows.size() == m_shown.size();
    for (qsizetype i = 0; sameRows && i < rows.size(); ++i)
        sameRows = rows[i].id == m_shown[i].id;
    if (!sameRows) {
        // New identities (a parse, an added or removed row): the table starts over.
        beginResetModel();
        m_shown = rows;
        endResetModel();
        return;
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows[i] == m_shown[i])
            continue;
        m_shown[i] = rows[i];
        Q_EMIT dataChanged(index(int(i), nameColumn), index(int(i), valueColumn));
    }
}
