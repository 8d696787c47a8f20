#include "Modules/Network/IndexNow/SitemapURLTableModel.h"

#include "Modules/Network/IndexNow/IndexNowViewModel.h"

SitemapURLTableModel::SitemapURLTableModel(IndexNowViewModel *model, QObject *parent)
    : QAbstractTableModel(parent), m_model(model),
      m_rows(int(std::min<qsizetype>(model->sitemapParser().urls().size(), INT_MAX)))
{
    connect(&model->sitemapParser(), &SitemapParser::urlsChanged, this,
            &SitemapURLTableModel::urlsChanged);
    connect(model, &IndexNowViewModel::rowsChanged, this, [this] {
        if (m_rows > 0)
            Q_EMIT dataChanged(index(0, status), index(m_rows - 1, lastSubmitted));
    });
}

void SitemapURLTableModel::urlsChanged()
{
    const int rows = int(std::min<qsizetype>(m_model->sitemapParser().urls().size(), INT_MAX));
    if (rows == m_rows) {
        // Statuses rewritten in place: the view keeps its scroll position.
        if (rows > 0)
            Q_EMIT dataChanged(index(0, 0), index(rows - 1, columnCount_ - 1));
        return;
    }
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

int SitemapURLTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int SitemapURLTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columnCount_;
}

QVariant SitemapURLTableModel::data(const QModelIndex &index, int role) const
{
    const QList<SitemapURL> &rows = m_model->sitemapParser().urls();
    if (!index.isValid() || index.row() >= m_rows || index.row() >= rows.size())
        return {};
    const SitemapURL &row = rows.at(index.row());
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case url:
            return row.url;
        case status:
            return row.status;
        case lastModified:
            return m_model->lastModifiedText(row);
        case lastSubmitted:
            return m_model->lastSubmittedText(row);
        default:
            return {};
        }
    }
    if (role == Qt::ToolTipRole) {
        if (index.column() == url)
            return row.url;
        // Why the endpoint refused the run's latest failed chunk (a wrong key, a host mismatch).
        if (index.column() == status && row.status == QLatin1String("Failed")) {
            const QString &why = m_model->sitemapSubmitter().failureMessage();
            if (!why.isEmpty())
                return why;
        }
    }
    return {};
}

QVariant SitemapURLTableModel::headerData(int section, Qt::Orientation orientation,
                                          int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return columnTitle(section);
}

QString SitemapURLTableModel::columnTitle(int column)
{
    switch (column) {
    case url:
        return QStringLiteral("URL");
    case status:
        return QStringLiteral("Status");
    case lastModified:
        return QStringLiteral("Last Modified");
    case lastSubmitted:
        return QStringLiteral("Last Submitted");
    default:
        return {};
    }
}
