#include "Modules/Data/JSON/JSONTreeDocument.h"

#include <algorithm>

QString jsonTypeName(JSONType type)
{
    switch (type) {
    case JSONType::object: return QStringLiteral("object");
    case JSONType::array: return QStringLiteral("array");
    case JSONType::string: return QStringLiteral("string");
    case JSONType::number: return QStringLiteral("number");
    case JSONType::boolean: return QStringLiteral("boolean");
    case JSONType::null: return QStringLiteral("null");
    case JSONType::unknown: break;
    }
    return QStringLiteral("unknown");
}

JSONTreeDocument::JSONTreeDocument() : m_storage(std::make_shared<const Storage>()) {}

JSONTreeDocument::JSONTreeDocument(std::shared_ptr<const Storage> storage)
    : m_storage(std::move(storage))
{
}

std::optional<qint64> JSONTreeDocument::parentID(qint64 id) const
{
    const quint32 parent = packed(id).parent;
    if (parent == none)
        return std::nullopt;
    return qint64(parent);
}

std::optional<qsizetype> JSONTreeDocument::keyPoolIndex(qint64 id) const
{
    const PackedNode &node = packed(id);
    if (node.parent == none || node.keyOrIndex == none)
        return std::nullopt;
    if (JSONType(packed(node.parent).childCountAndType >> typeShift) != JSONType::object)
        return std::nullopt;
    return qsizetype(node.keyOrIndex);
}

std::optional<QString> JSONTreeDocument::key(qint64 id) const
{
    if (const auto index = keyPoolIndex(id))
        return m_storage->keys.at(*index);
    return std::nullopt;
}

std::optional<qint64> JSONTreeDocument::arrayIndex(qint64 id) const
{
    const PackedNode &node = packed(id);
    if (node.parent == none || node.keyOrIndex == none)
        return std::nullopt;
    if (JSONType(packed(node.parent).childCountAndType >> typeShift) != JSONType::array)
        return std::nullopt;
    return qint64(node.keyOrIndex);
}

QList<qint64> JSONTreeDocument::children(qint64 id) const
{
    QList<qint64> result;
    result.reserve(childCount(id));
    forEachChild(id, [&](qint64 child) { result.append(child); });
    return result;
}

JSONTreeNode JSONTreeDocument::node(qint64 id) const
{
    JSONTreeNode record;
    record.id = id;
    record.parentID = parentID(id);
    record.key = key(id);
    record.arrayIndex = arrayIndex(id);
    record.type = type(id);
    record.valueRange = valueRange(id);
    record.children = children(id);
    return record;
}

std::vector<JSONTreeNode> JSONTreeDocument::nodes() const
{
    std::vector<JSONTreeNode> records;
    records.reserve(std::size_t(nodeCount()));
    for (qint64 id = 0; id < nodeCount(); ++id)
        records.push_back(node(id));
    return records;
}

QString JSONTreeDocument::objectPathComponent(const QString &key)
{
    const auto isLetter = [](QChar c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
    };
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    bool plain = !key.isEmpty() && isLetter(key.front());
    for (qsizetype i = 1; plain && i < key.size(); ++i)
        plain = isLetter(key[i]) || isDigit(key[i]);
    if (plain)
        return u'.' + key;
    QString escaped = key;
    escaped.replace(u'\\', QStringLiteral("\\\\"));
    escaped.replace(u'"', QStringLiteral("\\\""));
    return QStringLiteral("[\"") + escaped + QStringLiteral("\"]");
}

QString JSONTreeDocument::path(qint64 id) const
{
    if (!isValidID(id) || id == rootID)
        return QStringLiteral("$");
    QStringList components;
    qint64 current = id;
    while (true) {
        const quint32 parent = packed(current).parent;
        if (parent == none || qint64(parent) >= nodeCount())
            break;
        if (type(parent) == JSONType::array)
            components.append(u'[' + QString::number(arrayIndex(current).value_or(0)) + u']');
        else if (const auto name = key(current))
            components.append(objectPathComponent(*name));
        current = parent;
    }
    QString result = QStringLiteral("$");
    for (auto it = components.crbegin(); it != components.crend(); ++it)
        result += *it;
    return result;
}

TextRange JSONTreeDocument::clamped(TextRange range) const
{
    const qsizetype length = source().size();
    const qsizetype location = std::clamp<qsizetype>(range.location, 0, length);
    return {location, std::min(range.length, length - location)};
}

QString JSONTreeDocument::sourceText(TextRange range) const
{
    const TextRange clamp = clamped(range);
    if (clamp.length <= 0)
        return {};
    return source().mid(clamp.location, clamp.length);
}

QString JSONTreeDocument::sourcePreview(TextRange range, qsizetype limit) const
{
    const TextRange clamp = clamped(range);
    if (clamp.length <= 0)
        return {};
    if (clamp.length <= limit)
        return source().mid(clamp.location, clamp.length);
    return source().mid(clamp.location, std::max<qsizetype>(0, limit)) + QStringLiteral("...");
}

QSet<qint64> JSONTreeDocument::collectNodeIds(qint64 from) const
{
    QSet<qint64> ids;
    if (!isValidID(from))
        return ids;
    const qint64 end = subtreeEnd(from);
    ids.reserve(end - from);
    for (qint64 id = from; id < end; ++id)
        ids.insert(id);
    return ids;
}

std::optional<JSONTreeDocument> JSONTreeDocument::replacingValue(qint64 id, TextRange oldRange,
                                                                 const QString &replacement,
                                                                 TextRange newRange,
                                                                 JSONType newType) const
{
    if (!isValidID(id) || oldRange.location < 0 || oldRange.length < 0
        || oldRange.end() > source().size())
        return std::nullopt;
    const qsizetype newLength = source().size() - oldRange.length + replacement.size();
    if (newLength > qsizetype(none) - 1 || newRange.location < 0 || newRange.end() > newLength)
        return std::nullopt;

    auto storage = std::make_shared<Storage>(*m_storage);
    storage->source.replace(oldRange.location, oldRange.length, replacement);
    const qint64 difference = newRange.length - oldRange.length;
    const qint64 oldLocation = oldRange.location;
    const qint64 oldEnd = oldRange.end();
    for (std::size_t index = 0; index < storage->nodes.size(); ++index) {
        PackedNode &node = storage->nodes[index];
        if (qint64(index) == id) {
            node.location = quint32(newRange.location);
            node.length = quint32(newRange.length);
            // The node now holds a value of the replacement's kind.
            node.childCountAndType = (node.childCountAndType & childCountMask)
                                     | (quint32(newType) << typeShift);
        } else if (qint64(node.location) > oldLocation) {
            node.location = quint32(qint64(node.location) + difference);
        } else if (qint64(node.location) + qint64(node.length) >= oldEnd) {
            node.length = quint32(qint64(node.length) + difference);
        }
    }
    return JSONTreeDocument(std::move(storage));
}

std::size_t JSONTreeDocument::outlineMemoryUsage() const
{
    std::size_t bytes = sizeof(Storage) + m_storage->nodes.capacity() * sizeof(PackedNode);
    bytes += std::size_t(m_storage->keys.capacity()) * sizeof(QString);
    for (const QString &key : m_storage->keys)
        bytes += std::size_t(key.capacity()) * sizeof(QChar) + 32;
    return bytes;
}
