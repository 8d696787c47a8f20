#pragma once

#include "Modules/Network/WebsiteAudit/WebsiteAuditFindingsTable.h"
#include "Modules/Network/WebsiteAudit/WebsiteAuditPanel.h"
#include "Modules/Network/WebsiteAudit/WebsiteAuditRecords.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class CenteredMessageView;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QSplitter;
class QToolButton;
class WebsiteAuditView;

// A badge row of a details pane: the badge's word on a capsule of COLOR, then the value.
struct WebsiteAuditBadgeRow
{
    QString label;
    QString value;
    QColor color;
    friend bool operator==(const WebsiteAuditBadgeRow &, const WebsiteAuditBadgeRow &) = default;
};

// What the details pane of the selected row shows. The pane is rebuilt only when this changes,
// so a crawl's progress leaves an open pane (its scroll position, a text selection) alone.
struct WebsiteAuditDetails
{
    QString address;
    // The header shows the address as a live address cell; without tooltips, as a headline.
    QString openHelp;
    QString copyHelp;
    QString closeHelp;
    // Under the address in the header block.
    QList<WebsiteAuditBadgeRow> headerBadges;
    // A form: the "Issue" row, then label and value facts.
    std::optional<WebsiteAuditBadgeRow> issue;
    QList<std::pair<QString, QString>> facts;
    // Or a table filling the rest of the pane, with a message over it while it is empty.
    QList<WebsiteAuditTableColumn> tableColumns;
    QList<WebsiteAuditTableRow> tableRows;
    QString emptyTableMessage;

    friend bool operator==(const WebsiteAuditDetails &, const WebsiteAuditDetails &) = default;
};

// One finding panel's texts, rows and actions, read afresh at every refresh of the screen.
struct WebsiteAuditFindingsPanelDefinition
{
    WebsiteAuditPanel panel = WebsiteAuditPanel::links;
    QString heading;
    QList<WebsiteAuditTableColumn> columns;
    QString emptySymbol;
    int detailsMinimumHeight = 180;
    int detailsIdealHeight = 240;
    int detailsMaximumHeight = 340;

    std::function<QString()> summary;
    std::function<QString()> filterTitle;
    // The model's findings of this panel, whatever the filters: the menu needs some.
    std::function<bool()> hasFindings;
    std::function<bool()> allFiltersOn;
    // One per kind, in menu order: its label and whether it is on.
    std::function<QList<std::pair<QString, bool>>()> filterItems;
    std::function<void(int kind, bool on)> setFilter;
    std::function<void()> showAll;
    std::function<QList<WebsiteAuditTableRow>()> rows;
    std::function<QString()> emptyMessage;
    std::function<std::optional<QString>()> selection;
    std::function<void(const std::optional<QString> &)> setSelection;
    // The selected row's details; none closes the pane.
    std::function<std::optional<WebsiteAuditDetails>()> details;
};

// The Links, Metadata, Indexing and Images panels: a header with the summary, the filter menu
// and the export button, the findings table with its empty-state message, and the selected
// finding's details in a split under it. The screen's state is the only state.
class WebsiteAuditFindingsPanel final : public QWidget
{
    Q_OBJECT
public:
    WebsiteAuditFindingsPanel(WebsiteAuditView &screen,
                              WebsiteAuditFindingsPanelDefinition definition,
                              QWidget *parent = nullptr);

    // For tests and screenshots.
    [[nodiscard]] QLabel *summaryLabel() const { return m_summary; }
    [[nodiscard]] QToolButton *filterButton() const { return m_filterButton; }
    [[nodiscard]] QAction *showAllAction() const { return m_showAll; }
    [[nodiscard]] const QList<QAction *> &filterActions() const { return m_filterActions; }
    [[nodiscard]] QPushButton *exportButton() const { return m_export; }
    [[nodiscard]] WebsiteAuditFindingsTable *table() const { return m_table; }
    [[nodiscard]] CenteredMessageView *emptyMessageView() const { return m_empty; }
    // The details pane, none while no row is selected.
    [[nodiscard]] QWidget *detailsPane() const { return m_details; }
    [[nodiscard]] QSplitter *splitter() const { return m_split; }

    void refresh();

protected:
    void changeEvent(QEvent *event) override;

private:
    QWidget *buildList();
    QWidget *buildDetails(const WebsiteAuditDetails &details);
    void showDetails(const std::optional<WebsiteAuditDetails> &details);

    WebsiteAuditView &m_screen;
    WebsiteAuditFindingsPanelDefinition m_definition;
    QSplitter *m_split = nullptr;
    QLabel *m_summary = nullptr;
    QToolButton *m_filterButton = nullptr;
    QMenu *m_filterMenu = nullptr;
    QAction *m_showAll = nullptr;
    QList<QAction *> m_filterActions;
    QPushButton *m_export = nullptr;
    WebsiteAuditFindingsTable *m_table = nullptr;
    CenteredMessageView *m_empty = nullptr;
    QPointer<QWidget> m_details;
    std::optional<WebsiteAuditDetails> m_shownDetails;
};
