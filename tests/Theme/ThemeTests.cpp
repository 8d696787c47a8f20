#include "Theme/AppAppearance.h"
#include "Theme/Theme.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPalette>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

QColor rgb(double r, double g, double b)
{
    return QColor::fromRgbF(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b));
}

Theme themeWith(std::initializer_list<std::pair<const char *, QColor>> colors,
                std::optional<QColor> foreground = QColor(Qt::darkGreen))
{
    Theme theme;
    theme.name = QStringLiteral("Test");
    theme.type = QStringLiteral("light");
    for (const auto &[scope, color] : colors)
        theme.colorMap.insert(QLatin1String(scope), color);
    theme.foregroundColor = foreground;
    return theme;
}

} // namespace

TEST(ThemeLookup, RolesTryEveryCandidateExactlyBeforeAnyPrefix)
{
    // None of the first three punctuation candidates is present, the fourth is.
    EXPECT_EQ(Theme::light().color(ThemeToken::punctuation), rgb(0.25, 0.25, 0.25));
    // A candidate present only as a prefix is found in the second pass.
    const QColor entity(Qt::red);
    EXPECT_EQ(themeWith({{"entity.name", entity}}).color(ThemeToken::function), entity);
    // The exact pass wins even for a later candidate.
    const Theme both = themeWith({{"keyword.control.flow", Qt::blue}, {"keyword", Qt::magenta}});
    EXPECT_EQ(both.color(ThemeToken::keyword), QColor(Qt::magenta));
    // Nothing by either pass: the foreground.
    EXPECT_EQ(Theme::dark().color(ThemeToken::heading), rgb(0.67, 0.7, 0.75));
}

TEST(ThemeLookup, ScopesFallBackByShorterPrefixesOnly)
{
    const QColor string(Qt::darkCyan);
    const QColor foreground(Qt::darkGreen);
    EXPECT_EQ(themeWith({{"string", string}}).color(QStringLiteral("string.quoted.double.json")), string);

    const Theme definition = themeWith({{"punctuation.definition", Qt::blue}});
    EXPECT_EQ(definition.color(QStringLiteral("punctuation.definition.array.begin.json")), QColor(Qt::blue));
    EXPECT_EQ(definition.color(QStringLiteral("punctuation")), foreground);

    struct Case
    {
        const char *scope;
        std::optional<QColor> prefix;
    };
    const Theme theme = themeWith({{"a", Qt::red}, {"a.b", Qt::green}});
    const Case cases[] = {
        {"a.b.c", QColor(Qt::green)}, {"a..b.c", QColor(Qt::green)}, {".a.b.c.", QColor(Qt::green)},
        {"a.x", QColor(Qt::red)},     {"a", std::nullopt},           {"", std::nullopt},
        {".", std::nullopt},          {"...", std::nullopt},         {"b.a", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(theme.findBestMatch(QLatin1String(c.scope)), c.prefix) << c.scope;

    for (const char *scope : {"foo", "", "."})
        EXPECT_EQ(theme.color(QLatin1String(scope)), foreground) << scope;
}

TEST(ThemeLookup, WithoutAForegroundEndsAtThePlatformTextColour)
{
    const Theme bare = themeWith({}, std::nullopt);
    const QColor text = QGuiApplication::palette().color(QPalette::Active, QPalette::Text);
    EXPECT_EQ(bare.color(QStringLiteral("foo")), text);
    EXPECT_EQ(bare.color(ThemeToken::keyword), text);
    EXPECT_EQ(Theme::platformTextColor(), text);
}

TEST(ThemeValues, BuiltInsAndEquality)
{
    EXPECT_EQ(Theme::dark().name, QStringLiteral("Xcode Dark"));
    EXPECT_EQ(Theme::dark().type, QStringLiteral("dark"));
    EXPECT_EQ(Theme::light().name, QStringLiteral("Xcode Light"));
    EXPECT_EQ(Theme::light().backgroundColor, rgb(1, 1, 1));
    EXPECT_EQ(Theme::dark().colorMap.size(), 18);
    EXPECT_EQ(Theme::dark().color(QStringLiteral("keyword")), rgb(1, 0.48, 0.7));

    Theme untyped = Theme::light();
    untyped.type.reset();
    EXPECT_NE(untyped, Theme::light());
    EXPECT_EQ(Theme(Theme::light()), Theme::light());
}

TEST(HighlightThemes, MapCapturesToScopeAndRoleColours)
{
    const HighlightTheme highlight = Theme::dark().toHighlightTheme(14, std::nullopt);
    EXPECT_EQ(highlight.colors.size(), 30);
    EXPECT_EQ(highlight.fonts.size(), 20);
    EXPECT_EQ(highlight.colors.value(QStringLiteral("type")), rgb(1, 0.48, 0.7));
    EXPECT_EQ(highlight.colors.value(QStringLiteral("plain")), rgb(0.67, 0.7, 0.75));
    EXPECT_EQ(highlight.colors.value(QStringLiteral("string.special.key")), rgb(0.47, 0.76, 0.7));
    EXPECT_EQ(highlight.colors.value(QStringLiteral("punctuation.delimiter")), rgb(0.85, 0.73, 1));
    EXPECT_FALSE(highlight.fonts.contains(QStringLiteral("tag")));

    // A theme without the JSON scopes still colours JSON through the prefixes.
    const HighlightTheme plain = themeWith({{"string", Qt::darkRed}}).toHighlightTheme(12, std::nullopt);
    EXPECT_EQ(plain.colors.value(QStringLiteral("string")), QColor(Qt::darkRed));
}

TEST(HighlightThemes, FontsUseAnInstalledFamilyOrWeightedSystemMonospace)
{
    const HighlightTheme fallback = Theme::dark().toHighlightTheme(15, QStringLiteral("No Such Font Family"));
    const QFont keyword = fallback.fonts.value(QStringLiteral("keyword"));
    const QFont type = fallback.fonts.value(QStringLiteral("type"));
    const QFont comment = fallback.fonts.value(QStringLiteral("comment"));
    EXPECT_EQ(keyword.weight(), QFont::Medium);
    EXPECT_EQ(type.weight(), QFont::Normal);
    EXPECT_EQ(comment.weight(), QFont::Light);
    EXPECT_EQ(keyword.pointSizeF(), 15);
    EXPECT_EQ(keyword.family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());

    const QStringList families = QFontDatabase::families();
    if (families.isEmpty())
        GTEST_SKIP() << "no fonts installed";
    const QString family = families.first();
    const HighlightTheme chosen = Theme::dark().toHighlightTheme(11, family);
    for (auto it = chosen.fonts.cbegin(); it != chosen.fonts.cend(); ++it) {
        EXPECT_EQ(it->family(), family) << it.key().toStdString();
        EXPECT_EQ(it->pointSizeF(), 11);
        EXPECT_EQ(it->weight(), QFont(family).weight()) << it.key().toStdString();
    }
}

namespace {

double relativeLuminance(const QColor &color)
{
    auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

// Separator lines (Mid) must show against the window in both appearances; in dark a shade
// darker than the buttons was the window's own colour.
TEST(AppPalettes, SeparatorLinesShowAgainstTheWindowInBothAppearances)
{
    for (const QPalette &palette : {AppAppearance::lightPalette(), AppAppearance::darkPalette()}) {
        const double line = relativeLuminance(palette.color(QPalette::Mid)) + 0.05;
        const double window = relativeLuminance(palette.color(QPalette::Window)) + 0.05;
        EXPECT_GT(std::max(line, window) / std::min(line, window), 1.4)
            << palette.color(QPalette::Mid).name().toStdString() << " on "
            << palette.color(QPalette::Window).name().toStdString();
    }
}

} // namespace
