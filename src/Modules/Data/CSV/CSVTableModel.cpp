#include "Modules/Data/CSV/CSVTableModel.h"

CSVTableModel::CSVTableModel(std::function<const CSVDocument &()> source,
                             std::function<bool(qint64, qint64, const QString &)> commit,
                             QObject *parent)
    : QAbstractTableModel(parent), m_source(std::move(source)), m_commit(std::move(commit))
{ }

bool CSVTableModel::apply(Mode mode)
{
    const CSVDocument &document = m_source();
    const QStringList headers = mode == Mode::Placeholder
        ? QStringList(kPlaceholderColumns, QString())
        : document.headers;
    const qint64 rows = mode == Mode::Placeholder ? kPlaceholderRows : document.rows.size();
    if (mode == m_mode && headers == m_shownHeaders && rows == m_shownRows)
        return false;
    beginResetModel();
    m_mode = mode;
    m_shownHeaders = headers;
    m_shownRows = rows;
    endResetModel();
    return true;
}

void CSVTableModel::reload()
{
    beginResetModel();
    const CSVDocument &document = m_source();
    m_shownHeaders = m_mode == Mode::Placeholder ? QStringList(kPlaceholderColumns, QString())
                                                 : document.headers;
    m_shownRows = m_mode == Mode::Placeholder ? kPlaceholderRows : document.rows.size();
    endResetModel();
}

void CSVTableModel::insertDataRow(int position, const std::function<void()> &mutate)
{
    beginInsertRows(QModelIndex(), position, position);
    mutate();
    m_shownRows = m_source().rows.size();
    endInsertRows();
}

void CSVTableModel::removeDataRow(int position, const std::function<void()> &mutate)
{
    beginRemoveRows(QModelIndex(), position, position);
    mutate();
    m_shownRows = m_source().rows.size();
    endRemoveRows();
}

void CSVTableModel::cellsChanged(qint64 minRow, qint64 minColumn, qint64 maxRow, qint64 maxColumn)
{
    if (maxRow < minRow || maxColumn < minColumn)
        return;
    Q_EMIT dataChanged(index(int(minRow), int(minColumn + 1)),
                       index(int(maxRow), int(maxColumn + 1)));
}

qint64 CSVTableModel::dataRowCount() const
{
    return m_shownRows < 0 ? 0 : m_shownRows;
}

qint64 CSVTableModel::dataColumnCount() const
{
    return m_shownHeaders.size();
}

int CSVTableModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return int(dataRowCount() + (hasExtraRow() ? 1 : 0));
}

int CSVTableModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return int(1 + dataColumnCount() + (hasAddColumn() ? 1 : 0));
}

bool CSVTableModel::isDataCell(const QModelIndex &index) const
{
    return index.isValid() && m_mode != Mode::Placeholder && index.column() >= 1
        && index.column() <= dataColumnCount() && index.row() < dataRowCount();
}

QVariant CSVTableModel::data(const QModelIndex &index, int role) const
{
    if (!isDataCell(index))
        return {};
    if (role == Qt::DisplayRole) {
        QString text = m_source().cell(index.row(), index.column() - 1);
        // One line per cell: line breaks show as a return symbol.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\u21B5"));
        text.replace(QLatin1Char('\n'), QChar(0x21B5));
        text.replace(QLatin1Char('\r'), QChar(0x21B5));
        return text;
    }
    if (role == Qt::EditRole)
        return m_source().cell(index.row(), index.column() - 1);
    return {};
}

QVariant CSVTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    if (section >= 1 && section <= dataColumnCount())
        return m_shownHeaders.at(section - 1);
    return QString();
}

Qt::ItemFlags CSVTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled;
    if (m_mode == Mode::Document && isDataCell(index))
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool CSVTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || m_mode != Mode::Document || !isDataCell(index))
        return false;
    const bool changed = m_commit(index.row(), index.column() - 1, value.toString());
    if (changed)
        Q_EMIT dataChanged(index, index);
    return changed;
}
