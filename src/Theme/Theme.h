#pragma once

#include "Theme/HighlightTheme.h"
#include "Theme/ThemeToken.h"

#include <QColor>
#include <QHash>
#include <QString>

#include <optional>

// The appearance a theme is chosen for.
enum class ColorScheme { light, dark };

// An immutable, named syntax-colour theme: scope names ("keyword.control",
// "support.type.property-name.json") to colours, with optional editor background and foreground.
// Lookups never fail: they fall back by dotted prefix, then to the foreground, then to the
// platform's text colour. Values; a changed theme is a new value.
struct Theme
{
    QString name;
    std::optional<QString> type; // "light" or "dark" when the theme declares a kind
    QHash<QString, QColor> colorMap;
    std::optional<QColor> backgroundColor;
    std::optional<QColor> foregroundColor;

    [[nodiscard]] QColor color(ThemeToken token) const;
    [[nodiscard]] QColor color(const QString &scope) const;
    // The colour of the longest proper dotted prefix of SCOPE in the map ("a.b.c" tries "a.b",
    // then "a"); nothing for names of fewer than two parts.
    [[nodiscard]] std::optional<QColor> findBestMatch(const QString &scope) const;

    // The tree-sitter text view's capture colours and fonts at a size and optional family.
    [[nodiscard]] HighlightTheme toHighlightTheme(double fontSize,
                                                  const std::optional<QString> &fontFamily) const;

    // The two built-in themes, made once on first use.
    [[nodiscard]] static const Theme &dark();
    [[nodiscard]] static const Theme &light();

    // The platform's standard text colour for the current appearance.
    [[nodiscard]] static QColor platformTextColor();

    friend bool operator==(const Theme &, const Theme &) = default;
};
