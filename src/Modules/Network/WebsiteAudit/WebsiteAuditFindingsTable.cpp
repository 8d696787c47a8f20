#include "Modules/Network/WebsiteAudit/WebsiteAuditFindingsTable.h"
#include "Modules/Network/WebsiteAudit/WebsiteAuditPanelText.h"

#include "Modules/Network/WebsiteAudit/HoverURLActionCell.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHash>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace {

QIcon dotIcon(const QColor &color)
{
    static QHash<QRgb, QIcon> icons;
    const auto found = icons.constFind(color.rgba());
    if (found != icons.cend())
        return *found;
    QPixmap pixmap(QSize(21, 21));
    pixmap.setDevicePixelRatio(3);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(0, 0, 7, 7));
    painter.end();
    return *icons.insert(color.rgba(), QIcon(pixmap));
}

// Elides each column its own way, and leaves the text of the cell that holds the live address
// cell to that cell.
class TableDelegate final : public QStyledItemDelegate
{
public:
    TableDelegate(const QList<WebsiteAuditTableColumn> &columns, QAbstractItemView *view)
        : QStyledItemDelegate(view), m_columns(columns), m_view(view)
    { }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        if (index.column() < m_columns.size())
            item.textElideMode = m_columns.at(index.column()).elide;
        if (m_view->indexWidget(index))
            item.text.clear();
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
    }

private:
    QList<WebsiteAuditTableColumn> m_columns;
    QAbstractItemView *m_view;
};

} // namespace

class WebsiteAuditFindingsTableModel final : public QAbstractTableModel
{
public:
    WebsiteAuditFindingsTableModel(const QList<WebsiteAuditTableColumn> &columns, QObject *parent)
        : QAbstractTableModel(parent), m_columns(columns)
    { }

    int rowCount(const QModelIndex &parent) const override
    {
        return parent.isValid() ? 0 : int(rows.size());
    }
    int columnCount(const QModelIndex &parent) const override
    {
        return parent.isValid() ? 0 : int(m_columns.size());
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_columns.size())
            return m_columns.at(section).title;
        return {};
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= rows.size())
            return {};
        const QList<WebsiteAuditTableCell> &cells = rows.at(index.row()).cells;
        if (index.column() >= cells.size())
            return {};
        const WebsiteAuditTableCell &cell = cells.at(index.column());
        switch (role) {
        case Qt::DisplayRole:
            return cell.text.isEmpty() && m_columns.at(index.column()).isAddress() ? WebsiteAuditPanelText::absent()
                                                                                   : cell.text;
        case Qt::ToolTipRole:
            return cell.toolTip.isEmpty() ? QVariant() : QVariant(cell.toolTip);
        case Qt::DecorationRole:
            return cell.dot ? QVariant(dotIcon(*cell.dot)) : QVariant();
        default:
            return {};
        }
    }

    void replace(QList<WebsiteAuditTableRow> newRows)
    {
        beginResetModel();
        rows = std::move(newRows);
        endResetModel();
    }

    QList<WebsiteAuditTableRow> rows;

private:
    QList<WebsiteAuditTableColumn> m_columns;
};

WebsiteAuditFindingsTable::WebsiteAuditFindingsTable(QList<WebsiteAuditTableColumn> columns,
                                                     bool selectable, QWidget *parent)
    : QTableView(parent),
      m_columns(std::move(columns)),
      m_model(new WebsiteAuditFindingsTableModel(m_columns, this))
{
    setModel(m_model);
    setItemDelegate(new TableDelegate(m_columns, this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(selectable ? QAbstractItemView::SingleSelection
                                : QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setFrameShape(QFrame::NoFrame);
    setShowGrid(false);
    setAlternatingRowColors(true);
    setWordWrap(false);
    setMouseTracking(true);
    setIconSize(QSize(7, 7));
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 10);

    QHeaderView *header = horizontalHeader();
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setHighlightSections(false);
    header->setSectionsClickable(false);
    header->setSectionsMovable(false);
    header->setMinimumSectionSize(20);
    for (int column = 0; column < m_columns.size(); ++column) {
        const WebsiteAuditTableColumn &spec = m_columns.at(column);
        if (spec.isFlexible()) {
            header->setSectionResizeMode(column, QHeaderView::Stretch);
        } else {
            header->setSectionResizeMode(column, QHeaderView::Interactive);
            header->resizeSection(column, spec.idealWidth);
        }
    }
    connect(header, &QHeaderView::sectionResized, this, &WebsiteAuditFindingsTable::clampSection);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // The live cell takes the selection's text colour when it paints.
        if (m_hoverCell)
            m_hoverCell->update();
        if (!m_applying)
            Q_EMIT rowSelected(selectedID());
    });
}

WebsiteAuditFindingsTable::~WebsiteAuditFindingsTable() = default;

const QList<WebsiteAuditTableRow> &WebsiteAuditFindingsTable::rows() const
{
    return m_model->rows;
}

void WebsiteAuditFindingsTable::setRows(QList<WebsiteAuditTableRow> rows)
{
    if (rows == m_model->rows)
        return;
    const std::optional<QString> selected = selectedID();
    const int scroll = verticalScrollBar()->value();
    dropHoverCell();
    m_applying = true;
    m_model->replace(std::move(rows));
    m_applying = false;
    setSelectedID(selected);
    verticalScrollBar()->setValue(scroll);
}

void WebsiteAuditFindingsTable::setSelectedID(const std::optional<QString> &id)
{
    if (selectedID() == id)
        return;
    m_applying = true;
    selectionModel()->clearSelection();
    if (id) {
        for (int row = 0; row < m_model->rows.size(); ++row) {
            if (m_model->rows.at(row).id == *id) {
                selectionModel()->select(m_model->index(row, 0),
                                         QItemSelectionModel::ClearAndSelect
                                             | QItemSelectionModel::Rows);
                selectionModel()->setCurrentIndex(m_model->index(row, 0),
                                                  QItemSelectionModel::NoUpdate);
                break;
            }
        }
    }
    m_applying = false;
}

std::optional<QString> WebsiteAuditFindingsTable::selectedID() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    if (rows.isEmpty() || rows.first().row() >= m_model->rows.size())
        return std::nullopt;
    return m_model->rows.at(rows.first().row()).id;
}

void WebsiteAuditFindingsTable::hoverAt(int row, int column)
{
    const QModelIndex index = m_model->index(row, column);
    if (index == m_hoverIndex && m_hoverCell)
        return;
    dropHoverCell();
    if (!index.isValid() || !m_columns.at(column).isAddress())
        return;
    const QString url = m_model->rows.at(row).cells.value(column).text;
    if (url.isEmpty())
        return;
    const WebsiteAuditTableColumn &spec = m_columns.at(column);
    auto *cell = new HoverURLActionCell(url, spec.openHelp, spec.copyHelp);
    cell->setContentsMargins(3, 0, 3, 0);
    m_hoverIndex = index;
    m_hoverCell = cell;
    setIndexWidget(index, cell);
    cell->pointerEntered();
}

void WebsiteAuditFindingsTable::mouseMoveEvent(QMouseEvent *event)
{
    QTableView::mouseMoveEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid())
        hoverAt(index.row(), index.column());
    else
        dropHoverCell();
}

bool WebsiteAuditFindingsTable::viewportEvent(QEvent *event)
{
    // Moving onto the live cell keeps the pointer inside the viewport; leaving it does not.
    if (event->type() == QEvent::Leave)
        dropHoverCell();
    return QTableView::viewportEvent(event);
}

void WebsiteAuditFindingsTable::dropHoverCell()
{
    if (m_hoverIndex.isValid())
        setIndexWidget(m_hoverIndex, nullptr);
    else if (m_hoverCell)
        m_hoverCell->deleteLater();
    m_hoverIndex = QPersistentModelIndex();
    m_hoverCell = nullptr;
}

void WebsiteAuditFindingsTable::clampSection(int section, int, int newSize)
{
    if (section >= m_columns.size() || m_columns.at(section).isFlexible())
        return;
    const WebsiteAuditTableColumn &spec = m_columns.at(section);
    const int clamped = std::clamp(newSize, spec.minimumWidth, spec.maximumWidth);
    if (clamped != newSize)
        horizontalHeader()->resizeSection(section, clamped);
}

HoverURLActionCell *WebsiteAuditFindingsTable::hoverCell() const
{
    return m_hoverCell;
}
