#pragma once

#include <QColor>
#include <QList>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QString>
#include <QTableView>

#include <optional>

class HoverURLActionCell;
class WebsiteAuditFindingsTableModel;

// One column of an audit table. Widths in points; a column without widths takes the free room.
struct WebsiteAuditTableColumn
{
    QString title;
    int minimumWidth = 0;
    int idealWidth = 0;
    int maximumWidth = 0;
    Qt::TextElideMode elide = Qt::ElideRight;
    // Address columns: the hovered cell becomes a HoverURLActionCell with these tooltips.
    QString openHelp;
    QString copyHelp;

    [[nodiscard]] bool isFlexible() const { return idealWidth == 0; }
    friend bool operator==(const WebsiteAuditTableColumn &, const WebsiteAuditTableColumn &) = default;
    [[nodiscard]] bool isAddress() const { return !openHelp.isEmpty(); }
};

struct WebsiteAuditTableCell
{
    QString text; // an address column's address; empty there shows "—"
    QString toolTip;
    std::optional<QColor> dot; // a 7-point status dot before the text
    friend bool operator==(const WebsiteAuditTableCell &, const WebsiteAuditTableCell &) = default;
};

struct WebsiteAuditTableRow
{
    QString id;
    QList<WebsiteAuditTableCell> cells;
    friend bool operator==(const WebsiteAuditTableRow &, const WebsiteAuditTableRow &) = default;
};

// The tables of the audit panels: unsortable, one row selectable at most, rows named by id.
// Only the cell under the pointer holds a live address cell, so a table of thousands of
// findings costs no more widgets than a table of ten.
class WebsiteAuditFindingsTable final : public QTableView
{
    Q_OBJECT
public:
    WebsiteAuditFindingsTable(QList<WebsiteAuditTableColumn> columns, bool selectable,
                              QWidget *parent = nullptr);
    ~WebsiteAuditFindingsTable() override;

    // Shows ROWS; unchanged rows leave the table, its scroll position and hover alone.
    void setRows(QList<WebsiteAuditTableRow> rows);
    [[nodiscard]] const QList<WebsiteAuditTableRow> &rows() const;
    [[nodiscard]] const QList<WebsiteAuditTableColumn> &columns() const { return m_columns; }
    // Selects the row named ID (none clears), without reporting it back.
    void setSelectedID(const std::optional<QString> &id);
    [[nodiscard]] std::optional<QString> selectedID() const;

    // The live address cell under the pointer, if any.
    [[nodiscard]] HoverURLActionCell *hoverCell() const;
    // Puts the live address cell on ROW and COLUMN as if the pointer had moved there.
    void hoverAt(int row, int column);

Q_SIGNALS:
    // The user picked a row (ID) or cleared the selection (none).
    void rowSelected(const std::optional<QString> &id);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    void clampSection(int section, int oldSize, int newSize);
    void dropHoverCell();

    QList<WebsiteAuditTableColumn> m_columns;
    WebsiteAuditFindingsTableModel *m_model;
    QPointer<HoverURLActionCell> m_hoverCell;
    QPersistentModelIndex m_hoverIndex;
    bool m_applying = false;
};
