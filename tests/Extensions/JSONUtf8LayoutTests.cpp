// The byte-level pretty printer and minifier must give exactly the UTF-8 of what the UTF-16
// formatters give for the decoded text, on every input.
#include "Extensions/JSONUtf8Layout.h"
#include "Extensions/StringExtensions.h"
#include "Modules/Data/JSON/JSONFormatting.h"

#include <QChar>
#include <QString>

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

std::string hex(const QByteArray &bytes)
{
    return bytes.left(200).toHex(' ').toStdString();
}

// Both layouts of BYTES beside the UTF-16 formatters' results, gathered and streamed.
void expectSameAsUtf16(const QByteArray &bytes)
{
    const std::optional<QString> text = StringExtensions::decodeUtf8(bytes);
    ASSERT_EQ(JSONUtf8Layout::isValidUtf8(bytes.toStdString()), text.has_value()) << hex(bytes);
    const std::optional<QByteArray> pretty = JSONUtf8Layout::formatted(bytes);
    const std::optional<QByteArray> minified = JSONUtf8Layout::minified(bytes);
    if (!text) {
        EXPECT_FALSE(pretty) << hex(bytes);
        EXPECT_FALSE(minified) << hex(bytes);
        std::string streamed;
        const auto sink = [&](std::string_view piece) {
            streamed += piece;
            return true;
        };
        EXPECT_EQ(JSONUtf8Layout::format(bytes.toStdString(), sink),
                  JSONUtf8Layout::Outcome::invalidUtf8);
        EXPECT_EQ(JSONUtf8Layout::minify(bytes.toStdString(), sink),
                  JSONUtf8Layout::Outcome::invalidUtf8);
        EXPECT_TRUE(streamed.empty()) << "nothing is written for invalid text";
        return;
    }
    const QByteArray expectedPretty = StringExtensions::formattedJSON(*text).toUtf8();
    const QByteArray expectedMinified = JSONFormatting::minifyJSON(*text).toUtf8();
    ASSERT_TRUE(pretty && minified) << hex(bytes);
    ASSERT_EQ(*pretty, expectedPretty) << hex(bytes);
    ASSERT_EQ(*minified, expectedMinified) << hex(bytes);
    std::string streamedPretty;
    std::string streamedMinified;
    ASSERT_EQ(JSONUtf8Layout::format(bytes.toStdString(),
                                     [&](std::string_view piece) {
                                         streamedPretty += piece;
                                         return true;
                                     }),
              JSONUtf8Layout::Outcome::done);
    ASSERT_EQ(JSONUtf8Layout::minify(bytes.toStdString(),
                                     [&](std::string_view piece) {
                                         streamedMinified += piece;
                                         return true;
                                     }),
              JSONUtf8Layout::Outcome::done);
    ASSERT_EQ(streamedPretty, expectedPretty.toStdString()) << hex(bytes);
    ASSERT_EQ(streamedMinified, expectedMinified.toStdString()) << hex(bytes);
}

TEST(JSONUtf8Layout, CorpusGivesTheUtf16FormattersOutput)
{
    const QByteArray corpus[] = {
        "", "[1,[true,null]]", "{}", "{\"a\":1,\"b\":[2]}", "{\"s\":\"x, {y}: z\"}",
        "{\"k\":\"a\\\\\",\"n\":1}", "{\"q\":\"say \\\"hi\\\"\"}", "plain words here",
        "[\"open, {string", "a \r\n\t b", "\\\"x", "]]x", "[ \"ends in \\\\\" , \"b c\" ]",
        "\\", "\"\\", "\"a\\\xC3\xA9\"", "\"\\\xF0\x9F\x99\x82\"", "x\\\"y\" z\"",
        // white space of every kind outside and inside strings
        "\xC2\xA0[1,\xE2\x80\x83 2]", "[\"\xC2\xA0 \xE3\x80\x80\"]\xC2\x85\xE1\x9A\x80\xE2\x80\xA8"
        "\xE2\x80\xA9\xE2\x80\xAF\xE2\x81\x9F\xE3\x80\x80\xE2\x80\x8A\xE2\x80\x8B",
        "\x0B[\x0C" "1\x1C,\x1F" "2\x7F]", QByteArray("[\0]", 3),
        // byte-order marks: only a leading one is dropped
        "\xEF\xBB\xBF{\"a\":1}", "\xEF\xBB\xBF\xEF\xBB\xBF[1]", "[\xEF\xBB\xBF]",
        // non-characters and the ends of the ranges
        "[\"\xEF\xBF\xBE\xEF\xBF\xBF\xF4\x8F\xBF\xBF\xED\x9F\xBF\"]",
        // invalid UTF-8
        "[\"\x80\"]", "\xC0\xAF", "{\"a\":\"\xED\xA0\x80\"}", "\xF4\x90\x80\x80", "[1]\xC3",
        "\xEF\xBB", "\xFF",
        // a real document, pretty and minified
        "{\n  \"name\": \"brindlex\",\n  \"version\": \"1.0.0\",\n  \"scripts\": {\n    \"build\": "
        "\"cmake --build build\"\n  },\n  \"files\": [],\n  \"n\": -1.5e+10\n}\n",
        "[{\"id\":0,\"note\":\"\xD0\xB4\xD0\xB0\xD0\xBD\xD0\xBD\xD1\x8B\xD0\xB5 r\xC3\xA9sum\xC3\xA9\","
        "\"nested\":{\"x\":0,\"y\":[1,2.5,null,true],\"url\":\"https://example.com/a/0\"}}]",
    };
    for (const QByteArray &bytes : corpus)
        expectSameAsUtf16(bytes);
}

TEST(JSONUtf8Layout, DeepNestingLongStringsAndStreamingPieces)
{
    // Indentation beyond the short form, and closing below level zero.
    QByteArray deep = QByteArray(2500, '[') + "1" + QByteArray(2600, ']') + "{";
    expectSameAsUtf16(deep);
    // A result many times the streaming buffer, with a string that spans pieces.
    QByteArray large = "[";
    for (int i = 0; i < 40000; ++i)
        large += "{\"id\": " + QByteArray::number(i) + ", \"t\": \"\xC3\xA9t\xC3\xA9 \\\"q\\\"\"},";
    large += "\"" + QByteArray(3 << 20, 'x') + "\\\\\"]";
    expectSameAsUtf16(large);

    int pieces = 0;
    const auto refuseSecond = [&](std::string_view) { return ++pieces < 2; };
    EXPECT_EQ(JSONUtf8Layout::format(large.toStdString(), refuseSecond),
              JSONUtf8Layout::Outcome::stopped);
    EXPECT_EQ(pieces, 2) << "nothing more is offered after a refusal";
}

TEST(JSONUtf8Layout, NonAsciiSpacesAreQtsSpaces)
{
    // Every BMP character outside a string, beside QChar::isSpace through the UTF-16 minifier.
    QByteArray bytes;
    for (char32_t code = 0x80; code <= 0xFFFF; ++code) {
        if (code >= 0xD800 && code <= 0xDFFF)
            continue;
        bytes += QString(QChar(char16_t(code))).toUtf8();
        bytes += 'x';
    }
    bytes += "\xF0\x9F\x99\x82\xF3\xA0\x80\xA0";
    expectSameAsUtf16(bytes);
}

// Random byte soups of JSON's pieces, valid and invalid UTF-8 among them.
TEST(JSONUtf8Layout, RandomTextsGiveTheUtf16FormattersOutput)
{
    const QByteArray pieces[] = {
        "{", "}", "[", "]", ",", ":", "\"", "\\", "\\\\", " ", "\t", "\r\n", "\n", "abc", "12.5",
        "-0e+1", "true", "null", "\xC3\xA9", "\xE6\x9D\xB1", "\xF0\x9F\x98\x80", "\xC2\xA0",
        "\xE2\x80\x83", "\xE3\x80\x80", "\xC2\x85", "\x0B", "\x01", "\"long string value\"",
        "\\u00e9", "\xEF\xBB\xBF", "\xEF\xBF\xBE",
        // invalid now and then
        "\x80", "\xC3", "\xED\xA0\x80", "\xF8"};
    std::mt19937 random(17);
    for (int round = 0; round < 6000; ++round) {
        QByteArray bytes;
        const int count = int(random() % 48);
        const bool valid = round % 4 != 0;
        for (int i = 0; i < count; ++i) {
            const std::size_t choice = random() % std::size(pieces);
            if (valid && choice >= std::size(pieces) - 4)
                continue;
            bytes += pieces[choice];
        }
        expectSameAsUtf16(bytes);
        if (HasFatalFailure())
            return;
    }
}

// Random well-formed documents, written compact and spread over lines.
void writeValue(std::mt19937 &random, int depth, bool spread, QByteArray &out)
{
    const auto gap = [&] {
        if (spread)
            out += random() % 3 == 0 ? "\n    " : " ";
    };
    const unsigned kind = depth > 6 ? random() % 5 : random() % 7;
    switch (kind) {
    case 0: out += QByteArray::number(qint64(random()) - (1LL << 31)); break;
    case 1: out += QByteArray::number(double(random()) / 7.0, 'g', 17); break;
    case 2: out += random() % 2 ? "true" : "null"; break;
    case 3: {
        const char *strings[] = {"\"\"", "\"plain\"", "\"\\\"quoted\\\" \\\\ \\n \\u2028\"",
                                 "\"\xD0\xB4\xD0\xB0\xD0\xBD\xD0\xBD\xD1\x8B\xD0\xB5\"",
                                 "\"\xF0\x9F\x99\x82 {[,:]}\"", "\"\xC2\xA0 \xE3\x80\x80\""};
        out += strings[random() % std::size(strings)];
        break;
    }
    case 4: out += "\"" + QByteArray(int(random() % 100), 'z') + "\""; break;
    case 5:
    case 6: {
        const bool object = kind == 5;
        out += object ? "{" : "[";
        const int count = int(random() % 5);
        for (int i = 0; i < count; ++i) {
            if (i)
                out += ",";
            gap();
            if (object) {
                out += "\"k" + QByteArray::number(i) + "\"";
                gap();
                out += ":";
                gap();
            }
            writeValue(random, depth + 1, spread, out);
        }
        gap();
        out += object ? "}" : "]";
        break;
    }
    }
}

TEST(JSONUtf8Layout, RandomDocumentsGiveTheUtf16FormattersOutput)
{
    std::mt19937 random(23);
    for (int round = 0; round < 1500; ++round) {
        QByteArray bytes;
        writeValue(random, 0, round % 2 == 1, bytes);
        expectSameAsUtf16(bytes);
        // And the formatted text formatted again.
        expectSameAsUtf16(StringExtensions::formattedJSON(QString::fromUtf8(bytes)).toUtf8());
        if (HasFatalFailure())
            return;
    }
}

} // namespace

TEST(JSONUtf8Layout, DeepNestingIsRefusedInsteadOfGrowingWithoutBound)
{
    // 100,000 levels would indent to about ten thousand million characters.
    const QByteArray deep(100000, '[');
    const qsizetype limit = StringExtensions::formattedJSONLimit(deep.size());
    EXPECT_FALSE(JSONUtf8Layout::formatted(deep));
    qsizetype streamed = 0;
    EXPECT_EQ(JSONUtf8Layout::format(deep.toStdString(),
                                     [&](std::string_view piece) {
                                         streamed += qsizetype(piece.size());
                                         return true;
                                     }),
              JSONUtf8Layout::Outcome::tooLarge);
    EXPECT_LE(streamed, limit);
    const QString text = QString::fromLatin1(deep);
    EXPECT_FALSE(StringExtensions::formattedJSONWithinLimit(text));
    EXPECT_EQ(StringExtensions::formattedJSON(text), text);

    // A deep but sane document is formatted as before.
    const QByteArray nested = QByteArray(500, '[') + QByteArray(500, ']');
    expectSameAsUtf16(nested);
    ASSERT_TRUE(StringExtensions::formattedJSONWithinLimit(QString::fromLatin1(nested)));
}
