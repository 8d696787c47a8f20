#include "Theme/ThemeToken.h"


namespace ThemeTokens {

namespace {

using L = QLatin1StringView;

struct Row
{
    ThemeToken token;
    L rawValue;
    QList<L> scopes;
};

const QList<Row> &rows()
{
    static const QList<Row> table = {
        {ThemeToken::foreground, L("foreground"),
         {L("editor.foreground"), L("foreground"), L("terminal.foreground")}},
        {ThemeToken::keyword, L("keyword"), {L("keyword.control"), L("keyword")}},
        {ThemeToken::string, L("string"), {L("string")}},
        {ThemeToken::comment, L("comment"), {L("comment.line"), L("comment")}},
        {ThemeToken::number, L("number"), {L("number")}},
        {ThemeToken::function, L("function"),
         {L("entity.name.function"), L("function"), L("support.function")}},
        {ThemeToken::variable, L("variable"),
         {L("variable.other.readwrite"), L("variable.readwrite"), L("variable.other.declaration"),
          L("variable.other"), L("variable")}},
        {ThemeToken::type, L("type"), {L("entity.name.type"), L("support.type"), L("type")}},
        {ThemeToken::operator_, L("operator"), {L("operator")}},
        {ThemeToken::constant, L("constant"), {L("constant.language"), L("constant")}},
        {ThemeToken::property, L("property"),
         {L("entity.other.attribute-name"), L("variable.other.property"), L("property")}},
        {ThemeToken::entityName, L("entityName"), {L("entity.name.tag"), L("entity.name")}},
        {ThemeToken::punctuation, L("punctuation"),
         {L("punctuation.separator"), L("punctuation.definition"), L("punctuation"),
          L("punctuation.definition.array.begin.json")}},
        {ThemeToken::punctuationTag, L("punctuationTag"), {L("punctuation.definition.tag")}},
        {ThemeToken::keywordOther, L("keywordOther"),
         {L("keyword.other"), L("keyword.operator"), L("keyword")}},
        {ThemeToken::heading, L("heading"),
         {L("heading.2.markdown entity.name"), L("markup.heading"), L("markup.heading.markdown")}},
        {ThemeToken::linkURL, L("linkURL"), {L("markup.underline.link")}},
        {ThemeToken::linkLabel, L("linkLabel"), {L("string.other.link")}},
        {ThemeToken::tag, L("tag"), {L("entity.name.tag")}},
        {ThemeToken::attribute, L("attribute"), {L("entity.other.attribute-name")}},
    };
    return table;
}

} // namespace

const std::array<ThemeToken, 20> &allCases()
{
    static const std::array<ThemeToken, 20> cases = [] {
        std::array<ThemeToken, 20> list{};
        for (qsizetype i = 0; i < rows().size(); ++i)
            list[static_cast<size_t>(i)] = rows().at(i).token;
        return list;
    }();
    return cases;
}

QLatin1StringView rawValue(ThemeToken token)
{
    return rows().at(static_cast<qsizetype>(token)).rawValue;
}

const QList<QLatin1StringView> &possibleScopes(ThemeToken token)
{
    return rows().at(static_cast<qsizetype>(token)).scopes;
}

} // namespace ThemeTokens
