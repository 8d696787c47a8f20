// The web engine library is loaded on the first preview and not before; this program does not
// link it, as the application does not.
#include "Platform/WebPreview.h"
#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

[[maybe_unused]] const bool prepared = [] {
    WebPreview::prepareApplication();
    return true;
}();

bool webEngineMapped()
{
    return testing_support::readFile(QStringLiteral("/proc/self/maps"))
        .contains("libQt6WebEngineCore");
}

} // namespace

TEST(WebPreviewLoader, LoadsTheWebEngineOnTheFirstPreviewOnly)
{
    EXPECT_FALSE(WebPreview::isLoaded());
    EXPECT_FALSE(webEngineMapped());
    QString error;
    std::unique_ptr<WebPreview> preview(WebPreview::create(nullptr, &error));
    ASSERT_TRUE(preview) << error.toStdString();
    EXPECT_TRUE(WebPreview::isLoaded());
    EXPECT_TRUE(webEngineMapped());
    EXPECT_FALSE(preview->isJavaScriptEnabled()) << "the narrow preview it stands for";
    preview->resize(200, 120);
    preview->show();
    EXPECT_TRUE(
        preview->setHtml(QStringLiteral("<body style=\"margin:0;background:#ff0000\"></body>")));
    // The engine really renders: the page's red shows up in the preview.
    EXPECT_TRUE(testing_support::waitUntil(
        [&] { return preview->grab().toImage().pixelColor(100, 60) == QColor(255, 0, 0); }, 20000));
    QList<QUrl> opened;
    preview->setExternalOpener([&](const QUrl &url) { opened << url; });
    EXPECT_FALSE(preview->openExternally(QUrl(QStringLiteral("file:///etc/passwd"))));
    EXPECT_TRUE(preview->openExternally(QUrl(QStringLiteral("https://example.com/"))));
    EXPECT_EQ(opened.size(), 1);
}
