#include "Modules/Data/Encoder/EncoderTransform.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using F = EncoderFormat;
using M = EncoderMode;
using E = EncoderTransformError;

struct Case
{
    F format;
    M mode;
    QString input;
    QString output;
    std::optional<E> error;
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << EncoderFormats::rawValue(c.format).toStdString() << ' '
        << EncoderModes::rawValue(c.mode).toStdString() << " '" << c.input.toStdString() << "'";
}

class EncoderTransformTable : public testing::TestWithParam<Case>
{
};

const QString loneSurrogate = QString(QChar(0xD800)) + u'a';

TEST_P(EncoderTransformTable, TransformsAsTheTableSays)
{
    const Case &c = GetParam();
    const EncoderTransformResult result = EncoderTransform::transform(c.input, c.format, c.mode);
    EXPECT_EQ(result.error, c.error);
    EXPECT_EQ(result.output, c.output);
    if (c.input.contains(loneSurrogate))
        return; // no UTF-8 spells it
    const EncoderTransformUtf8Result bytes = EncoderTransform::transformUtf8(c.input.toUtf8(), c.format, c.mode);
    EXPECT_EQ(bytes.error, c.error);
    EXPECT_EQ(bytes.output, c.output.toUtf8());
}

INSTANTIATE_TEST_SUITE_P(
    Table, EncoderTransformTable,
    testing::Values(
        // Empty in, empty out, every way.
        Case {F::base64, M::encode, "", "", {}}, Case {F::base64, M::decode, "", "", {}},
        Case {F::url, M::encode, "", "", {}}, Case {F::url, M::decode, "", "", {}},
        Case {F::html, M::encode, "", "", {}}, Case {F::html, M::decode, "", "", {}},
        // Base64
        Case {F::base64, M::encode, "Hello, World!", "SGVsbG8sIFdvcmxkIQ==", {}},
        Case {F::base64, M::encode, "\u00e9\U0001F600", "w6nwn5iA", {}},
        Case {F::base64, M::encode, loneSurrogate, "", E::invalidInput},
        Case {F::base64, M::decode, "SGVsbG8sIFdvcmxkIQ==", "Hello, World!", {}},
        Case {F::base64, M::decode, "SGVsbG8=\n", "", E::invalidBase64String},
        Case {F::base64, M::decode, "SGVs bG8=", "", E::invalidBase64String},
        Case {F::base64, M::decode, "SGVsbG8", "", E::invalidBase64String},
        Case {F::base64, M::decode, "a-_b", "", E::invalidBase64String},
        Case {F::base64, M::decode, "QQ==QQ==", "", E::invalidBase64String},
        Case {F::base64, M::decode, "====", "", E::invalidBase64String},
        Case {F::base64, M::decode, "/w==", "", E::invalidBase64String}, // the byte FF
        Case {F::base64, M::decode, "w6k=", "\u00e9", {}},
        // URL
        Case {F::url, M::encode, "a b&c=d?e/f", "a%20b&c=d?e/f", {}},
        Case {F::url, M::encode, "100%", "100%25", {}},
        Case {F::url, M::encode, "\u00e9", "%C3%A9", {}},
        Case {F::url, M::encode, "-._~!$&'()*+,;=:@/?", "-._~!$&'()*+,;=:@/?", {}},
        Case {F::url, M::encode, "#\"<>[\\]^`{|}\t", "%23%22%3C%3E%5B%5C%5D%5E%60%7B%7C%7D%09", {}},
        Case {F::url, M::encode, "%41", "%2541", {}},
        Case {F::url, M::encode, loneSurrogate, "", E::encodingFailed},
        Case {F::url, M::decode, "a%20b+c%c3%A9", "a b+c\u00e9", {}},
        Case {F::url, M::decode, "100%", "", E::decodingFailed},
        Case {F::url, M::decode, "%zz", "", E::decodingFailed},
        Case {F::url, M::decode, "%4", "", E::decodingFailed},
        Case {F::url, M::decode, "%FF", "", E::decodingFailed},
        Case {F::url, M::decode, "\u00e9%41", "\u00e9A", {}},
        // HTML
        Case {F::html, M::encode, "<a href=\"x\">Tom & Jerry's</a>",
              "&lt;a href=&quot;x&quot;&gt;Tom &amp; Jerry&#39;s&lt;/a&gt;", {}},
        Case {F::html, M::encode, "&lt;", "&amp;lt;", {}},
        Case {F::html, M::decode, "&amp;lt;", "&lt;", {}},
        Case {F::html, M::decode, "&lt;&gt;&quot;&#39;&amp;", "<>\"'&", {}},
        Case {F::html, M::decode, "&LT; &nbsp; &#60; &amp", "&LT; &nbsp; &#60; &amp", {}},
        Case {F::html, M::decode, "&&lt;;", "&<;", {}}));

// Text that arrives as UTF-8 gives what its QString gives, byte order marks and malformed bytes
// included.
TEST(EncoderTransform, Utf8TextGivesWhatItsQStringGives)
{
    const QByteArray bom("\xEF\xBB\xBF");
    const QByteArray bomBase64 = bom.toBase64();
    struct Utf8Case
    {
        const char *name;
        QByteArray input;
        M mode;
    };
    const Utf8Case cases[] = {
        {"leading byte order mark", bom + "Hello", M::encode},
        {"byte order mark inside", "Hi" + bom, M::encode},
        {"malformed byte", "a\xFF" "b", M::encode},
        {"encoded surrogate", "\xED\xA0\x80", M::encode},
        {"overlong slash", "\xC0\xAF", M::encode},
        {"cut sequence", "\xE2\x82", M::encode},
        {"decodes to a byte order mark", bomBase64, M::decode},
        {"decodes to a mark and text", QByteArray(bom + "x").toBase64(), M::decode},
        {"input behind a byte order mark", bom + "SGk=", M::decode},
        {"decodes to a surrogate", QByteArray("\xED\xA0\x80").toBase64(), M::decode},
        {"decodes to a cut sequence", QByteArray("\xE2\x82").toBase64(), M::decode},
        {"non-ASCII in the input", "SGk\xC3\xA9", M::decode},
        {"Latin-1 letter in the input", "SGk\xE9", M::decode},
    };
    for (const Utf8Case &c : cases) {
        const EncoderTransformResult text = EncoderTransform::transform(QString::fromUtf8(c.input), F::base64, c.mode);
        const EncoderTransformUtf8Result bytes = EncoderTransform::transformUtf8(c.input, F::base64, c.mode);
        EXPECT_EQ(bytes.error, text.error) << c.name;
        EXPECT_EQ(bytes.output, text.output.toUtf8()) << c.name;
    }
}

// A text longer than the parts its UTF-8 is made in, with characters of every width and pairs
// wherever the parts are cut, encodes as its whole UTF-8 does.
TEST(EncoderTransform, LongMixedTextEncodesAsItsWholeUtf8)
{
    const QString pieces[] = {"a", "\u00e9", "\u6771", "\U0001F44D", "xy", "\U0001F3FD\u0434"};
    std::mt19937 random(5);
    for (const qsizetype length : {65535, 65536, 65537, 200000}) {
        QString text;
        while (text.size() < length)
            text += pieces[random() % std::size(pieces)];
        text.truncate(length);
        if (text.back().isHighSurrogate())
            text.chop(1);
        const auto encoded = EncoderTransform::base64Encode(text);
        ASSERT_TRUE(encoded) << length;
        EXPECT_EQ(*encoded, QString::fromLatin1(text.toUtf8().toBase64())) << length;
    }
    // A pair cut exactly at a part's end.
    const QString cut = QString(65535, u'a') + QStringLiteral("\U0001F600") + QStringLiteral("b");
    EXPECT_EQ(*EncoderTransform::base64Encode(cut), QString::fromLatin1(cut.toUtf8().toBase64()));
}

TEST(EncoderTransform, LongBase64IsOneLine)
{
    const QString input(10000, u'x');
    const EncoderTransformResult result
        = EncoderTransform::transform(input, F::base64, M::encode);
    ASSERT_TRUE(result.succeeded());
    EXPECT_FALSE(result.output.contains(u'\n'));
    EXPECT_FALSE(result.output.contains(u'\r'));
    EXPECT_EQ(EncoderTransform::transform(result.output, F::base64, M::decode).output, input);
}

TEST(EncoderTransform, HtmlEncodeThenDecodeGivesTheInputBack)
{
    const QString inputs[] = {"", "&", "&amp;", "&&&lt;;;", "<<>>\"''\"", "&#39;&quot;x",
                              "plain text", "\u00e9&\U0001F600<"};
    for (const QString &input : inputs) {
        const QString once = EncoderTransform::htmlEncode(input);
        EXPECT_EQ(EncoderTransform::htmlDecode(once), input) << input.toStdString();
        EXPECT_EQ(EncoderTransform::htmlDecode(EncoderTransform::htmlDecode(
                      EncoderTransform::htmlEncode(once))),
                  input);
    }
}

TEST(EncoderTransform, RawValuesMatchExactly)
{
    EXPECT_EQ(EncoderFormats::fromRawValue("Base64"), F::base64);
    EXPECT_EQ(EncoderFormats::fromRawValue("URL"), F::url);
    EXPECT_EQ(EncoderFormats::fromRawValue("HTML"), F::html);
    EXPECT_FALSE(EncoderFormats::fromRawValue("base64"));
    EXPECT_FALSE(EncoderFormats::fromRawValue("HTML "));
    EXPECT_EQ(EncoderModes::fromRawValue("Decode"), M::decode);
    EXPECT_FALSE(EncoderModes::fromRawValue("decode"));
    EXPECT_EQ(errorDescription(E::invalidInput), "Invalid input");
    EXPECT_EQ(errorDescription(E::invalidBase64String), "Invalid Base64 string");
    EXPECT_EQ(errorDescription(E::encodingFailed), "Encoding failed");
    EXPECT_EQ(errorDescription(E::decodingFailed), "Decoding failed");
    EXPECT_EQ(EncoderFormats::typeDisplayName, "Encoder Format");
    EXPECT_EQ(EncoderModes::typeDisplayName, "Encoder Mode");
}

} // namespace

#include "Extensions/Base64.h"

#include <QRandomGenerator>

namespace {

TEST(Base64, MatchesQtsEncoderAndDecodesBackForEveryLength)
{
    QRandomGenerator generator(8);
    for (int length = 0; length < 70; ++length) {
        QByteArray bytes(length, Qt::Uninitialized);
        for (char &b : bytes)
            b = char(generator.bounded(256));
        const QString encoded = Base64::encode(bytes);
        EXPECT_EQ(encoded, QString::fromLatin1(bytes.toBase64())) << length;
        EXPECT_EQ(Base64::decodeStrict(encoded), bytes) << length;
        EXPECT_EQ(Base64::encodeToAscii(bytes), bytes.toBase64()) << length;
        EXPECT_EQ(Base64::decodeStrict(QByteArrayView(bytes.toBase64())), bytes) << length;
    }
}

// Every character outside the alphabet fails wherever it stands, in both kinds of text.
TEST(Base64, RejectsEveryForeignCharacterInEveryPosition)
{
    const QByteArray valid = QByteArray("any carnal pleasur").toBase64(); // no padding
    ASSERT_FALSE(valid.endsWith('='));
    for (int position = 0; position < valid.size(); ++position) {
        for (const char16_t foreign : {u'-', u'_', u' ', u'\n', u'=', u'\0', u'\xE9', u'\x141', u'\xFF41'}) {
            if (foreign == u'=' && position == valid.size() - 1)
                continue; // padding
            QString text = QString::fromLatin1(valid);
            text[position] = QChar(foreign);
            EXPECT_FALSE(Base64::decodeStrict(QStringView(text))) << position << ' ' << int(foreign);
            if (foreign < 256) {
                QByteArray bytes = valid;
                bytes[position] = char(foreign);
                EXPECT_FALSE(Base64::decodeStrict(QByteArrayView(bytes))) << position << ' ' << int(foreign);
            }
        }
    }
}

} // namespace
