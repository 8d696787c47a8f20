#pragma once

#include <QString>

#include <optional>

// The JSONPath help the query tab's help sheet shows: a Markdown document among the
// application's resources, rendered to HTML with cmark-gfm (tables and autolinks on).
namespace JSONQueryHelpDocument {

// The resource NAME of type "md" as UTF-8 text; nothing when it is missing or not UTF-8.
[[nodiscard]] std::optional<QString> loadBundledMarkdown(const QString &name);
// The text the sheet renders: "JSONPathHelp", or "Help content not found".
[[nodiscard]] QString helpText();
[[nodiscard]] QString renderHTML(const QString &markdown);

} // namespace JSONQueryHelpDocument
