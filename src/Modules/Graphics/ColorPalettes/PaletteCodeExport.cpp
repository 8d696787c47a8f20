#include "Modules/Graphics/ColorPalettes/PaletteCodeExport.h"

#include "Extensions/ColorExtensions.h"
#include "Modules/Graphics/ColorTools/PaletteFiles.h"

#include <QStringList>

namespace PaletteCodeExport {

namespace {

// Letters, marks and digits of any script, judged by a character's first code point.
bool isAlphanumeric(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    return QChar::isLetterOrNumber(c) || category == QChar::Mark_NonSpacing
        || category == QChar::Mark_SpacingCombining || category == QChar::Mark_Enclosing;
}

// The text's characters (grapheme clusters would keep a mark with its letter; a code point
// does the same for the rule, since a mark is alphanumeric too).
QList<char32_t> codePoints(const QString &text)
{
    QList<char32_t> points;
    for (char32_t c : text.toUcs4())
        points.append(c);
    return points;
}

QString variableLines(const ColorPalette &palette, const QString &prefix)
{
    QStringList lines;
    for (const PaletteColor &color : palette.colors)
        lines.append(prefix + slugify(normalizedName(color)) + QStringLiteral(": ")
                     + normalizedHex(color.hex) + QLatin1Char(';'));
    return lines.join(u'\n');
}

} // namespace

QString normalizedHex(const QString &hex)
{
    QString text = hex.trimmed().toLower();
    if (!text.startsWith(QLatin1Char('#')))
        text.prepend(QLatin1Char('#'));
    return text;
}

QString normalizedName(const PaletteColor &color)
{
    const QString name = PaletteFiles::displayName(color);
    if (name.startsWith(QLatin1Char('#')))
        return QStringLiteral("color ") + name.mid(1);
    return name;
}

QString slugify(const QString &text)
{
    QString slug;
    for (char32_t c : codePoints(text.toLower())) {
        if (isAlphanumeric(c))
            slug.append(QString::fromUcs4(&c, 1));
        else if (!slug.endsWith(QLatin1Char('-')))
            slug.append(QLatin1Char('-'));
    }
    while (slug.startsWith(QLatin1Char('-')))
        slug.remove(0, 1);
    while (slug.endsWith(QLatin1Char('-')))
        slug.chop(1);
    return slug;
}

QString camelCase(const QString &text)
{
    QStringList pieces;
    QString piece;
    for (char32_t c : codePoints(text.toLower())) {
        if (isAlphanumeric(c)) {
            piece.append(QString::fromUcs4(&c, 1));
        } else if (!piece.isEmpty()) {
            pieces.append(piece);
            piece.clear();
        }
    }
    if (!piece.isEmpty())
        pieces.append(piece);
    if (pieces.isEmpty())
        return QStringLiteral("color");
    QString result = pieces.first();
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const QList<char32_t> points = codePoints(pieces[i]);
        QString first = QString::fromUcs4(&points.first(), 1).toUpper();
        result += first + pieces[i].mid(QString::fromUcs4(&points.first(), 1).size());
    }
    const char32_t lead = result.toUcs4().first();
    if (QChar::isNumber(lead))
        result = QStringLiteral("color") + result;
    return result;
}

QString cssVariables(const ColorPalette &palette)
{
    return variableLines(palette, QStringLiteral("--"));
}

QString sassVariables(const ColorPalette &palette)
{
    return variableLines(palette, QStringLiteral("$"));
}

QString jsArray(const ColorPalette &palette)
{
    QStringList items;
    for (const PaletteColor &color : palette.colors)
        items.append(QLatin1Char('"') + normalizedHex(color.hex) + QLatin1Char('"'));
    return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QString swiftUIConstants(const ColorPalette &palette)
{
    QStringList lines {QStringLiteral("extension Color {")};
    for (const PaletteColor &color : palette.colors) {
        const std::optional<ColorExtensions::RGB> rgb = ColorExtensions::rgbFromHex(color.hex);
        if (!rgb)
            continue;
        lines.append(QStringLiteral("    static let ") + camelCase(normalizedName(color))
                     + QString::asprintf(" = Color(red: %.3f, green: %.3f, blue: %.3f)", rgb->red,
                                         rgb->green, rgb->blue));
    }
    if (lines.size() == 1)
        lines.append(QString());
    lines.append(QStringLiteral("}"));
    return lines.join(u'\n');
}

QString figmaSketchCSV(const ColorPalette &palette)
{
    QStringList lines;
    for (const PaletteColor &color : palette.colors) {
        QString name = PaletteFiles::displayName(color);
        name.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        lines.append(QLatin1Char('"') + name + QStringLiteral("\",\"") + normalizedHex(color.hex)
                     + QLatin1Char('"'));
    }
    return lines.join(u'\n');
}

} // namespace PaletteCodeExport
