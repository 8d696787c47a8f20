#pragma once

#include <QColor>

#include <optional>

struct Theme;

// The JSON tool's colour set, taken from the editor theme in force. The root view builds it
// anew on every rebuild and hands it to the highlighter, the side panel and the tree.
struct JSONTheme
{
    QColor keyColor;
    QColor stringColor;
    QColor startColor; // the tree's root label
    QColor numberColor;
    QColor booleanColor;
    QColor nullColor;
    QColor punctuationColor;
    std::optional<QColor> backgroundColor; // carried along; views take their backgrounds elsewhere

    friend bool operator==(const JSONTheme &, const JSONTheme &) = default;
};

// The JSON colour set of THEME; never fails (lookups fall back as Theme::color does).
[[nodiscard]] JSONTheme toJSONTheme(const Theme &theme);
