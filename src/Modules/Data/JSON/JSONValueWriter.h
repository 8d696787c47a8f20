#pragma once

#include <QJsonValue>
#include <QString>

// Writes a JSON value tree as text the way the query tab shows results: pretty printed with
// two-space indentation and keys sorted by code unit, or compact, with "/" escaped as "\/".
// Numbers take the shortest text that reads back to the same double; integral values within
// the exact range of a double have no fraction. Any thread.
namespace JSONValueWriter {

enum class Style { compact, pretty };

[[nodiscard]] QString write(const QJsonValue &value, Style style);

} // namespace JSONValueWriter
