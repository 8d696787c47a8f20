#include "Platform/IconProvider.h"

#include <QFile>
#include <QImage>
#include <QPalette>
#include <QPixmap>

#include <gtest/gtest.h>

using Appearance = IconProvider::Appearance;

namespace {

struct Ink
{
    int pixels = 0;      // pixels with any coverage
    double coverage = 0; // summed alpha, 0..1 per pixel
    double lightness = 0; // mean lightness of covered pixels
};

Ink inkOf(const QPixmap &pixmap)
{
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    Ink ink;
    double lightness = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor color = image.pixelColor(x, y);
            if (color.alpha() == 0)
                continue;
            ++ink.pixels;
            ink.coverage += color.alphaF();
            lightness += color.lightnessF();
        }
    }
    if (ink.pixels > 0)
        ink.lightness = lightness / ink.pixels;
    return ink;
}

int messagesMentioning(const QString &needle, const std::function<void()> &action)
{
    static QStringList *seen = nullptr;
    QStringList messages;
    seen = &messages;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &message) { seen->append(message); });
    action();
    qInstallMessageHandler(previous);
    seen = nullptr;
    return int(messages.filter(needle).size());
}

} // namespace

TEST(IconProvider, CoversTheNamesTheApplicationUses)
{
    const char *names[] = {
        // the tool icons
        "menu", "unpacking", "duplication", "code-stats", "table", "binary", "brackets",
        "binary-file", "jwt", "timezone", "crontab", "url", "generator", "hasher", "password",
        "regex2", "html", "markdown", "compare", "textruler", "indexnow", "website-audit",
        "certificate", "dns", "iplookup", "network-info", "scanner", "speed", "whois", "http",
        "base64image", "picker", "palette", "ruler", "vector", "tailwind",
        // the status-bar image and its menu
        "menubar", "eyedropper.halffull",
        // symbols
        "star", "star.fill", "magnifyingglass", "gearshape", "sidebar.left", "doc", "folder",
        "xmark", "checkmark", "exclamationmark.triangle", "info.circle", "arrow.clockwise",
        "plus", "minus", "trash", "square.and.arrow.up", "doc.on.doc"};
    for (const char *name : names)
        EXPECT_TRUE(IconProvider::mapping(QString::fromLatin1(name))) << name;
}

TEST(IconProvider, EveryMappedNameRendersInBothAppearances)
{
    IconProvider &provider = IconProvider::shared();
    const QStringList names = IconProvider::mappedNames();
    ASSERT_FALSE(names.isEmpty());
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const auto mapping = IconProvider::mapping(name);
        ASSERT_TRUE(mapping);
        EXPECT_TRUE(QFile::exists(IconProvider::resourcePath(mapping->lucideName)));

        const QIcon light = provider.icon(name, Appearance::Light);
        const QIcon dark = provider.icon(name, Appearance::Dark);
        ASSERT_FALSE(light.isNull());
        ASSERT_FALSE(dark.isNull());

        const QPixmap light1x = light.pixmap(QSize(16, 16), 1.0);
        const QPixmap light2x = light.pixmap(QSize(16, 16), 2.0);
        const QPixmap dark2x = dark.pixmap(QSize(16, 16), 2.0);
        EXPECT_EQ(light1x.size(), QSize(16, 16));
        EXPECT_EQ(light2x.size(), QSize(32, 32));
        EXPECT_DOUBLE_EQ(light2x.devicePixelRatio(), 2.0);

        const Ink lightInk = inkOf(light2x);
        const Ink darkInk = inkOf(dark2x);
        EXPECT_GT(inkOf(light1x).pixels, 4);
        EXPECT_GT(lightInk.pixels, 16);
        EXPECT_NE(light2x.toImage(), dark2x.toImage());
        // Dark glyphs for the light appearance, light glyphs for the dark one.
        EXPECT_LT(lightInk.lightness, 0.35);
        EXPECT_GT(darkInk.lightness, 0.65);
    }
}

TEST(IconProvider, IconsAreCachedAndFollowTheAskedColour)
{
    IconProvider &provider = IconProvider::shared();
    const QIcon first = provider.icon(QStringLiteral("gearshape"), Appearance::Light);
    EXPECT_EQ(provider.icon(QStringLiteral("gearshape"), Appearance::Light).cacheKey(),
              first.cacheKey());

    const QIcon red = provider.icon(QStringLiteral("gearshape"), QColor(255, 0, 0));
    EXPECT_NE(red.cacheKey(), first.cacheKey());
    const QImage image = red.pixmap(QSize(24, 24), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
    bool sawRed = false;
    for (int y = 0; y < image.height() && !sawRed; ++y)
        for (int x = 0; x < image.width() && !sawRed; ++x)
            sawRed = image.pixelColor(x, y).alpha() == 255 && image.pixelColor(x, y) == QColor(255, 0, 0);
    EXPECT_TRUE(sawRed);

    EXPECT_TRUE(IconProvider::tintedSvg(QStringLiteral("gearshape"), QColor(255, 0, 0)).contains("#ff0000"));
    EXPECT_FALSE(IconProvider::tintedSvg(QStringLiteral("gearshape"), QColor(255, 0, 0)).contains("currentColor"));
}

TEST(IconProvider, FilledSymbolsAndDisabledIconsDrawAsExpected)
{
    IconProvider &provider = IconProvider::shared();
    const QIcon star = provider.icon(QStringLiteral("star"), Appearance::Light);
    const QIcon filled = provider.icon(QStringLiteral("star.fill"), Appearance::Light);
    EXPECT_GT(inkOf(filled.pixmap(QSize(32, 32), 1.0)).coverage,
              inkOf(star.pixmap(QSize(32, 32), 1.0)).coverage * 1.5);

    const Ink normal = inkOf(star.pixmap(QSize(32, 32), 1.0, QIcon::Normal));
    const Ink disabled = inkOf(star.pixmap(QSize(32, 32), 1.0, QIcon::Disabled));
    EXPECT_GT(disabled.pixels, 0);
    EXPECT_LT(disabled.coverage, normal.coverage * 0.6);
}

TEST(IconProvider, UnknownNamesGetAPlaceholderAndOneLogLine)
{
    IconProvider &provider = IconProvider::shared();
    const QString name = QStringLiteral("no.such.symbol");
    EXPECT_FALSE(IconProvider::mapping(name));
    QIcon first;
    QIcon second;
    const int logged = messagesMentioning(name, [&] {
        first = provider.icon(name, Appearance::Light);
        second = provider.icon(name, Appearance::Dark);
        (void)provider.icon(name, Appearance::Light);
    });
    EXPECT_EQ(logged, 1);
    ASSERT_FALSE(first.isNull());
    EXPECT_GT(inkOf(first.pixmap(QSize(16, 16), 2.0)).pixels, 0);
    EXPECT_NE(first.pixmap(QSize(16, 16), 1.0).toImage(), second.pixmap(QSize(16, 16), 1.0).toImage());
    EXPECT_TRUE(IconProvider::tintedSvg(name, Qt::black).isEmpty());
    EXPECT_FALSE(provider.icon(QString(), Appearance::Light).isNull());
}

TEST(IconProvider, ShipsTheLicenceAndReadsTheAppearanceOfAPalette)
{
    EXPECT_TRUE(IconProvider::licenseText().contains(QLatin1String("ISC License")));
    QPalette light;
    light.setColor(QPalette::Window, QColor(0xec, 0xec, 0xec));
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x1e, 0x1e, 0x1e));
    EXPECT_EQ(IconProvider::appearanceOf(light), Appearance::Light);
    EXPECT_EQ(IconProvider::appearanceOf(dark), Appearance::Dark);
}
