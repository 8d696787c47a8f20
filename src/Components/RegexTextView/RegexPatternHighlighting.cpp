#include "Components/RegexTextView/RegexPatternHighlighting.h"

#include "Components/TextPatterns/ICURegularExpression.h"

namespace RegexPatternHighlighting {

namespace {

struct Pass
{
    ICURegularExpression expression;
    Role color;
    Role background; // Plain: the pass sets none
};

const std::vector<Pass> &passes()
{
    static const std::vector<Pass> all = [] {
        const Role roles[][2] = {
            {Parenthesis, ParenthesisBackground},
            {Bracket, BracketBackground},
            {BeginEnd, Plain},
            {Escape, EscapeBackground},
            {Shorthand, Plain},
            {Foreground, Plain},
            {Quantifier, QuantifierBackground},
        };
        std::vector<Pass> made;
        const QList<QString> &patterns = passPatterns();
        for (qsizetype i = 0; i < patterns.size(); ++i)
            made.push_back({*ICURegularExpression::compile(patterns[i]), roles[i][0], roles[i][1]});
        return made;
    }();
    return all;
}

} // namespace

const QList<QString> &passPatterns()
{
    static const QList<QString> patterns{
        QStringLiteral("\\((?:[^()]|\\((?:[^()]|\\((?:[^()]|\\((?:[^()]|\\((?:[^()]|\\((?:[^()]|"
                       "\\((?:[^()]|\\((?:[^()]|\\([^()]*\\))*\\))*\\))*\\))*\\))*\\))*\\))*\\))*\\)"),
        QStringLiteral("\\[.*?\\]"),
        QStringLiteral("\\^|\\$"),
        QStringLiteral("\\\\."),
        QStringLiteral("\\\\s|\\\\d|\\\\w"),
        QStringLiteral("(?<!\\\\)[A-Za-z0-9]"),
        QStringLiteral("\\+|\\?|\\*|\\{.*?\\}"),
    };
    return patterns;
}

TextAttributeLayers highlight(QStringView patternText)
{
    TextAttributeLayers layers({0, patternText.size()});
    for (const Pass &pass : passes()) {
        for (const TextRange match : pass.expression.matches(patternText)) {
            if (pass.background != Plain)
                layers.set(match, pass.color, std::nullopt, std::nullopt, pass.background);
            else
                layers.set(match, pass.color);
        }
    }
    return layers;
}

} // namespace RegexPatternHighlighting
