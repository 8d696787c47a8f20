#pragma once

#include <QString>

#include <optional>

// Window identifiers: the 36-character text of a UUID (8-4-4-4-12 hexadecimal digits, either
// case). Tools use an identifier exactly as their window gives it; the workspace code turns
// every identifier into its canonical, upper-case form first and refuses anything else.
namespace WindowIdentifier {

// True for the hyphenated 36-character form only: no braces, no missing hyphens.
[[nodiscard]] bool isValid(const QString &text);
// The upper-case form of a valid identifier; nothing otherwise.
[[nodiscard]] std::optional<QString> canonical(const QString &text);
// A fresh random identifier in canonical form.
[[nodiscard]] QString makeNew();

} // namespace WindowIdentifier
