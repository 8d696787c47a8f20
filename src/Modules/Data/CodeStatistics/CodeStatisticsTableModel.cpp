#include "Modules/Data/CodeStatistics/CodeStatisticsTableModel.h"

#include "Modules/Data/CodeStatistics/CodeStatisticsViewModel.h"

CodeStatisticsTableModel::CodeStatisticsTableModel(QObject *parent) : QAbstractTableModel(parent) {}

void CodeStatisticsTableModel::setResult(const std::optional<CodeStatisticsResult> &result)
{
    beginResetModel();
    m_result = result;
    m_totalCode = result ? result->codeLines() : 0;
    endResetModel();
}

void CodeStatisticsTableModel::setLocale(const QLocale &locale)
{
    beginResetModel();
    m_locale = locale;
    endResetModel();
}

int CodeStatisticsTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_result ? 0 : int(m_result->languages.size());
}

int CodeStatisticsTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columnCount_;
}

QVariant CodeStatisticsTableModel::data(const QModelIndex &index, int role) const
{
    if (!m_result || !index.isValid() || index.row() >= m_result->languages.size())
        return {};
    const CodeLanguageStatistics &row = m_result->languages.at(index.row());
    if (role == Qt::TextAlignmentRole) {
        return index.column() == language ? int(Qt::AlignLeading | Qt::AlignVCenter)
                                          : int(Qt::AlignTrailing | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole)
        return {};
    const auto integer = [&](qint64 value) { return CodeStatisticsViewModel::integerText(value, m_locale); };
    switch (index.column()) {
    case language: return row.language;
    case files: return integer(row.files);
    case code: return integer(row.codeLines);
    case comments: return integer(row.commentLines);
    case blank: return integer(row.blankLines);
    case total: return integer(row.totalLines());
    case codePercent: {
        const double fraction = m_totalCode > 0 ? double(row.codeLines) / double(m_totalCode) : 0.0;
        return CodeStatisticsViewModel::percentText(fraction, m_locale);
    }
    default: return {};
    }
}

QVariant CodeStatisticsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return columnTitle(section);
    if (role == Qt::TextAlignmentRole)
        return section == language ? int(Qt::AlignLeading | Qt::AlignVCenter)
                                   : int(Qt::AlignTrailing | Qt::AlignVCenter);
    return {};
}

QString CodeStatisticsTableModel::columnTitle(int column)
{
    switch (column) {
    case language: return QStringLiteral("Language");
    case files: return QStringLiteral("Files");
    case code: return QStringLiteral("Code");
    case comments: return QStringLiteral("Comments");
    case blank: return QStringLiteral("Blank");
    case total: return QStringLiteral("Total");
    case codePercent: return QStringLiteral("Code %");
    default: return {};
    }
}

std::pair<int, int> CodeStatisticsTableModel::columnWidths(int column)
{
    switch (column) {
    case files: return {55, 70};
    case code: return {65, 85};
    case comments: return {75, 95};
    case blank: return {65, 85};
    case total: return {65, 85};
    case codePercent: return {70, 85};
    default: return {0, 0};
    }
}
