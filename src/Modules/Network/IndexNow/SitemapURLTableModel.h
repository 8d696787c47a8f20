#pragma once

#include <QAbstractTableModel>

class IndexNowViewModel;

// The IndexNow tool's table: one row per sitemap entry in the parser's order, no sorting.
class SitemapURLTableModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { url, status, lastModified, lastSubmitted, columnCount_ };

    explicit SitemapURLTableModel(IndexNowViewModel *model, QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                      int role) const override;

    // "URL", "Status", "Last Modified", "Last Submitted".
    [[nodiscard]] static QString columnTitle(int column);

private:
    void urlsChanged();

    IndexNowViewModel *m_model;
    int m_rows = 0;
};
