#pragma once

#include "Components/TextViews/TextRange.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// The kind of a JSON value. The parser never produces `unknown`; views still handle it.
enum class JSONType : quint8 { object, array, string, number, boolean, null, unknown };

// "object", "array", "string", "number", "boolean", "null", "unknown".
[[nodiscard]] QString jsonTypeName(JSONType type);

// One node as a plain record: what callers read of a node of a JSONTreeDocument.
struct JSONTreeNode
{
    qint64 id = 0;
    std::optional<qint64> parentID;    // absent only for the root
    std::optional<QString> key;        // the decoded member name under an object
    std::optional<qint64> arrayIndex;  // the position under an array
    JSONType type = JSONType::unknown;
    TextRange valueRange;              // the value's literal text in the source (UTF-16 units)
    QList<qint64> children;            // members or elements, in source order

    [[nodiscard]] bool hasChildren() const { return !children.isEmpty(); }
    friend bool operator==(const JSONTreeNode &, const JSONTreeNode &) = default;
};

// One visible row of the outline: a node, its depth below the root and its parent.
struct FlattenedNode
{
    qint64 id = 0;
    int level = 0;
    std::optional<qint64> parentID;

    friend bool operator==(const FlattenedNode &, const FlattenedNode &) = default;
};

// A parsed JSON text as one flat array of nodes that keep where their values lie in the source.
// Ids are the nodes' indexes and follow a pre-order walk: a container's id is smaller than the
// ids of everything inside it, siblings' ids grow in source order, and the root is 0. Values
// are never copied or decoded (only keys are), and equal keys share one stored copy.
//
// The document is an immutable value, cheap to copy (the nodes are shared) and safe to hand
// between threads. Nodes are packed into 24 bytes each so that the outline of a large document
// stays within a small multiple of its text.
class JSONTreeDocument final
{
public:
    static constexpr qint64 rootID = 0;

    // A document without nodes.
    JSONTreeDocument();

    [[nodiscard]] const QString &source() const { return m_storage->source; }
    [[nodiscard]] qint64 nodeCount() const { return qint64(m_storage->nodes.size()); }
    [[nodiscard]] bool isValidID(qint64 id) const { return id >= 0 && id < nodeCount(); }

    // The record of a node; ID must be valid.
    [[nodiscard]] JSONTreeNode node(qint64 id) const;
    // Every node as a record, in id order (tests, small documents).
    [[nodiscard]] std::vector<JSONTreeNode> nodes() const;

    // Direct reads of one node; ID must be valid.
    [[nodiscard]] JSONType type(qint64 id) const { return JSONType(packed(id).childCountAndType >> typeShift); }
    [[nodiscard]] std::optional<qint64> parentID(qint64 id) const;
    [[nodiscard]] std::optional<QString> key(qint64 id) const;
    [[nodiscard]] std::optional<qint64> arrayIndex(qint64 id) const;
    [[nodiscard]] TextRange valueRange(qint64 id) const
    {
        const PackedNode &node = packed(id);
        return {qsizetype(node.location), qsizetype(node.length)};
    }
    [[nodiscard]] qint64 childCount(qint64 id) const { return qint64(packed(id).childCountAndType & childCountMask); }
    [[nodiscard]] bool hasChildren(qint64 id) const { return childCount(id) > 0; }
    [[nodiscard]] QList<qint64> children(qint64 id) const;
    // One past the id of the node's last descendant.
    [[nodiscard]] qint64 subtreeEnd(qint64 id) const { return qint64(packed(id).subtreeEnd); }
    // The distinct keys of the document, each stored once, and where a member's key lies among
    // them (nothing for the root and for array elements).
    [[nodiscard]] const QStringList &keyPool() const { return m_storage->keys; }
    [[nodiscard]] std::optional<qsizetype> keyPoolIndex(qint64 id) const;
    // Calls VISIT(childID) for each child in source order.
    template<typename Visit>
    void forEachChild(qint64 id, Visit &&visit) const;

    // "$" followed by ".key", "[\"odd key\"]" and "[index]" components from the root down;
    // "$" for the root and for an id outside the document.
    [[nodiscard]] QString path(qint64 id) const;
    // The source text in RANGE, clamped to the source; "" for an empty clamped range.
    [[nodiscard]] QString sourceText(TextRange range) const;
    // The same, cut to LIMIT units with "..." appended when it was longer.
    [[nodiscard]] QString sourcePreview(TextRange range, qsizetype limit) const;
    // The node and all its descendants; empty for an id outside the document.
    [[nodiscard]] QSet<qint64> collectNodeIds(qint64 from) const;

    // The document after the value of node ID, which lay at OLD_RANGE, was replaced by
    // REPLACEMENT, now at NEW_RANGE and of kind NEW_TYPE: the source is edited and every range
    // shifted arithmetically, without a parse. Nothing when ID is not a node or OLD_RANGE does
    // not lie in the source.
    [[nodiscard]] std::optional<JSONTreeDocument> replacingValue(qint64 id, TextRange oldRange,
                                                                 const QString &replacement,
                                                                 TextRange newRange,
                                                                 JSONType newType) const;

    // Bytes held by the outline itself (nodes and keys), without the shared source text.
    [[nodiscard]] std::size_t outlineMemoryUsage() const;

    // A member component of a path: ".key" for identifier-like keys, else "[\"key\"]" with
    // backslashes doubled and quotation marks escaped.
    [[nodiscard]] static QString objectPathComponent(const QString &key);

private:
    friend class JSONTreeDocumentBuilder;

    static constexpr quint32 none = UINT32_MAX;
    static constexpr int typeShift = 29;
    static constexpr quint32 childCountMask = (1u << typeShift) - 1;

    struct PackedNode
    {
        quint32 parent;     // none for the root
        quint32 keyOrIndex; // key pool index under an object, position under an array
        quint32 location;
        quint32 length;
        quint32 subtreeEnd;
        quint32 childCountAndType; // type in the top three bits
    };
    static_assert(sizeof(PackedNode) == 24);

    struct Storage
    {
        QString source;
        std::vector<PackedNode> nodes;
        QStringList keys;
    };

    explicit JSONTreeDocument(std::shared_ptr<const Storage> storage);
    [[nodiscard]] const PackedNode &packed(qint64 id) const { return m_storage->nodes[std::size_t(id)]; }
    [[nodiscard]] TextRange clamped(TextRange range) const;

    std::shared_ptr<const Storage> m_storage;
};

template<typename Visit>
void JSONTreeDocument::forEachChild(qint64 id, Visit &&visit) const
{
    const qint64 end = subtreeEnd(id);
    qint64 child = id + 1;
    for (qint64 remaining = childCount(id); remaining > 0 && child < end; --remaining) {
        visit(child);
        child = subtreeEnd(child);
    }
}
