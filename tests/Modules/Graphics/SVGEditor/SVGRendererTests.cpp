// The SVG preview's drawing and the PNG export: sizes, the "Invalid SVG" rules, transparency,
// and that a text can never make the renderer read a local file.
#include "Modules/Graphics/SVGEditor/SVGRenderer.h"

#include "support/TestSupport.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

namespace {

struct SizeCase
{
    const char *name;
    QString text;
    QSizeF size; // empty: "Invalid SVG"
};

class SVGPreviewSize : public testing::TestWithParam<SizeCase>
{
};

TEST_P(SVGPreviewSize, DrawsAtItsOwnSizeOrIsInvalid)
{
    const SVGRenderer::Rendering rendering = SVGRenderer::renderPreview(GetParam().text);
    if (GetParam().size.isEmpty()) {
        EXPECT_FALSE(rendering.isValid());
        return;
    }
    ASSERT_TRUE(rendering.isValid());
    EXPECT_EQ(rendering.size, GetParam().size);
    EXPECT_EQ(rendering.image.size(), GetParam().size.toSize());
}

const QString kNS = QStringLiteral("xmlns=\"http://www.w3.org/2000/svg\"");

INSTANTIATE_TEST_SUITE_P(
    Cases, SVGPreviewSize,
    testing::Values(
        SizeCase {"ViewBoxGivesTheSize", u"<svg " + kNS + u" viewBox=\"0 0 24 12\"><rect width=\"24\" height=\"12\"/></svg>",
                  QSizeF(24, 12)},
        SizeCase {"CommaViewBoxIsAHundred", u"<svg " + kNS + u" viewBox=\"0,0,24,12\"/>", QSizeF(100, 100)},
        SizeCase {"NoViewBoxIsAHundred", u"<svg " + kNS + u"><rect width=\"5\" height=\"5\"/></svg>", QSizeF(100, 100)},
        SizeCase {"ExplicitSize", u"<svg " + kNS + u" width=\"40\" height=\"30\"/>", QSizeF(40, 30)},
        SizeCase {"PointsAtSeventyTwoDotsPerInch", u"<svg " + kNS + u" width=\"1in\" height=\"36pt\"/>",
                  QSizeF(72, 36)},
        SizeCase {"ZeroWidthIsInvalid", u"<svg " + kNS + u" width=\"0\" height=\"30\"/>", QSizeF()},
        SizeCase {"EmptyIsInvalid", QString(), QSizeF()},
        SizeCase {"NotSVGIsInvalid", QStringLiteral("hello"), QSizeF()},
        SizeCase {"MalformedIsInvalid", u"<svg " + kNS + u" width=\"4\" height=\"4\"><g></svg>", QSizeF()}),
    [](const testing::TestParamInfo<SizeCase> &info) { return std::string(info.param.name); });

QImage decode(const QByteArray &png)
{
    QBuffer buffer;
    buffer.setData(png);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    return reader.read();
}

TEST(SVGExport, WritesATransparentPNGOfTheIntrinsicSizeAtSeventyTwoDPI)
{
    const std::optional<QByteArray> png = SVGRenderer::pngData(
        u"<svg " + kNS + u" width=\"20\" height=\"10\"><rect width=\"10\" height=\"10\" fill=\"#ff0000\"/></svg>");
    ASSERT_TRUE(png);
    const QImage image = decode(*png);
    ASSERT_EQ(image.size(), QSize(20, 10));
    EXPECT_EQ(image.pixelColor(5, 5), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(15, 5).alpha(), 0);
    EXPECT_NEAR(image.dotsPerMeterX() * 0.0254, 72.0, 0.1);

    // The export reads the text as it is: a viewBox alone gives its size.
    const std::optional<QByteArray> boxed = SVGRenderer::pngData(u"<svg " + kNS + u" viewBox=\"0 0 8 6\"/>");
    ASSERT_TRUE(boxed);
    EXPECT_EQ(decode(*boxed).size(), QSize(8, 6));
    EXPECT_FALSE(SVGRenderer::pngData(QStringLiteral("not svg")));
}

TEST(SVGRendering, NeverReadsALocalFile)
{
    testing_support::TemporaryXdgFolders folders;
    QImage red(8, 8, QImage::Format_ARGB32);
    red.fill(Qt::red);
    const QString redPath = folders.root() + QStringLiteral("/red.png");
    ASSERT_TRUE(red.save(redPath));
    const QString textPath = folders.root() + QStringLiteral("/secret.txt");
    ASSERT_TRUE(testing_support::writeFile(textPath, "secret"));
    const QString url = QStringLiteral("file://") + redPath;
    const QString text = u"<svg " + kNS
                         + u" xmlns:xlink=\"http://www.w3.org/1999/xlink\" xmlns:xi=\"http://www.w3.org/2001/XInclude\""
                           u" width=\"8\" height=\"8\"><image href=\"" + url + u"\" width=\"8\" height=\"8\"/>"
                         + u"<image xlink:href=\"" + redPath + u"\" width=\"8\" height=\"8\"/>"
                         + u"<text><xi:include href=\"" + textPath + u"\" parse=\"text\"/></text></svg>";
    for (const QImage &image : {SVGRenderer::renderPreview(text).image, decode(SVGRenderer::pngData(text).value())}) {
        ASSERT_FALSE(image.isNull());
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ASSERT_EQ(image.pixelColor(x, y).alpha(), 0) << x << "," << y;
    }
}

TEST(SVGRendering, RefusesADrawingTooLargeToAllocate)
{
    EXPECT_FALSE(SVGRenderer::renderPreview(u"<svg " + kNS + u" width=\"1000000\" height=\"1000000\"/>").isValid());
    EXPECT_FALSE(SVGRenderer::pngData(u"<svg " + kNS + u" width=\"1e300\" height=\"1e300\"/>"));
}

} // namespace
