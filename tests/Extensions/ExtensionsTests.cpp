#include "Extensions/ColorExtensions.h"
#include "Extensions/DebounceModifier.h"
#include "Extensions/FocusedValues.h"
#include "Extensions/NamedColors.h"
#include "Extensions/NotificationNames.h"
#include "Extensions/StringExtensions.h"
#include "support/TestSupport.h"

#include <QStringDecoder>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <random>

using namespace ColorExtensions;

TEST(ColorFromHex, AcceptsSixDigitsWithOneOptionalHash)
{
    const auto orange = fromHex(QStringLiteral("#FF8000"));
    ASSERT_TRUE(orange);
    EXPECT_EQ(orange->rgba(), qRgba(255, 128, 0, 255));
    EXPECT_EQ(fromHex(QStringLiteral("ff8000"))->rgba(), orange->rgba());
    EXPECT_EQ(fromHex(QStringLiteral("#000000"))->rgba(), qRgba(0, 0, 0, 255));
    for (const char *bad :
         {"#FFF", "##FF8000", "FF800G", " FF8000", "FF8000 ", "", "#", "#FF80001"})
        EXPECT_FALSE(fromHex(QString::fromLatin1(bad))) << bad;
}

TEST(ColorHSL, ConvertsBothWays)
{
    const auto near = [](double a, double b) { return std::abs(a - b) < 1e-6; };
    const HSL red = toHSL(QColor::fromRgbF(1, 0, 0));
    EXPECT_TRUE(near(red.h, 0) && near(red.s, 1) && near(red.l, 0.5));
    const HSL white = toHSL(QColor::fromRgbF(1, 1, 1));
    EXPECT_TRUE(near(white.h, 0) && near(white.s, 0) && near(white.l, 1));
    const HSL blue = toHSL(QColor::fromRgbF(0, 0, 1));
    EXPECT_TRUE(near(blue.h, 2.0 / 3.0));
    const HSL magenta = toHSL(QColor::fromRgbF(1, 0, 0.5f)); // max is red with g < b
    EXPECT_GT(magenta.h, 0.9);

    EXPECT_EQ(fromHSL(0, 1, 0.5).rgba(), qRgba(255, 0, 0, 255));
    EXPECT_EQ(fromHSL(2.0 / 3.0, 1, 0.5).rgba(), qRgba(0, 0, 255, 255));
    EXPECT_EQ(fromHSL(0.3, 0, 0.25).rgb(), fromHSL(0.9, 0, 0.25).rgb())
        << "no saturation is a grey";
    const QColor back = fromHSL(toHSL(QColor(12, 200, 90)).h, toHSL(QColor(12, 200, 90)).s,
                                toHSL(QColor(12, 200, 90)).l);
    EXPECT_EQ(back.rgb(), QColor(12, 200, 90).rgb());
}

TEST(FormattedJSON, ReindentsWithoutParsing)
{
    using StringExtensions::formattedJSON;
    const struct
    {
        const char *input;
        const char *output;
    } cases[] = {
        {"[1,[true,null]]", "[\n  1,\n  [\n    true,\n    null\n  ]\n]"},
        {"{}", "{\n  \n}"},
        {"{\"a\":1,\"b\":[2]}", "{\n  \"a\": 1,\n  \"b\": [\n    2\n  ]\n}"},
        {"{\"s\":\"x, {y}: z\"}", "{\n  \"s\": \"x, {y}: z\"\n}"},
        {"{\"k\":\"a\\\\\",\"n\":1}", "{\n  \"k\": \"a\\\\\",\n  \"n\": 1\n}"},
        {"{\"q\":\"say \\\"hi\\\"\"}", "{\n  \"q\": \"say \\\"hi\\\"\"\n}"},
        {"plain words here", "plainwordshere"},
        {"[\"open, {string", "[\n  \"open, {string"},
        {"a \r\n\t b", "ab"},
        {"\\\"x", "\\\"x"},
        {"]]x", "\n]\n]x"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formattedJSON(QString::fromUtf8(c.input)), QString::fromUtf8(c.output))
            << c.input;
    const QString once = formattedJSON(QStringLiteral("{\"a\":{\"b\":[1,2]},\"c\":\"d e\"}"));
    EXPECT_EQ(formattedJSON(once), once) << "formatted text comes back unchanged";
}

// The layout rule one character at a time, to hold the formatter's faster form to.
static QString referenceFormattedJSON(const QString &text)
{
    QString output;
    int level = 0;
    bool inString = false;
    bool escaped = false;
    QChar previous;
    const auto lineBreak = [&] {
        output += QLatin1Char('\n') + QString(std::max(0, level) * 2, QLatin1Char(' '));
    };
    for (const QChar c : text) {
        if (inString) {
            output += c;
            if (escaped)
                escaped = false;
            else if (c == u'\\')
                escaped = true;
            else if (c == u'"')
                inString = false;
            previous = c;
            continue;
        }
        switch (c.unicode()) {
        case '"':
            output += c;
            inString = previous != u'\\';
            break;
        case '{':
        case '[':
            output += c;
            ++level;
            lineBreak();
            break;
        case '}':
        case ']':
            --level;
            lineBreak();
            output += c;
            break;
        case ',':
            output += c;
            lineBreak();
            break;
        case ':':
            output += QLatin1String(": ");
            break;
        case ' ':
        case '\t':
        case '\r':
        case '\n':
            continue;
        default:
            output += c;
        }
        previous = c;
    }
    return output;
}

TEST(FormattedJSON, RandomTextsFollowTheRuleUnitByUnit)
{
    const QString pieces[] = {"{", "}", "[", "]", ",", ":", "\"", "\\", " ", "\t", "\r\n",
                              "abc", "12.5", "true", "\u00e9", "\U0001F600", "\"long string value\""};
    std::mt19937 random(7);
    for (int round = 0; round < 2000; ++round) {
        QString text;
        const int count = int(random() % 40);
        for (int i = 0; i < count; ++i)
            text += pieces[random() % std::size(pieces)];
        ASSERT_EQ(StringExtensions::formattedJSON(text), referenceFormattedJSON(text))
            << text.toStdString();
    }
}

static std::optional<QString> qtDecoded(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

TEST(DecodeUtf8, GivesWhatQtsDecoderGives)
{
    const QByteArray pieces[] = {
        "plain ascii text ", "\xC3\xA9", "\xD0\xB4\xD0\xB0", "\xE6\x9D\xB1", "\xF0\x9F\x99\x82",
        "\xEF\xBF\xBD", "\xEF\xBF\xBE", "\xEF\xBB\xBF", "\xED\x9F\xBF", "\xF4\x8F\xBF\xBF",
        // invalid: a lone continuation, overlong forms, a surrogate, beyond U+10FFFF, cut short
        "\x80", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xC3",
        "\xF0\x9F\x99", "\xFF", QByteArray("\0", 1)};
    std::mt19937 random(3);
    for (int round = 0; round < 4000; ++round) {
        QByteArray bytes;
        const int count = int(random() % 12);
        for (int i = 0; i < count; ++i)
            bytes += pieces[random() % std::size(pieces)];
        ASSERT_EQ(StringExtensions::decodeUtf8(bytes), qtDecoded(bytes)) << bytes.toHex().toStdString();
        ASSERT_EQ(StringExtensions::decodeUtf8Replacing(bytes), QString::fromUtf8(bytes)) << bytes.toHex().toStdString();
    }
    EXPECT_EQ(StringExtensions::decodeUtf8("\xEF\xBB\xBFx"), std::optional<QString>(QStringLiteral("x")));
    EXPECT_EQ(StringExtensions::decodeUtf8("a\xC3"), std::nullopt);
}

// A file's text large enough to be decoded in parts reads as a whole decode does, malformed
// sequences (replaced) included.
TEST(DecodeUtf8, ALargeTextReplacingGivesWhatQtsDecoderGives)
{
    QByteArray bytes;
    while (bytes.size() < (9 << 20))
        bytes += "plain text caf\xC3\xA9 \xD0\xB4\xD0\xB0 \xF0\x9F\x99\x82\n";
    EXPECT_EQ(StringExtensions::decodeUtf8Replacing(bytes), QString::fromUtf8(bytes));
    bytes[bytes.size() / 2] = '\xFF';
    bytes.insert(bytes.size() / 3, "\xF0\x9F\x99");
    EXPECT_EQ(StringExtensions::decodeUtf8Replacing(bytes), QString::fromUtf8(bytes));
}

TEST(DecodeUtf8InParts, GivesWhatTheWholeDecodeGivesWhereverThePartsAreCut)
{
    // Three megabytes of mixed text; at each cut of the parts, the sequence of the case put
    // across it, split at every place.
    QByteArray base;
    const QByteArray mixed[] = {"plain {\"ascii\": 1} ", "\xC3\xA9", "\xE6\x9D\xB1", "\xF0\x9F\x99\x82"};
    std::mt19937 random(5);
    while (base.size() < (3 << 20))
        base += mixed[random() % std::size(mixed)];
    const auto across = [&base](const QByteArray &piece, int parts, qsizetype before) {
        QByteArray bytes = base;
        for (int part = 1; part < parts; ++part) {
            const qsizetype cut = bytes.size() / parts * part;
            qsizetype from = cut - 40;
            qsizetype to = cut + 40;
            while ((uchar(bytes[from]) & 0xC0) == 0x80)
                --from;
            while ((uchar(bytes[to]) & 0xC0) == 0x80)
                ++to;
            for (qsizetype at = from; at < to; ++at)
                bytes[at] = 'a';
            bytes.replace(cut - before, piece.size(), piece);
        }
        return bytes;
    };
    struct Case
    {
        const char *name;
        QByteArray piece;
        bool valid;
    };
    const Case cases[] = {
        {"two-byte", "\xC3\xA9", true},
        {"three-byte", "\xE2\x80\xA9", true},
        {"four-byte", "\xF0\x9F\x99\x82", true},
        {"a non-character, left to Qt", "\xEF\xBF\xBE", true},
        {"a sequence cut short", "\xF0\x9F\x99", false},
        {"a run of continuation bytes", "\x80\x80\x80\x80\x80", false},
        {"a lone continuation byte", "\x80", false},
    };
    for (const Case &c : cases) {
        for (const int parts : {2, 3}) {
            for (qsizetype before = 0; before <= c.piece.size(); ++before) {
                SCOPED_TRACE(std::string(c.name) + ", parts " + std::to_string(parts) + ", "
                             + std::to_string(before) + " bytes before the cut");
                const QByteArray bytes = across(c.piece, parts, before);
                const std::optional<QString> whole = StringExtensions::decodeUtf8(bytes);
                ASSERT_EQ(whole.has_value(), c.valid);
                ASSERT_EQ(StringExtensions::decodeUtf8InParts(bytes, parts), whole);
            }
        }
    }
    // A byte-order mark and short texts take the whole decode.
    const QByteArray marked = "\xEF\xBB\xBF" + base;
    EXPECT_EQ(StringExtensions::decodeUtf8InParts(marked, 4), StringExtensions::decodeUtf8(marked));
    EXPECT_EQ(StringExtensions::decodeUtf8InParts("a\xC3\xA9", 4), std::optional<QString>(QStringLiteral("a\u00e9")));
}

TEST(DebounceModifier, RunsOnceWithTheLastValueAfterAQuietPeriod)
{
    std::vector<int> calls;
    DebounceModifier<int> debounce(0.05, [&](const int &v) { calls.push_back(v); });
    debounce.setValue(0); // the starting value schedules nothing
    EXPECT_FALSE(debounce.isPending());
    debounce.setValue(1);
    debounce.setValue(2);
    debounce.setValue(3);
    testing_support::spinEventLoop(20);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(testing_support::waitUntil([&] { return !calls.empty(); }, 1000));
    testing_support::spinEventLoop(80);
    EXPECT_EQ(calls, std::vector<int> {3});
    debounce.setValue(3);
    EXPECT_FALSE(debounce.isPending()) << "an equal value is no change";
}

TEST(DebounceModifier, NeverRunsAfterItIsGone)
{
    int calls = 0;
    {
        DebounceModifier<QString> debounce(0.02, [&](const QString &) { ++calls; });
        debounce.setValue(QStringLiteral("a"));
        debounce.setValue(QStringLiteral("b"));
    }
    testing_support::spinEventLoop(60);
    EXPECT_EQ(calls, 0);
}

TEST(NamedColors, HasTheFiftyOneCatalogEntries)
{
    const QStringList names = NamedColors::catalogNames();
    EXPECT_EQ(names.size(), 51);
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), 51);
    for (const char *name : {"amber_100", "neutral_900", "pink_50", "violet_500", "yellow_800"})
        EXPECT_TRUE(NamedColors::color(QString::fromLatin1(name))) << name;
    EXPECT_FALSE(NamedColors::color(QStringLiteral("amber_500")));
    EXPECT_EQ(NamedColors::amber100(), *NamedColors::color(QStringLiteral("amber_100")));
    EXPECT_EQ(NamedColors::neutral900().alpha(), 255);
}

TEST(NotificationNames, DocumentToolsHaveTheirOwnSets)
{
    using Notifications::documentNotification;
    using Notifications::DocumentVerb;
    EXPECT_EQ(Notifications::selectModule, QStringLiteral("selectModule"));
    EXPECT_EQ(documentNotification(Module::json, DocumentVerb::SaveAsFile),
              QStringLiteral("jsonSaveAsFile"));
    EXPECT_EQ(documentNotification(Module::csvEditor, DocumentVerb::LoadFromFile),
              QStringLiteral("csvLoadFromFile"));
    EXPECT_EQ(documentNotification(Module::httpClient, DocumentVerb::NewDocument),
              QStringLiteral("httpNewDocument"));
    EXPECT_FALSE(documentNotification(Module::svgEditor, DocumentVerb::LoadFromFile));
    EXPECT_FALSE(documentNotification(Module::csvEditor, DocumentVerb::SetInput));
    EXPECT_FALSE(documentNotification(Module::httpClient, DocumentVerb::SetInput));
    EXPECT_EQ(documentNotification(Module::svgEditor, DocumentVerb::SetInput),
              Notifications::svgSetInput);
    EXPECT_FALSE(documentNotification(Module::regex, DocumentVerb::SaveFile));
    EXPECT_FALSE(documentNotification(Module::textInspector, DocumentVerb::OpenFile));
}

namespace {
class FakeScene final : public QObject, public FocusedSceneValues
{
public:
    Module module = Module::dashboard;
    QString id = QStringLiteral("ID");
    int refresh = 0;
    Module selectedModule() const override { return module; }
    void setSelectedModule(Module m) override { module = m; }
    QString windowID() const override { return id; }
    void setWindowID(const QString &w) override { id = w; }
    int workspaceMenuRefresh() const override { return refresh; }
};
} // namespace

TEST(FocusedValues, FollowTheFocusedSceneOnly)
{
    FocusedValues values;
    EXPECT_FALSE(values.selectedModule());
    EXPECT_FALSE(values.setSelectedModule(Module::json));
    auto scene = std::make_unique<FakeScene>();
    FakeScene other;
    values.setFocusedScene(scene.get(), scene.get());
    EXPECT_TRUE(values.setSelectedModule(Module::json));
    EXPECT_EQ(scene->module, Module::json);
    EXPECT_EQ(values.windowID(), QStringLiteral("ID"));
    values.resignFocusedScene(&other); // not the focused one: no change
    EXPECT_TRUE(values.hasFocusedScene());
    scene.reset(); // a closed window is never the focused scene
    EXPECT_FALSE(values.hasFocusedScene());
    EXPECT_FALSE(values.workspaceMenuRefresh());
}
