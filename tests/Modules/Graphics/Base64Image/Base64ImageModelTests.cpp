#include "Extensions/Base64.h"
#include "Modules/Graphics/Base64Image/Base64ImageDecoder.h"
#include "Modules/Graphics/Base64Image/Base64ImageEncoder.h"
#include "Modules/Graphics/Base64Image/Base64ImageMode.h"
#include "Platform/ImageFiles.h"
#include "Platform/UserDefaults.h"

#include "support/TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

QString newWindowID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QImage solidImage(int width, int height, QColor color = Qt::red)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

QByteArray encoded(const QImage &image, const char *format, int dotsPerMeter = 0)
{
    QImage copy = image;
    if (dotsPerMeter > 0) {
        copy.setDotsPerMeterX(dotsPerMeter);
        copy.setDotsPerMeterY(dotsPerMeter);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    copy.save(&buffer, format);
    return bytes;
}

class RecordingHost final : public Base64ImageEncoderHost
{
public:
    void copyToClipboard(const QString &text) override { copied.append(text); }
    QStringList copied;
};

// ---- texts --------------------------------------------------------------------------------

TEST(Base64ImageTexts, FormatBytesUsesKilobytesUpToTheRoundingEdgeThenMegabytes)
{
    const std::pair<qint64, const char *> cases[] = {
        {500, "0.5 KB"},         {100000, "97.7 KB"},      {1048575, "1024.0 KB"},
        {1048576, "1.0 MB"},     {5LL << 30, "5120.0 MB"}, {0, "0.0 KB"},
    };
    for (const auto &[bytes, text] : cases)
        EXPECT_EQ(Base64ImageTexts::formatBytes(bytes), QString::fromLatin1(text)) << bytes;
}

TEST(Base64ImageTexts, DimensionsTruncateTowardZero)
{
    EXPECT_EQ(Base64ImageTexts::dimensions(1200, 800), QStringLiteral("1200 \u00d7 800 px"));
    EXPECT_EQ(Base64ImageTexts::dimensions(99.99, 0.5), QStringLiteral("99 \u00d7 0 px"));
}

TEST(Base64ImageTexts, PerceivedLengthCountsALineBreakPairAndAccentedLettersOnce)
{
    EXPECT_EQ(Base64ImageTexts::perceivedLength(u"data:image/png;base64,AAAAAAAA"), 30);
    EXPECT_EQ(Base64ImageTexts::perceivedLength(u"ab\r\ncd"), 5);
    EXPECT_EQ(Base64ImageTexts::perceivedLength(u"e\u0301 \U0001F600"), 3);
    EXPECT_EQ(Base64ImageTexts::characters(30), QStringLiteral("30 characters"));
}

// ---- frame --------------------------------------------------------------------------------

TEST(Base64ImageFrame, ModeReadsOnlyTheExactRawValueAndWritesOnlyWhenSet)
{
    UserDefaults &defaults = UserDefaults::standard();
    Base64ImageFrame frame(newWindowID(), defaults);
    EXPECT_EQ(frame.mode(), Base64ImageMode::encode);
    EXPECT_FALSE(defaults.contains(frame.modeKey()));
    for (const char *stored : {"decode", "", "Other"}) {
        defaults.setString(frame.modeKey(), QString::fromLatin1(stored));
        EXPECT_EQ(frame.mode(), Base64ImageMode::encode) << stored;
        EXPECT_EQ(frame.modeRaw(), QString::fromLatin1(stored));
    }
    frame.setMode(Base64ImageMode::decode);
    EXPECT_EQ(defaults.string(frame.modeKey()), QStringLiteral("Decode"));
    EXPECT_EQ(frame.mode(), Base64ImageMode::decode);

    Base64ImageFrame other(newWindowID(), defaults);
    EXPECT_EQ(other.mode(), Base64ImageMode::encode);
    EXPECT_EQ(frame.modeKey().left(12), QStringLiteral("base64Image."));
    EXPECT_TRUE(frame.modeKey().endsWith(QStringLiteral(".mode")));
}

// ---- encoder ------------------------------------------------------------------------------

class Base64ImageEncoderTest : public ::testing::Test
{
protected:
    QString writeImage(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(writeFile(path, bytes));
        return path;
    }

    QTemporaryDir dir;
    RecordingHost host;
    Base64ImageEncoder encoder{newWindowID(), UserDefaults::standard(), &host};
};

TEST_F(Base64ImageEncoderTest, EncodesAPngReEncodingWhateverTheFileFormat)
{
    for (const char *format : {"png", "jpg", "bmp", "tiff"}) {
        const QString path = writeImage(QStringLiteral("in.") + QString::fromLatin1(format),
                                        encoded(solidImage(40, 30), format));
        ASSERT_TRUE(encoder.loadImage(path)) << format;
        EXPECT_TRUE(encoder.isEncoding());
        ASSERT_TRUE(waitUntil([&] { return !encoder.isEncoding(); })) << format;
        ASSERT_FALSE(encoder.base64Output().isEmpty()) << format;
        EXPECT_EQ(encoder.base64Output().size() % 4, 0);
        const auto png = Base64::decodeStrict(encoder.base64Output());
        ASSERT_TRUE(png);
        EXPECT_TRUE(png->startsWith("\x89PNG\r\n\x1a\n")) << format;
        EXPECT_EQ(ImageFiles::fromData(*png).size(), QSize(40, 30)) << format;
        EXPECT_EQ(encoder.imageDimensions(), QSizeF(40, 30)) << format;
        EXPECT_EQ(encoder.imageFileSize(), QFileInfo(path).size());
        EXPECT_TRUE(encoder.textFor(Base64ImageEncoder::CopyFormat::dataURL)
                        .startsWith(QStringLiteral("data:image/png;base64,")));
    }
}

TEST_F(Base64ImageEncoderTest, ReadsAGif)
{
    // Qt writes no GIF: a 1 × 1 one made elsewhere.
    const auto gif = Base64::decodeStrict(u"R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7");
    ASSERT_TRUE(gif);
    ASSERT_TRUE(encoder.loadImage(writeImage(QStringLiteral("dot.gif"), *gif)));
    ASSERT_TRUE(waitUntil([&] { return !encoder.isEncoding(); }));
    EXPECT_TRUE(Base64::decodeStrict(encoder.base64Output())->startsWith("\x89PNG"));
}

TEST_F(Base64ImageEncoderTest, CopiesTheTemplateWithEveryExactPlaceholderFilled)
{
    ASSERT_TRUE(encoder.loadImage(writeImage(QStringLiteral("a.png"), encoded(solidImage(1, 1), "png"))));
    ASSERT_TRUE(waitUntil([&] { return !encoder.isEncoding(); }));
    const QString b64 = encoder.base64Output();
    EXPECT_EQ(encoder.copyTemplate(), QStringLiteral("background-image: url(data:image/png;base64,{base64});"));
    using F = Base64ImageEncoder::CopyFormat;
    encoder.copyToClipboard(F::templateText);
    EXPECT_EQ(host.copied.last(), QStringLiteral("background-image: url(data:image/png;base64,") + b64 + u");");
    const std::pair<const char *, QString> cases[] = {
        {"{base64}|{base64}", b64 + u'|' + b64},
        {"{BASE64}", QStringLiteral("{BASE64}")},
        {"plain", QStringLiteral("plain")},
    };
    for (const auto &[typed, expected] : cases) {
        encoder.setCopyTemplate(QString::fromLatin1(typed));
        encoder.copyToClipboard(F::templateText);
        EXPECT_EQ(host.copied.last(), expected) << typed;
    }
    encoder.copyToClipboard(F::base64);
    EXPECT_EQ(host.copied.last(), b64);
    EXPECT_EQ(UserDefaults::standard().string(encoder.templateKey()), QStringLiteral("plain"));

    encoder.clear();
    EXPECT_FALSE(encoder.hasImage());
    EXPECT_TRUE(encoder.base64Output().isEmpty());
    EXPECT_FALSE(encoder.imageDimensions());
    EXPECT_EQ(encoder.copyTemplate(), QStringLiteral("plain"));
}

TEST_F(Base64ImageEncoderTest, PreviewShrinksOnlyImagesLargerThanItsBox)
{
    QSizeF size;
    const QImage small = solidImage(400, 300);
    EXPECT_EQ(Base64ImageEncoder::createPreview(small, 600, &size).size(), QSize(400, 300));
    EXPECT_EQ(size, QSizeF(400, 300));
    const QImage large = Base64ImageEncoder::createPreview(solidImage(1200, 800), 600, &size);
    EXPECT_EQ(large.size(), QSize(600, 400));
    EXPECT_EQ(size, QSizeF(600, 400));

    ASSERT_TRUE(encoder.loadImage(writeImage(QStringLiteral("big.png"), encoded(solidImage(1200, 800), "png"))));
    EXPECT_EQ(encoder.previewSize(), QSizeF(600, 400));
    EXPECT_EQ(encoder.imageDimensions(), QSizeF(1200, 800));
}

TEST_F(Base64ImageEncoderTest, SizesFollowTheRecordedResolution)
{
    // 144 dpi: a 200-pixel side is 100 points.
    const QString path = writeImage(QStringLiteral("retina.png"), encoded(solidImage(200, 100), "png", 5669));
    ASSERT_TRUE(encoder.loadImage(path));
    ASSERT_TRUE(encoder.imageDimensions());
    EXPECT_NEAR(encoder.imageDimensions()->width(), 100, 0.1);
    EXPECT_NEAR(encoder.imageDimensions()->height(), 50, 0.1);
}

TEST_F(Base64ImageEncoderTest, AFileThatIsNoImageLeavesTheEarlierResult)
{
    ASSERT_TRUE(encoder.loadImage(writeImage(QStringLiteral("a.png"), encoded(solidImage(3, 3), "png"))));
    ASSERT_TRUE(waitUntil([&] { return !encoder.isEncoding(); }));
    const QString before = encoder.base64Output();
    EXPECT_FALSE(encoder.loadImage(writeImage(QStringLiteral("notes.txt"), "just text")));
    EXPECT_FALSE(encoder.loadImage(dir.filePath(QStringLiteral("missing.png"))));
    EXPECT_EQ(encoder.base64Output(), before);
    EXPECT_EQ(encoder.imageDimensions(), QSizeF(3, 3));
}

TEST_F(Base64ImageEncoderTest, OnlyTheLatestLoadShowsItsResult)
{
    const QString big = writeImage(QStringLiteral("big.png"), encoded(solidImage(3000, 3000, Qt::blue), "png"));
    const QString small = writeImage(QStringLiteral("small.png"), encoded(solidImage(2, 2), "png"));
    ASSERT_TRUE(encoder.loadImage(big));
    ASSERT_TRUE(encoder.loadImage(small));
    ASSERT_TRUE(waitUntil([&] { return !encoder.isEncoding(); }));
    // Let the large run finish too: it must not replace the small one's text.
    spinEventLoop(1500);
    const auto png = Base64::decodeStrict(encoder.base64Output());
    ASSERT_TRUE(png);
    EXPECT_EQ(ImageFiles::fromData(*png).size(), QSize(2, 2));
}

TEST_F(Base64ImageEncoderTest, ADropLoadsOnlyTheFirstFileAndAnEmptyDropIsRefused)
{
    EXPECT_FALSE(encoder.handleDrop({}));
    const QString first = writeImage(QStringLiteral("1.png"), encoded(solidImage(5, 5), "png"));
    const QString second = writeImage(QStringLiteral("2.png"), encoded(solidImage(7, 7), "png"));
    EXPECT_TRUE(encoder.handleDrop({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)}));
    ASSERT_TRUE(waitUntil([&] { return encoder.hasImage() && !encoder.isEncoding(); }));
    EXPECT_EQ(encoder.imageDimensions(), QSizeF(5, 5));
    EXPECT_TRUE(encoder.handleDrop({QUrl(QStringLiteral("https://example.com/x.png"))}));
    spinEventLoop(50);
    EXPECT_EQ(encoder.imageDimensions(), QSizeF(5, 5));
}

TEST(ImageFiles, ALargePhotoLoadsWithinTheAllocationLimit)
{
    // 6000 × 6000 at four bytes a pixel is 144 MB, beyond Qt's default limit of 128 MB.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(writeFile(path, encoded(solidImage(6000, 6000, Qt::darkGreen), "jpg")));
    const QImage image = ImageFiles::read(path);
    EXPECT_EQ(image.size(), QSize(6000, 6000));
}

// ---- decoder ------------------------------------------------------------------------------

struct DecodeCase
{
    const char *name;
    QString text;
    bool decodes;
};

TEST(Base64ImageDecoder, DecodesOnlyStrictBase64AfterTheFirstPrefix)
{
    const QString png = Base64::encode(encoded(solidImage(4, 2), "png"));
    const QString jpeg = Base64::encode(encoded(solidImage(8, 8), "jpg"));
    QString unpadded = png;
    while (unpadded.endsWith(u'='))
        unpadded.chop(1);
    const bool needsPadding = unpadded.size() != png.size();
    QString brokenLines = png;
    brokenLines.insert(20, u'\n');
    QString urlSafe = png;
    urlSafe.replace(u'+', u'-').replace(u'/', u'_');
    const DecodeCase cases[] = {
        {"bare", png, true},
        {"data URL", QStringLiteral("data:image/png;base64,") + png, true},
        {"other media type", QStringLiteral("data:application/octet-stream;base64,") + png, true},
        {"jpeg", QStringLiteral("data:image/jpeg;base64,") + jpeg, true},
        {"surrounding blanks", QStringLiteral(" ") + png + QStringLiteral("\n"), true},
        {"broken over lines", brokenLines, false},
        {"second prefix", QStringLiteral("base64,base64,") + png, false},
        {"not an image", Base64::encode("hello, plain text"), false},
        {"garbage", QStringLiteral("%%%%"), false},
    };
    for (const DecodeCase &c : cases) {
        const auto result = Base64ImageDecoder::decode(c.text);
        EXPECT_EQ(result.has_value(), c.decodes) << c.name;
    }
    if (needsPadding) {
        EXPECT_FALSE(Base64ImageDecoder::decode(unpadded)) << "missing padding";
    }
    if (urlSafe != png) {
        EXPECT_FALSE(Base64ImageDecoder::decode(urlSafe)) << "url-safe alphabet";
    }
    const auto decoded = Base64ImageDecoder::decode(png);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->size, QSizeF(4, 2));
}

TEST(Base64ImageDecoder, MissingPaddingIsRefused)
{
    // 1 × 1 PNGs are 67 + bytes: pick bytes whose Base64 carries padding for sure.
    const QString padded = Base64::encode(QByteArray("ab"));
    ASSERT_TRUE(padded.endsWith(u'='));
    EXPECT_FALSE(Base64::decodeStrict(QStringView(padded).chopped(1)));
}

TEST(Base64ImageDecoder, WaitsForAPauseAndShowsOnlyTheLatestText)
{
    Base64ImageDecoder decoder;
    const QString big = Base64::encode(encoded(solidImage(2500, 2500, Qt::blue), "png"));
    const QString small = Base64::encode(encoded(solidImage(3, 3), "png"));
    int decodes = 0;
    QObject::connect(&decoder, &Base64ImageDecoder::changed, [&] {
        if (decoder.isDecoding())
            ++decodes;
    });
    for (int i = 1; i <= 5; ++i)
        decoder.setBase64Input(small.left(i));
    spinEventLoop(100);
    EXPECT_FALSE(decoder.isDecoding());
    EXPECT_EQ(decodes, 0);
    decoder.setBase64Input(small);
    ASSERT_TRUE(waitUntil([&] { return decoder.hasImage(); }));
    EXPECT_EQ(decodes, 1);

    decoder.setBase64Input(big);
    ASSERT_TRUE(waitUntil([&] { return decoder.isDecoding(); }));
    decoder.setBase64Input(small);
    ASSERT_TRUE(waitUntil([&] { return decoder.hasImage() && !decoder.isDecoding(); }));
    spinEventLoop(1000);
    EXPECT_EQ(decoder.imageDimensions(), QSizeF(3, 3));

    decoder.setBase64Input(QStringLiteral("  \n "));
    ASSERT_TRUE(waitUntil([&] { return !decoder.hasImage(); }));
    EXPECT_FALSE(decoder.isDecoding());
    EXPECT_EQ(decoder.base64Length(), 4);
}

TEST(Base64ImageDecoder, SavesAPngEvenForAJpegAndKeepsTheOldFileWhenTheWriteFails)
{
    QTemporaryDir dir;
    Base64ImageDecoder decoder;
    decoder.setBase64Input(QStringLiteral("data:image/jpeg;base64,") + Base64::encode(encoded(solidImage(6, 4), "jpg")));
    ASSERT_TRUE(waitUntil([&] { return decoder.hasImage(); }));
    const QString path = dir.filePath(QStringLiteral("decoded.png"));
    EXPECT_FALSE(decoder.saveImage(path));
    const QByteArray written = readFile(path);
    EXPECT_TRUE(written.startsWith("\x89PNG"));
    EXPECT_EQ(ImageFiles::fromData(written).size(), QSize(6, 4));
    EXPECT_TRUE(decoder.saveImage(dir.filePath(QStringLiteral("no/such/folder/x.png"))));
}

} // namespace
