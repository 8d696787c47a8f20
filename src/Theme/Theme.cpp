#include "Theme/Theme.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPalette>

namespace {

QColor rgb(double r, double g, double b)
{
    return QColor::fromRgbF(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), 1.0f);
}

bool hasGuiApplication()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

Theme makeTheme(const char *name, const char *type,
                std::initializer_list<std::pair<const char *, QColor>> colors, QColor background,
                QColor foreground)
{
    Theme theme;
    theme.name = QLatin1String(name);
    theme.type = QLatin1String(type);
    for (const auto &[scope, color] : colors)
        theme.colorMap.insert(QLatin1String(scope), color);
    theme.backgroundColor = background;
    theme.foregroundColor = foreground;
    return theme;
}

QFont highlightFont(double size, const std::optional<QString> &family, QFont::Weight weight)
{
    if (hasGuiApplication()) {
        if (family && QFontDatabase::hasFamily(*family)) {
            QFont font(*family);
            font.setPointSizeF(size);
            return font;
        }
        QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPointSizeF(size);
        font.setWeight(weight);
        return font;
    }
    QFont font(QStringLiteral("monospace"));
    font.setStyleHint(QFont::Monospace);
    font.setPointSizeF(size);
    font.setWeight(weight);
    return font;
}

} // namespace

std::optional<QColor> Theme::findBestMatch(const QString &scope) const
{
    const QStringList parts = scope.split(u'.', Qt::SkipEmptyParts);
    for (qsizetype k = parts.size() - 1; k >= 1; --k) {
        const QString prefix = parts.mid(0, k).join(u'.');
        const auto it = colorMap.constFind(prefix);
        if (it != colorMap.cend())
            return *it;
    }
    return std::nullopt;
}

QColor Theme::color(const QString &scope) const
{
    if (const auto it = colorMap.constFind(scope); it != colorMap.cend())
        return *it;
    if (auto match = findBestMatch(scope))
        return *match;
    if (foregroundColor)
        return *foregroundColor;
    return platformTextColor();
}

QColor Theme::color(ThemeToken token) const
{
    const auto &candidates = ThemeTokens::possibleScopes(token);
    for (const QLatin1StringView candidate : candidates) {
        if (const auto it = colorMap.constFind(QString(candidate)); it != colorMap.cend())
            return *it;
    }
    for (const QLatin1StringView candidate : candidates) {
        if (auto match = findBestMatch(QString(candidate)))
            return *match;
    }
    if (foregroundColor)
        return *foregroundColor;
    return platformTextColor();
}

QColor Theme::platformTextColor()
{
    if (hasGuiApplication())
        return QGuiApplication::palette().color(QPalette::Active, QPalette::Text);
    return QColor(Qt::black);
}

HighlightTheme Theme::toHighlightTheme(double fontSize, const std::optional<QString> &fontFamily) const
{
    HighlightTheme highlight;
    const auto scope = [this](const char *name) { return color(QLatin1String(name)); };
    const std::pair<const char *, QColor> colors[] = {
        {"plain", color(ThemeToken::foreground)},
        {"comment", scope("comment")},
        {"string", scope("string.quoted.double.json")},
        {"string.special.key", scope("support.type.property-name.json")},
        {"text.literal", scope("string")},
        {"number", scope("constant.numeric.json")},
        {"boolean", scope("constant.language.json")},
        {"constant.builtin", scope("constant.language.json")},
        {"keyword", scope("keyword")},
        {"keyword.function", scope("keyword")},
        {"keyword.return", scope("keyword")},
        {"function.call", scope("function")},
        {"method", scope("function")},
        {"constructor", scope("function")},
        {"type", scope("keyword")},
        {"variable.builtin", scope("variable")},
        {"include", scope("keyword")},
        {"variable", scope("variable")},
        {"parameter", scope("variable")},
        {"operator", scope("operator")},
        {"punctuation.special", color(ThemeToken::punctuation)},
        {"text.title", color(ThemeToken::heading)},
        {"punctuation.delimiter", color(ThemeToken::punctuation)},
        {"function.method", scope("function")},
        {"markup.link.url", color(ThemeToken::linkURL)},
        {"markup.link.label", color(ThemeToken::linkLabel)},
        {"tag", color(ThemeToken::tag)},
        {"attribute", color(ThemeToken::attribute)},
        {"constant", color(ThemeToken::constant)},
        {"punctuation.bracket", color(ThemeToken::punctuationTag)},
    };
    for (const auto &[capture, value] : colors)
        highlight.colors.insert(QLatin1String(capture), value);

    const std::pair<const char *, QFont::Weight> fonts[] = {
        {"plain", QFont::Normal},         {"boolean", QFont::Normal},
        {"comment", QFont::Light},        {"constructor", QFont::Medium},
        {"function.call", QFont::Normal}, {"include", QFont::Normal},
        {"keyword", QFont::Medium},       {"keyword.function", QFont::Medium},
        {"keyword.return", QFont::Medium}, {"method", QFont::Normal},
        {"number", QFont::Normal},        {"operator", QFont::Normal},
        {"parameter", QFont::Normal},     {"punctuation.special", QFont::Normal},
        {"string", QFont::Normal},        {"text.literal", QFont::Normal},
        {"text.title", QFont::Medium},    {"type", QFont::Normal},
        {"variable.builtin", QFont::Normal}, {"variable", QFont::Normal},
    };
    for (const auto &[capture, weight] : fonts)
        highlight.fonts.insert(QLatin1String(capture), highlightFont(fontSize, fontFamily, weight));
    return highlight;
}

const Theme &Theme::dark()
{
    static const Theme theme = makeTheme(
        "Xcode Dark", "dark",
        {
            {"keyword", rgb(1, 0.48, 0.7)},
            {"keyword.other", rgb(0.85, 0.65, 1)},
            {"string", rgb(0.7, 0.51, 0.92)},
            {"comment", rgb(0.55, 0.55, 0.55)},
            {"number", rgb(0.95, 0.88, 0.6)},
            {"function", rgb(0.6, 0.85, 1)},
            {"variable", rgb(0.85, 0.65, 1)},
            {"type", rgb(0.75, 0.75, 0.75)},
            {"operator", rgb(1, 0.47, 0.42)},
            {"constant", rgb(1, 0.58, 0.78)},
            {"entity.other.attribute-name", rgb(0.88, 0.8, 0.45)},
            {"property", rgb(0.88, 0.8, 0.45)},
            {"entity.name", rgb(0.47, 0.76, 0.7)},
            {"support.type.property-name.json", rgb(0.47, 0.76, 0.7)},
            {"string.quoted.double.json", rgb(0.7, 0.51, 0.92)},
            {"constant.numeric.json", rgb(0.85, 0.79, 0.49)},
            {"constant.language.json", rgb(1, 0.48, 0.7)},
            {"punctuation.definition.array.begin.json", rgb(0.85, 0.73, 1)},
        },
        rgb(0.16, 0.17, 0.21), rgb(0.67, 0.7, 0.75));
    return theme;
}

const Theme &Theme::light()
{
    static const Theme theme = makeTheme(
        "Xcode Light", "light",
        {
            {"keyword", rgb(0.15, 0.16, 0.85)},
            {"keyword.other", rgb(0.82, 0.19, 0.11)},
            {"string", rgb(0.68, 0.24, 0.64)},
            {"comment", rgb(0.65, 0.65, 0.65)},
            {"number", rgb(0.15, 0.16, 0.85)},
            {"function", rgb(0.22, 0.42, 0.78)},
            {"variable", rgb(0.82, 0.19, 0.11)},
            {"type", rgb(0.35, 0.35, 0.35)},
            {"operator", rgb(0.82, 0.19, 0.11)},
            {"constant", rgb(0.68, 0.24, 0.64)},
            {"entity.other.attribute-name", rgb(0.6, 0.5, 0.2)},
            {"property", rgb(0.6, 0.5, 0.2)},
            {"entity.name", rgb(0.24, 0.5, 0.53)},
            {"support.type.property-name.json", rgb(0.24, 0.5, 0.53)},
            {"string.quoted.double.json", rgb(0.82, 0.19, 0.11)},
            {"constant.numeric.json", rgb(0.15, 0.16, 0.85)},
            {"constant.language.json", rgb(0.68, 0.24, 0.64)},
            {"punctuation.definition.array.begin.json", rgb(0.25, 0.25, 0.25)},
        },
        rgb(1, 1, 1), rgb(0.14, 0.16, 0.18));
    return theme;
}
