#include "Modules/Data/JSON/JSONTableModel.h"

JSONTableModel::JSONTableModel(QObject *parent) : QAbstractListModel(parent) {}

JSONTableModel::~JSONTableModel() = default;

void JSONTableModel::setOnCollapsedNodesChanged(std::function<void(const QSet<qint64> &)> callback)
{
    m_onCollapsedNodesChanged = std::move(callback);
}

bool JSONTableModel::needsReload(qint64 treeVersion, const QSet<qint64> &collapsed,
                                 const QString &configurationID) const
{
    return !m_lastReloadedTreeVersion || *m_lastReloadedTreeVersion != treeVersion
           || collapsed != m_lastReloadedCollapsedNodes || configurationID != m_lastReloadedConfigurationID;
}

bool JSONTableModel::update(const JSONTreeDocument &document, qint64 treeVersion,
                            const QSet<qint64> &collapsed, const QString &configurationID,
                            const JSONTheme &theme)
{
    if (!needsReload(treeVersion, collapsed, configurationID))
        return false;
    m_document = document;
    m_theme = theme;
    m_collapsedNodes = collapsed;
    rebuild();
    m_lastReloadedTreeVersion = treeVersion;
    m_lastReloadedCollapsedNodes = collapsed;
    m_lastReloadedConfigurationID = configurationID;
    return true;
}

void JSONTableModel::rebuild()
{
    beginResetModel();
    m_visibleIDs.clear();
    if (m_document.nodeCount() > 0) {
        // Pre-order without recursion: a collapsed node's subtree is skipped in one jump.
        const qint64 count = m_document.nodeCount();
        qint64 id = JSONTreeDocument::rootID;
        while (id < count) {
            m_visibleIDs.push_back(quint32(id));
            id = m_collapsedNodes.contains(id) ? m_document.subtreeEnd(id) : id + 1;
        }
    }
    endResetModel();
}

std::vector<FlattenedNode> JSONTableModel::calculateVisibleNodes(const JSONTreeDocument &document,
                                                                 const QSet<qint64> &collapsed)
{
    JSONTableModel model;
    model.update(document, 0, collapsed, {}, {});
    std::vector<FlattenedNode> rows;
    rows.reserve(model.m_visibleIDs.size());
    for (int row = 0; row < model.rowCount(); ++row)
        rows.push_back(model.flattenedNode(row));
    return rows;
}

int JSONTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_visibleIDs.size());
}

QVariant JSONTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::DisplayRole)
        return formatNodeValue(m_visibleIDs[std::size_t(index.row())]).first;
    return {};
}

FlattenedNode JSONTableModel::flattenedNode(int row) const
{
    const qint64 id = m_visibleIDs.at(std::size_t(row));
    FlattenedNode node{id, 0, m_document.parentID(id)};
    for (auto parent = node.parentID; parent; parent = m_document.parentID(*parent))
        ++node.level;
    return node;
}

std::optional<int> JSONTableModel::rowOf(qint64 id) const
{
    const auto found = std::lower_bound(m_visibleIDs.begin(), m_visibleIDs.end(), quint32(id));
    if (found == m_visibleIDs.end() || qint64(*found) != id)
        return std::nullopt;
    return int(found - m_visibleIDs.begin());
}

JSONTableModel::RowPresentation JSONTableModel::presentation(int row) const
{
    RowPresentation presentation;
    presentation.node = flattenedNode(row);
    const qint64 id = presentation.node.id;
    presentation.hasChildren = m_document.hasChildren(id);
    presentation.isCollapsed = m_collapsedNodes.contains(id);
    presentation.key = formatNodeKey(id);
    std::tie(presentation.value, presentation.valueColor) = formatNodeValue(id);
    presentation.typeSignature = typeSignature(id);
    presentation.iconName = iconName(id);
    return presentation;
}

QList<JSONTableModel::TextPart> JSONTableModel::formatNodeKey(qint64 id) const
{
    const auto parent = m_document.parentID(id);
    if (!parent)
        return {{QStringLiteral("$"), m_theme.startColor}};
    if (m_document.type(*parent) == JSONType::array) {
        const auto index = m_document.arrayIndex(id);
        if (!index)
            return {};
        return {{QStringLiteral("["), m_theme.punctuationColor},
                {QString::number(*index), m_theme.keyColor},
                {QStringLiteral("]"), m_theme.punctuationColor}};
    }
    const auto key = m_document.key(id);
    if (!key)
        return {};
    if (m_document.type(id) == JSONType::array)
        return {{*key, m_theme.keyColor}};
    return {{*key, m_theme.keyColor}, {QStringLiteral(": "), m_theme.punctuationColor}};
}

std::pair<QString, QColor> JSONTableModel::formatNodeValue(qint64 id) const
{
    const TextRange range = m_document.valueRange(id);
    const bool hasChildren = m_document.hasChildren(id);
    switch (m_document.type(id)) {
    case JSONType::array:
        if (hasChildren)
            return {u'[' + QString::number(m_document.childCount(id)) + u']', Qt::transparent};
        break;
    case JSONType::object:
        if (hasChildren)
            return {QString(), Qt::transparent};
        break;
    case JSONType::string: return {m_document.sourcePreview(range, 1024), m_theme.stringColor};
    case JSONType::number: return {m_document.sourceText(range), m_theme.numberColor};
    case JSONType::boolean: return {m_document.sourceText(range), m_theme.booleanColor};
    case JSONType::null: return {QStringLiteral("null"), m_theme.nullColor};
    case JSONType::unknown: break;
    }
    return {QString(), Qt::black};
}

QString JSONTableModel::typeSignature(qint64 id) const
{
    switch (m_document.type(id)) {
    case JSONType::object:
        return QStringLiteral("object {") + QString::number(m_document.childCount(id)) + u'}';
    case JSONType::array:
        return QStringLiteral("array [") + QString::number(m_document.childCount(id)) + u']';
    default: return jsonTypeName(m_document.type(id));
    }
}

QString JSONTableModel::iconName(qint64 id) const
{
    switch (m_document.type(id)) {
    case JSONType::object: return QStringLiteral("curlybraces");
    case JSONType::array: return QStringLiteral("list.bullet");
    case JSONType::string:
        return m_document.sourcePreview(m_document.valueRange(id), 16).startsWith(u"\"https://")
                   ? QStringLiteral("globe")
                   : QStringLiteral("text.quote");
    case JSONType::number: return QStringLiteral("number");
    case JSONType::boolean: return QStringLiteral("checkmark.square");
    case JSONType::null: return QStringLiteral("xmark.square");
    case JSONType::unknown: break;
    }
    return QStringLiteral("questionmark.square");
}

void JSONTableModel::applyCollapsed(const QSet<qint64> &collapsed)
{
    m_collapsedNodes = collapsed;
    if (m_onCollapsedNodesChanged)
        m_onCollapsedNodesChanged(collapsed);
    rebuild();
    // The update that follows the binding change must not rebuild a second time.
    m_lastReloadedCollapsedNodes = collapsed;
}

void JSONTableModel::toggleNode(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    const qint64 id = m_visibleIDs[std::size_t(row)];
    QSet<qint64> collapsed = m_collapsedNodes;
    if (!collapsed.remove(id))
        collapsed.insert(id);
    applyCollapsed(collapsed);
}

void JSONTableModel::expandAllChildren(qint64 id)
{
    if (!m_document.isValidID(id))
        return;
    applyCollapsed(QSet<qint64>(m_collapsedNodes).subtract(m_document.collectNodeIds(id)));
}

void JSONTableModel::collapseAllChildren(qint64 id)
{
    if (!m_document.isValidID(id))
        return;
    applyCollapsed(QSet<qint64>(m_collapsedNodes).unite(m_document.collectNodeIds(id)));
}

std::optional<QString> JSONTableModel::nodeJSON(qint64 id) const
{
    if (!m_document.isValidID(id))
        return std::nullopt;
    return m_document.sourceText(m_document.valueRange(id));
}
