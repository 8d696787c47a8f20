#include "Components/RegexTextView/RegexTheme.h"

#include "Extensions/NamedColors.h"

namespace {

QColor named(const char *name)
{
    return NamedColors::color(QString::fromLatin1(name)).value_or(QColor(Qt::black));
}

QColor tenPercent(const char *name)
{
    QColor color = named(name);
    color.setAlphaF(0.1f);
    return color;
}

QColor pick(RegexTheme theme, const char *light, const char *dark)
{
    return named(theme == RegexTheme::light ? light : dark);
}

} // namespace

namespace RegexThemes {

QColor foreground(RegexTheme theme)
{
    return pick(theme, "neutral_900", "neutral_300");
}

QColor parenthesis(RegexTheme)
{
    return named("green_600");
}

QColor parenthesisBackground(RegexTheme theme)
{
    return theme == RegexTheme::light ? named("green_100") : tenPercent("green_600");
}

QColor bracket(RegexTheme)
{
    return named("yellow_500");
}

QColor bracketBackground(RegexTheme theme)
{
    return theme == RegexTheme::light ? named("yellow_100") : tenPercent("yellow_500");
}

QColor beginEnd(RegexTheme theme)
{
    return pick(theme, "amber_700", "amber_600");
}

QColor escape(RegexTheme theme)
{
    return pick(theme, "pink_600", "pink_500");
}

QColor escapeBackground(RegexTheme theme)
{
    return theme == RegexTheme::light ? named("pink_50") : tenPercent("pink_500");
}

QColor shorthand(RegexTheme theme)
{
    return pick(theme, "violet_600", "violet_500");
}

QColor quantifier(RegexTheme)
{
    return named("blue_500");
}

QColor quantifierBackground(RegexTheme theme)
{
    return theme == RegexTheme::light ? named("blue_50") : tenPercent("blue_500");
}

} // namespace RegexThemes
