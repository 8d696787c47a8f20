#pragma once

#include "Theme/JSONTheme.h"
#include "Modules/Data/JSON/JSONTreeDocument.h"

#include <QAbstractListModel>
#include <QColor>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// The rows of the tree tab's outline: one per visible node of a JSONTreeDocument, in pre-order,
// a collapsed node hiding its descendants. It computes what each row shows (the coloured key,
// the value and its colour, the type signature, the icon) and carries out the disclosure and
// "Expand/Collapse All Children" actions on the collapsed set, which belongs to the tree tab.
// Rows are recomputed only when the tree version, the collapsed set or the look changes.
// Main thread.
class JSONTableModel final : public QAbstractListModel
{
    Q_OBJECT

public:
    struct TextPart
    {
        QString text;
        QColor color;
        friend bool operator==(const TextPart &, const TextPart &) = default;
    };

    struct RowPresentation
    {
        FlattenedNode node;
        bool hasChildren = false;
        bool isCollapsed = false;
        QList<TextPart> key;
        QString value;
        QColor valueColor; // transparent: not drawn
        QString typeSignature;
        QString iconName; // a symbol name: "curlybraces", "list.bullet", "globe", ...
    };

    explicit JSONTableModel(QObject *parent = nullptr);
    ~JSONTableModel() override;

    // Takes the tab's latest state; the rows are rebuilt only when TREE_VERSION, COLLAPSED or
    // CONFIGURATION_ID differs from the last rebuild. Returns whether they were.
    bool update(const JSONTreeDocument &document, qint64 treeVersion, const QSet<qint64> &collapsed,
                const QString &configurationID, const JSONTheme &theme);
    [[nodiscard]] bool needsReload(qint64 treeVersion, const QSet<qint64> &collapsed,
                                   const QString &configurationID) const;

    // Called with the new collapsed set after a disclosure or menu action.
    void setOnCollapsedNodesChanged(std::function<void(const QSet<qint64> &)> callback);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;

    [[nodiscard]] const JSONTreeDocument &document() const { return m_document; }
    [[nodiscard]] const QSet<qint64> &collapsedNodes() const { return m_collapsedNodes; }
    [[nodiscard]] qsizetype visibleCount() const { return qsizetype(m_visibleIDs.size()); }
    [[nodiscard]] FlattenedNode flattenedNode(int row) const;
    [[nodiscard]] std::optional<int> rowOf(qint64 id) const;
    [[nodiscard]] RowPresentation presentation(int row) const;

    // The visible rows from the root, in display order.
    [[nodiscard]] static std::vector<FlattenedNode> calculateVisibleNodes(const JSONTreeDocument &document,
                                                                          const QSet<qint64> &collapsed);

    // Disclosure button: flips the row's node in the collapsed set.
    void toggleNode(int row);
    void expandAllChildren(qint64 id);
    void collapseAllChildren(qint64 id);
    // "Copy JSON Value": the node's value exactly as written; nothing for an invalid id.
    [[nodiscard]] std::optional<QString> nodeJSON(qint64 id) const;

    [[nodiscard]] QList<TextPart> formatNodeKey(qint64 id) const;
    [[nodiscard]] std::pair<QString, QColor> formatNodeValue(qint64 id) const;
    [[nodiscard]] QString typeSignature(qint64 id) const;
    [[nodiscard]] QString iconName(qint64 id) const;

private:
    void rebuild();
    void applyCollapsed(const QSet<qint64> &collapsed);

    JSONTreeDocument m_document;
    JSONTheme m_theme;
    QSet<qint64> m_collapsedNodes;
    std::vector<quint32> m_visibleIDs;
    std::optional<qint64> m_lastReloadedTreeVersion;
    QSet<qint64> m_lastReloadedCollapsedNodes;
    QString m_lastReloadedConfigurationID;
    std::function<void(const QSet<qint64> &)> m_onCollapsedNodesChanged;
};
