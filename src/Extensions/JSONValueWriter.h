#pragma once

#include <QJsonValue>
#include <QString>

// Writes a JSON value tree as text with keys sorted by code unit and "/" escaped as "\/":
// compact, pretty printed with two-space indentation and ": " (the JSON query tab's results),
// or pretty printed with " : " between key and value (the decoded parts of a web token).
// Numbers take the shortest text that reads back to the same double; integral values within
// the exact range of a double have no fraction. Any thread.
namespace JSONValueWriter {

enum class Style { compact, pretty, prettySpacedColon };

[[nodiscard]] QString write(const QJsonValue &value, Style style);

// Appends NUMBER as above; a non-finite one as null (callers that must refuse it check first).
void appendNumber(double number, QString &out);

} // namespace JSONValueWriter
