#include "Modules/Data/JSON/JSONTableView.h"

#include "Platform/IconProvider.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDebug>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHash>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

constexpr int indentPerLevel = 20;
constexpr int margin = 8;
constexpr int glyphSize = 16;
constexpr int spacing = 4;

} // namespace

// Paints one row from the model's presentation of it.
class JSONTableRowDelegate final : public QStyledItemDelegate
{
public:
    explicit JSONTableRowDelegate(JSONTableView *view) : QStyledItemDelegate(view), m_view(view) {}

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return {100, rowHeight()};
    }

    [[nodiscard]] int rowHeight() const { return std::max(12, int(std::lround(m_view->rowFont().pointSizeF() * 1.85))); }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const JSONTableModel *model = m_view->tableModel();
        const auto row = model->presentation(index.row());
        painter->save();
        painter->setFont(m_view->rowFont());
        const QRect rect = option.rect;
        int x = rect.left() + margin + row.node.level * indentPerLevel;
        const int glyphTop = rect.top() + (rect.height() - glyphSize) / 2;
        const QColor glyphColor = option.palette.color(QPalette::PlaceholderText);
        if (row.hasChildren) {
            const QString chevron = row.isCollapsed ? QStringLiteral("chevron.right") : QStringLiteral("chevron.down");
            icon(chevron, glyphColor).paint(painter, QRect(x, glyphTop, glyphSize, glyphSize));
        }
        x += glyphSize + spacing;
        icon(row.iconName, glyphColor).paint(painter, QRect(x, glyphTop, glyphSize, glyphSize));
        x += glyphSize + spacing;

        const QFontMetrics metrics(m_view->rowFont());
        int keyWidth = 0;
        for (const auto &part : row.key)
            keyWidth += metrics.horizontalAdvance(part.text);
        // The type signature on the right, in the tertiary label colour; a key too long for
        // the row pushes it along rather than being drawn over it.
        const int typeWidth = metrics.horizontalAdvance(row.typeSignature);
        const int keyEnd = x + keyWidth + (row.key.isEmpty() ? 0 : spacing);
        const int typeLeft = std::max(rect.right() - margin - typeWidth, keyEnd + spacing);
        QColor tertiary = option.palette.color(QPalette::Text);
        tertiary.setAlphaF(0.35);
        painter->setPen(tertiary);
        painter->drawText(QRect(typeLeft, rect.top(), typeWidth + 1, rect.height()),
                          Qt::AlignVCenter | Qt::AlignRight, row.typeSignature);

        // Keys are never cut; the value takes what is left and is shortened in the middle only
        // when it does not fit.
        for (const auto &part : row.key) {
            painter->setPen(part.color);
            const int width = metrics.horizontalAdvance(part.text);
            painter->drawText(QRect(x, rect.top(), width + 1, rect.height()), Qt::AlignVCenter, part.text);
            x += width;
        }
        if (!row.key.isEmpty())
            x += spacing;
        const int available = typeLeft - spacing - x;
        if (available > 0 && !row.value.isEmpty() && row.valueColor.alpha() > 0) {
            painter->setPen(row.valueColor);
            const int valueWidth = metrics.horizontalAdvance(row.value);
            const QString value = valueWidth <= available
                ? row.value
                : metrics.elidedText(row.value, Qt::ElideMiddle, available);
            // One pixel of slack: a text exactly as wide as its box is not cut.
            painter->drawText(QRect(x, rect.top(), available + 1, rect.height()), Qt::AlignVCenter,
                              value);
        }
        painter->restore();
    }

private:
    QIcon icon(const QString &name, const QColor &color) const
    {
        const QString key = name + u'|' + color.name(QColor::HexArgb);
        if (auto found = m_icons.constFind(key); found != m_icons.constEnd())
            return *found;
        const QIcon made = IconProvider::shared().icon(name, color);
        m_icons.insert(key, made);
        return made;
    }

    JSONTableView *m_view;
    mutable QHash<QString, QIcon> m_icons;
};

JSONTableView::JSONTableView(QWidget *parent) : QListView(parent)
{
    setObjectName(QStringLiteral("jsonTableView"));
    m_model = new JSONTableModel(this);
    setModel(m_model);
    m_delegate = new JSONTableRowDelegate(this);
    setItemDelegate(m_delegate);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::NoFrame);
    setViewportMargins(8, 8, 8, 8);
    setLook(QString(), 13, palette().color(QPalette::Base));
}

JSONTableView::~JSONTableView()
{
}

void JSONTableView::setLook(const QString &fontFamily, double fontSize, const QColor &background)
{
    QFont font(fontFamily);
    font.setPointSizeF(fontSize > 0 ? fontSize : 13);
    if (fontFamily.isEmpty() || !QFontInfo(font).exactMatch()) {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPointSizeF(fontSize > 0 ? fontSize : 13);
    }
    m_font = font;
    QPalette colours = palette();
    colours.setColor(QPalette::Base, background);
    colours.setColor(QPalette::Window, background);
    setPalette(colours);
    viewport()->setAutoFillBackground(true);
    // A new row height needs the layout to ask the delegate again.
    scheduleDelayedItemsLayout();
}

void JSONTableView::setOnSelectNode(std::function<void(const FlattenedNode &)> callback)
{
    m_onSelectNode = std::move(callback);
}

void JSONTableView::setOnActivateNode(std::function<void(const FlattenedNode &)> callback)
{
    m_onActivateNode = std::move(callback);
}

QRect JSONTableView::disclosureRect(int row) const
{
    const QRect rect = visualRect(m_model->index(row));
    const int level = m_model->flattenedNode(row).level;
    return {rect.left() + margin + level * indentPerLevel, rect.top(), glyphSize, rect.height()};
}

void JSONTableView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid()) {
        // Below the last row: the selection goes, without a callback.
        selectionModel()->clear();
        return;
    }
    if (m_model->presentation(index.row()).hasChildren && disclosureRect(index.row()).contains(event->position().toPoint())) {
        // The chevron flips the node and leaves the selection alone.
        const int row = index.row();
        const auto current = selectionModel()->currentIndex();
        const qint64 currentID = current.isValid() ? m_model->flattenedNode(current.row()).id : -1;
        m_model->toggleNode(row);
        if (currentID >= 0) {
            if (const auto restored = m_model->rowOf(currentID)) {
                const QSignalBlocker blocker(selectionModel());
                selectionModel()->setCurrentIndex(m_model->index(*restored), QItemSelectionModel::ClearAndSelect);
            }
        }
        return;
    }
    QListView::mousePressEvent(event);
}

void JSONTableView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid())
        return;
    QListView::mouseDoubleClickEvent(event);
    if (m_onActivateNode)
        m_onActivateNode(m_model->flattenedNode(index.row()));
}

void JSONTableView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QListView::currentChanged(current, previous);
    if (current.isValid() && current.row() < m_model->rowCount() && m_onSelectNode)
        m_onSelectNode(m_model->flattenedNode(current.row()));
}

void JSONTableView::copyNodeJSON(qint64 id)
{
    if (const auto text = m_model->nodeJSON(id)) {
        QApplication::clipboard()->clear();
        QApplication::clipboard()->setText(*text);
    }
}

QMenu *JSONTableView::makeContextMenu(qint64 id)
{
    auto *menu = new QMenu(this);
    menu->addAction(QStringLiteral("Copy JSON Value"), this, [this, id] { copyNodeJSON(id); });
    menu->addSeparator();
    menu->addAction(QStringLiteral("Expand All Children"), this, [this, id] { m_model->expandAllChildren(id); });
    menu->addAction(QStringLiteral("Collapse All Children"), this, [this, id] { m_model->collapseAllChildren(id); });
    return menu;
}

void JSONTableView::contextMenuEvent(QContextMenuEvent *event)
{
    // A scroll area hands the viewport's context menu events on in viewport coordinates.
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid())
        return;
    QMenu *menu = makeContextMenu(m_model->flattenedNode(index.row()).id);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
