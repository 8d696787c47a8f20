#include "Theme/JSONTheme.h"

#include "Theme/Theme.h"

JSONTheme toJSONTheme(const Theme &theme)
{
    JSONTheme json;
    json.keyColor = theme.color(QStringLiteral("support.type.property-name.json"));
    json.stringColor = theme.color(QStringLiteral("string.quoted.double.json"));
    json.startColor = theme.color(ThemeToken::punctuation);
    json.numberColor = theme.color(QStringLiteral("constant.numeric.json"));
    json.booleanColor = theme.color(QStringLiteral("constant.language.json"));
    json.nullColor = json.booleanColor;
    json.punctuationColor = json.startColor;
    json.backgroundColor = theme.backgroundColor;
    return json;
}
