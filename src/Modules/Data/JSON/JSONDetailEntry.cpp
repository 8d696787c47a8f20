#include "Modules/Data/JSON/JSONDetailEntry.h"

JSONInspectorEntry JSONInspectorEntry::make(qint64 id, const JSONTreeDocument &document)
{
    JSONInspectorEntry entry;
    entry.id = id;
    entry.path = document.path(id);
    if (const auto key = document.key(id))
        entry.key = *key;
    else if (const auto index = document.arrayIndex(id))
        entry.key = QString::number(*index);
    else
        entry.key = QStringLiteral("$");
    entry.type = jsonTypeName(document.type(id));
    const TextRange range = document.valueRange(id);
    entry.valueRange = range;
    entry.hasChildren = document.hasChildren(id);
    entry.previewText = document.sourcePreview(range, previewLimit);
    if (!entry.hasChildren)
        entry.fullValueText = document.sourceText(range);
    return entry;
}
