#pragma once

#include <QString>

#include <optional>

// The SVG editor's one-step rewrites of the whole source text. Pure functions of the text, safe
// on any thread.
namespace SVGOperations {

// Format: the text as an XML document, indented by nesting depth, without an XML declaration,
// or the parser's reason in ERROR when it is not well-formed. Read with entity expansion, DTD
// loading and network access off, so a document cannot pull in anything from outside.
[[nodiscard]] std::optional<QString> format(const QString &text, QString *error = nullptr);

// Minify: one-line comments and line breaks and tabs go, runs of white space become one space,
// white space between tags goes. A break between two names or two numbers becomes a space, so
// "<rect" and "width" on two lines stay apart while "M0 0" and "L10 10" join.
[[nodiscard]] QString minify(const QString &text);

// Remove Width/Height: the first "<svg" start tag loses its width and height attributes.
[[nodiscard]] QString makeResponsive(const QString &text);

// Set to CurrentColor: every double-quoted fill or stroke value other than "none" becomes
// "currentColor".
[[nodiscard]] QString setToCurrentColor(const QString &text);

// Clean Metadata: XML declarations and processing instructions, document types, bare metadata,
// title and desc elements, editor attributes and blank lines go. The xlink namespace
// declaration stays while an xlink: name still needs it.
[[nodiscard]] QString cleanMetadata(const QString &text);

// The text with explicit width and height on "<svg" when it lacks them: the viewBox's size,
// else 100 by 100.
[[nodiscard]] QString ensureSizeInSVG(const QString &text);

} // namespace SVGOperations
