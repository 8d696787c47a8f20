#pragma once

#include <QColor>
#include <QHash>
#include <QIcon>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class QPalette;

// The application's icons: the names the design uses (tool icons such as "brackets", symbol
// names such as "magnifyingglass" or "star.fill", the "menubar" status image) mapped onto the
// open-licensed lucide icon set built into the resources (":/icons/lucide/<name>.svg").
//
// Lucide draws with stroke="currentColor"; an icon is rendered in the glyph colour of the light
// or dark appearance (or any colour a view asks for) by substituting that colour, and its QIcon
// renders the SVG at whatever pixel size and device pixel ratio is asked for, so 1x and 2x
// screens both get sharp pixmaps; rendered pixmaps and icons are cached. A name without a
// mapping gets a neutral dashed square and one log line per name.
//
// One shared instance, used on the main thread only (pixmaps are GUI objects).
class IconProvider final
{
public:
    enum class Appearance { Light, Dark };

    struct Mapping
    {
        QString lucideName;
        bool filled = false; // the ".fill" symbols: the outline's interior painted too
    };

    static IconProvider &shared();

    [[nodiscard]] QIcon icon(const QString &name, Appearance appearance);
    [[nodiscard]] QIcon icon(const QString &name, const QColor &color);

    // The lucide icon a design name stands for; nothing for an unmapped name.
    [[nodiscard]] static std::optional<Mapping> mapping(const QString &name);
    // Every design name with a mapping, sorted.
    [[nodiscard]] static QStringList mappedNames();
    [[nodiscard]] static QString resourcePath(const QString &lucideName);
    // The SVG of a design name in COLOR; empty when unmapped or the resource is missing.
    [[nodiscard]] static QByteArray tintedSvg(const QString &name, const QColor &color);

    // Text-like glyph colours for each appearance.
    [[nodiscard]] static QColor glyphColor(Appearance appearance);
    // Dark when the palette's window colour is dark.
    [[nodiscard]] static Appearance appearanceOf(const QPalette &palette);

    // The icon set's licence, for the acknowledgements.
    [[nodiscard]] static QString licenseResourcePath();
    [[nodiscard]] static QString licenseText();

private:
    IconProvider() = default;
    [[nodiscard]] QIcon fallbackIcon(const QColor &color);

    QHash<QString, QIcon> m_icons; // by name and colour
    QSet<QString> m_reportedNames;
};
