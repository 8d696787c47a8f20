#pragma once

#include "Components/TextViews/TextRange.h"
#include "Modules/Data/JSON/JSONTreeDocument.h"

#include <QString>

#include <optional>

// The summary of one tree node that the inspector panel shows and edits.
struct JSONInspectorEntry
{
    qint64 id = 0;
    QString path;
    QString key;  // the member name, the array index in decimal, or "$" for the root
    QString type; // jsonTypeName() of the node
    std::optional<TextRange> valueRange;
    bool hasChildren = false;
    QString previewText; // the value's source text cut after 1,024 units
    std::optional<QString> fullValueText; // the whole source text, only for nodes without children

    static constexpr qsizetype previewLimit = 1024;

    // The entry of node ID, which must be valid in DOCUMENT.
    [[nodiscard]] static JSONInspectorEntry make(qint64 id, const JSONTreeDocument &document);

    friend bool operator==(const JSONInspectorEntry &, const JSONInspectorEntry &) = default;
};
