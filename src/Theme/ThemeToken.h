#pragma once

#include <QLatin1StringView>
#include <QList>

#include <array>

// The semantic colour roles editors ask a theme for. Each role tries its candidate scope names
// in order (see Theme::color(ThemeToken)).
enum class ThemeToken {
    foreground,
    keyword,
    string,
    comment,
    number,
    function,
    variable,
    type,
    operator_,
    constant,
    property,
    entityName,
    punctuation,
    punctuationTag,
    keywordOther,
    heading,
    linkURL,
    linkLabel,
    tag,
    attribute,
};

namespace ThemeTokens {

// Every role, in declaration order.
[[nodiscard]] const std::array<ThemeToken, 20> &allCases();
// The role's name as text ("keywordOther"; "operator" for operator_).
[[nodiscard]] QLatin1StringView rawValue(ThemeToken token);
// The candidate scope names, in the order they are tried.
[[nodiscard]] const QList<QLatin1StringView> &possibleScopes(ThemeToken token);

} // namespace ThemeTokens
