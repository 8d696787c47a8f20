#pragma once

#include "Modules/Data/CSV/CSVCellSelection.h"
#include "Modules/Data/CSV/CSVDocument.h"

#include <QList>
#include <QTimer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

// The find bar over the CSV grid: a case-insensitive search of the cells, 0.3 seconds after the
// query or the document changes, run on the thread pool over a copy of the document; "n of m",
// next and previous, Done. Owned by the editor screen; main thread.
class CSVFindBar final : public QWidget
{
    Q_OBJECT
public:
    enum class Action { focus, next, previous };
    static constexpr int kSearchDelayMs = 300;

    explicit CSVFindBar(QWidget *parent = nullptr);

    std::function<std::optional<CSVDocument>()> source;
    std::function<void(std::optional<CSVCellCoordinate>)> onSelect;
    std::function<void()> onClose;

    void perform(Action action);
    // The document changed: a shown query searches again.
    void setRevision(qint64 revision);
    void clearSearch();
    [[nodiscard]] QString statusText() const;
    [[nodiscard]] QLineEdit *field() const { return m_field; }
    [[nodiscard]] const QList<CSVCellCoordinate> &matches() const { return m_matches; }

private:
    void scheduleSearch(int delayMs);
    void step(bool forward);
    void updateStatus();

    QLineEdit *m_field;
    QLabel *m_status;
    QTimer m_timer;
    QList<CSVCellCoordinate> m_matches;
    int m_selectedIndex = 0;
    bool m_isSearching = false;
    QUuid m_searchID;
    qint64 m_revision = 0;
    std::optional<qint64> m_searchedRevision;
};
