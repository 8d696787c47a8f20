#pragma once

#include "Modules/Data/CodeStatistics/CodeStatisticsResult.h"

#include <QAbstractTableModel>
#include <QLocale>

// The language table of a result: one row per language in the result's order, no sorting.
class CodeStatisticsTableModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { language, files, code, comments, blank, total, codePercent, columnCount_ };

    explicit CodeStatisticsTableModel(QObject *parent = nullptr);

    void setResult(const std::optional<CodeStatisticsResult> &result);
    // Numbers are written in LOCALE (the user's locale unless set).
    void setLocale(const QLocale &locale);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // "Language", "Files", "Code", "Comments", "Blank", "Total", "Code %".
    [[nodiscard]] static QString columnTitle(int column);
    // The column's least and ideal widths in points (the language column is flexible: 0, 0).
    [[nodiscard]] static std::pair<int, int> columnWidths(int column);

private:
    std::optional<CodeStatisticsResult> m_result;
    qint64 m_totalCode = 0;
    QLocale m_locale;
};
