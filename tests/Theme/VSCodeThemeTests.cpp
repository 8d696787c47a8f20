#include "Theme/VSCodeTheme.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

QColor rgba(int r, int g, int b, int a = 255)
{
    return QColor::fromRgbF(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
}

std::optional<Theme> themeFrom(const QByteArray &json, QString *error = nullptr)
{
    const auto decoded = VSCodeTheme::decode(json, error);
    if (!decoded)
        return std::nullopt;
    return decoded->toTheme();
}

} // namespace

TEST(ThemeComments, AreRemovedOutsideStringsOnly)
{
    struct Case
    {
        const char *input;
        const char *output;
    };
    const Case cases[] = {
        {"{\"a\": 1} // trailing", "{\"a\": 1} "},
        {"{/* block */\"a\": 1}", "{\"a\": 1}"},
        {"{\"$schema\": \"vscode://schemas/color-theme\"}", "{\"$schema\": \"vscode://schemas/color-theme\"}"},
        {"{\"a\": \"say \\\"hi\\\" // not a comment\"}", "{\"a\": \"say \\\"hi\\\" // not a comment\"}"},
        {"// a \"quote\" in a comment\n{}", "\n{}"},
        {"/* \"quote\" */{}", "{}"},
        {"{\"a\": 1}\r\n// one\r\n\"b\"", "{\"a\": 1}\r\n\r\n\"b\""},
        {"// lone CR\rstill comment\n{}", "\n{}"},
        {"{\"a\": 1} /* never closed", "{\"a\": 1} "},
        {"{\"a\": 1} /*/ still open", "{\"a\": 1} "},
        {"a / b /", "a / b /"},
        {"\\\"//x\"", "\\\""}, // the quote after a backslash opens no string
        {"\"a\\\\\"// gone", "\"a\\\\\""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(VSCodeTheme::stripComments(QString::fromUtf8(c.input)), QString::fromUtf8(c.output)) << c.input;
}

TEST(ThemeImport, ReadsRulesWithCommentsAndTheEditorColours)
{
    const QByteArray file = R"(// A theme with comments
{
  "$schema": "vscode://schemas/color-theme",
  "name": "Harbor",
  "type": "dark",
  "colors": {
    "editor.background": ["#101418", "#000000"],
    "editor.foreground": "not a colour",
    "foreground": "#E0E0E0", /* used because the first is unreadable */
    "editorLineNumber.foreground": 12
  },
  "tokenColors": [
    { "name": "no scope", "settings": { "foreground": "#FF0000" } },
    { "scope": "comment", "settings": { "foreground": "#777777", "fontStyle": "italic" } },
    { "scope": ["string", "string", "keyword"], "settings": { "foreground": "[\"#00FF00\", \"#FFFFFF\"]" } },
    { "scope": "keyword", "settings": { "foreground": "#0000FF" } },
    { "scope": "meta.tag, entity.name.tag", "settings": { "foreground": "#ABCDEF" } },
    { "scope": "variable", "settings": { "foreground": "#12345" } },
    { "scope": "constant", "settings": { "foreground": "[]" } },
    { "scope": "support", "settings": { "background": "#FFFFFF" } }
  ]
})";
    QString error;
    const auto theme = themeFrom(file, &error);
    ASSERT_TRUE(theme) << error.toStdString();
    EXPECT_EQ(theme->name, QStringLiteral("Harbor"));
    EXPECT_EQ(theme->type, QStringLiteral("dark"));
    EXPECT_EQ(theme->backgroundColor, rgba(0x10, 0x14, 0x18));
    EXPECT_EQ(theme->foregroundColor, rgba(0xE0, 0xE0, 0xE0));
    EXPECT_EQ(theme->colorMap.value(QStringLiteral("comment")), rgba(0x77, 0x77, 0x77));
    EXPECT_EQ(theme->colorMap.value(QStringLiteral("string")), rgba(0, 0xFF, 0));
    EXPECT_EQ(theme->colorMap.value(QStringLiteral("keyword")), rgba(0, 0, 0xFF)); // the later rule wins
    EXPECT_TRUE(theme->colorMap.contains(QStringLiteral("meta.tag, entity.name.tag")));
    EXPECT_FALSE(theme->colorMap.contains(QStringLiteral("entity.name.tag")));
    EXPECT_FALSE(theme->colorMap.contains(QStringLiteral("variable"))); // five characters: no colour
    EXPECT_FALSE(theme->colorMap.contains(QStringLiteral("constant")));
    EXPECT_FALSE(theme->colorMap.contains(QStringLiteral("support")));
    EXPECT_EQ(theme->colorMap.size(), 4);
}

TEST(ThemeImport, RefusesWhatTheFormatForbids)
{
    struct Case
    {
        const char *json;
        const char *error; // a part of the error text, or null for any
    };
    const Case cases[] = {
        {R"({"name": "T", "tokenColors": [{"scope": "a", "settings": {}},]})", nullptr},
        {R"({"name": "T", "tokenColors": [{"scope": 5, "settings": {}}]})",
         "Scope must be either a string or array of strings"},
        {R"({"name": "T", "tokenColors": [{"scope": ["a", 1], "settings": {}}]})",
         "Scope must be either a string or array of strings"},
        {R"({"name": "T", "tokenColors": [{"scope": "a"}]})", "settings"},
        {R"({"name": "T", "tokenColors": [{"scope": "a", "settings": null}]})", "settings"},
        {R"({"tokenColors": []})", "name"},
        {R"({"name": "T"})", "tokenColors"},
        {R"({"name": 3, "tokenColors": []})", "name"},
        {R"({"name": "T", "type": 1, "tokenColors": []})", "type"},
        {R"({"name": "T", "colors": [], "tokenColors": []})", "colors"},
        {R"({"name": "T", "tokenColors": [{"settings": {"foreground": 1}}]})", "foreground"},
        {R"(["name"])", nullptr},
        {"{'name': 'T', 'tokenColors': []}", nullptr},
        {"", nullptr},
    };
    for (const Case &c : cases) {
        QString error;
        EXPECT_FALSE(VSCodeTheme::decode(c.json, &error)) << c.json;
        EXPECT_FALSE(error.isEmpty()) << c.json;
        if (c.error) {
            EXPECT_TRUE(error.contains(QLatin1String(c.error))) << c.json << " -> " << error.toStdString();
        }
    }

    // Accepted: an unclosed block comment after complete JSON, nulls for optional members, odd
    // "colors" values, a file without "colors" (no background, no foreground), no "type".
    const auto lenient = themeFrom(R"({"name": "T", "type": null, "colors": {"editor.background": {"a": 1},
        "x": null, "y": true}, "tokenColors": [{"name": null, "scope": null, "settings": {"foreground": null}}]} /* open)");
    ASSERT_TRUE(lenient);
    EXPECT_FALSE(lenient->type);
    EXPECT_FALSE(lenient->backgroundColor);
    const auto bare = themeFrom(R"({"name": "Bare", "tokenColors": []})");
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->backgroundColor);
    EXPECT_FALSE(bare->foregroundColor);
    EXPECT_FALSE(bare->type);

    QString error;
    EXPECT_FALSE(VSCodeTheme::decode(QByteArray("{\"name\": \"\xff\", \"tokenColors\": []}"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("UTF-8")));
    EXPECT_FALSE(VSCodeTheme::load(QStringLiteral("/no/such/theme.json"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("theme.json")));
}

TEST(ThemeColours, ParseThreeSixAndEightDigitForms)
{
    struct Case
    {
        const char *text;
        std::optional<QColor> color;
    };
    const Case cases[] = {
        {"#FFF", QColor::fromRgbF(1, 1, 1)},
        {"#F80", QColor::fromRgbF(1, 8 / 15.0f, 0)},
        {"#123456", rgba(0x12, 0x34, 0x56)},
        {"#11223344", rgba(0x11, 0x22, 0x33, 0x44)},
        {"  #abcdef \n", rgba(0xAB, 0xCD, 0xEF)},
        {"#12#3456", rgba(0x12, 0x34, 0x56)},
        {"123456", rgba(0x12, 0x34, 0x56)},
        {"12345z", rgba(0x01, 0x23, 0x45)},
        {"0x1234", rgba(0x00, 0x12, 0x34)},
        {"#1234", std::nullopt},
        {"#12345", std::nullopt},
        {"#1234567", std::nullopt},
        {"#GGGGGG", std::nullopt},
        {"", std::nullopt},
        {"#", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(VSCodeTheme::colorFromHex(QLatin1String(c.text)), c.color) << c.text;
}

TEST(ThemeImport, TheBuiltInResourceThemesLoad)
{
    for (const char *path : {":/Themes/BrindlexDaylight.json", ":/Themes/BrindlexDusk.json"}) {
        QString error;
        const auto theme = VSCodeTheme::load(QLatin1String(path), &error);
        ASSERT_TRUE(theme) << path << ": " << error.toStdString();
        const Theme converted = theme->toTheme();
        EXPECT_TRUE(converted.backgroundColor) << path;
        EXPECT_TRUE(converted.foregroundColor) << path;
        EXPECT_TRUE(converted.type == QStringLiteral("light") || converted.type == QStringLiteral("dark"));
        EXPECT_GT(converted.colorMap.size(), 20) << path;
    }
}
