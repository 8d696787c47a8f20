// The tokenizer settings sheet as the user sees it: rows that stay put when a download fails and
// its warning appears, and a quiet divider above Done.
#include "Extensions/SystemColors.h"
#include "Extensions/ViewExtensions.h"
#include "Modules/Text/TextAnalysis/TokenizerSettingsSheet.h"
#include "Platform/UserDefaults.h"
#include "Services/ServiceHosts.h"
#include "Services/TokenEncoding.h"
#include "Theme/AppAppearance.h"

#include "support/LoopbackHttpServer.h"
#include "support/Screenshots.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDBusConnection>
#include <QImage>
#include <QFrame>
#include <QGroupBox>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

using testing_support::LoopbackHttpServer;
using testing_support::waitUntil;

namespace {

QPushButton *buttonTitled(QWidget *root, const QString &prefix)
{
    for (QPushButton *button : root->findChildren<QPushButton *>())
        if (button->text().startsWith(prefix) && button->isVisible())
            return button;
    return nullptr;
}

// The text pixel farthest from the background of WIDGET's picture.
QColor inkOf(QWidget *widget)
{
    const QImage image = widget->grab().toImage();
    const QColor background = image.pixelColor(0, 0);
    QColor ink = background;
    int farthest = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            const int distance = std::abs(pixel.red() - background.red()) + std::abs(pixel.green() - background.green())
                                 + std::abs(pixel.blue() - background.blue());
            if (distance > farthest) {
                farthest = distance;
                ink = pixel;
            }
        }
    }
    return ink;
}

int distance(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

TEST(TokenizerSettingsSheet, LinksTakeTheLinkColourOfTheThemeTheyAreSwitchedTo)
{
    AppAppearance::shared().connectToDesktop(QDBusConnection(QStringLiteral("no-bus")));
    AppAppearance::shared().apply(AppearanceMode::light);
    QWidget window;
    window.setAutoFillBackground(true);
    QPushButton *link = ViewExtensions::linkButton(QStringLiteral("Configure"), &window);
    link->move(4, 4);
    window.resize(120, 40);
    window.show();
    testing_support::spinEventLoop(50);
    const QColor lightLink = QApplication::palette().color(QPalette::Link);
    EXPECT_LT(distance(inkOf(link), lightLink), 60);

    // Made in the light theme, then switched live: the title must not keep the light link colour.
    AppAppearance::shared().apply(AppearanceMode::dark);
    testing_support::spinEventLoop(50);
    const QColor darkLink = QApplication::palette().color(QPalette::Link);
    ASSERT_GT(distance(darkLink, lightLink), 100);
    const QColor ink = inkOf(link);
    EXPECT_LT(distance(ink, darkLink), distance(ink, lightLink)) << ink.name().toStdString();
    AppAppearance::shared().apply(AppearanceMode::light);
}

TEST(TokenizerSettingsSheet, RowsKeepTheirPlaceWhenADownloadFailsAndTheDividerIsQuiet)
{
    AppAppearance::shared().connectToDesktop(QDBusConnection(QStringLiteral("no-bus")));
    AppAppearance::shared().apply(AppearanceMode::light);
    LoopbackHttpServer server;
    server.setResponse("/encodings/cl100k_base.tiktoken", LoopbackHttpServer::Response::text(404, "gone"));
    server.setResponse("/encodings/o200k_base.tiktoken", LoopbackHttpServer::Response::text(404, "gone"));
    UserDefaults &defaults = UserDefaults::standard();
    defaults.setString(QString::fromLatin1(ServiceHosts::kEncodingsStoreKey), server.baseUrl());
    for (TokenEncoding encoding : TokenEncoding::allCases())
        defaults.setBool(encoding.enabledDefaultsKey(), true);

    TokenizerSettingsSheet sheet({});
    sheet.show();
    testing_support::spinEventLoop(100);
    auto *offline = sheet.findChild<QGroupBox *>();
    ASSERT_NE(offline, nullptr);
    QList<int> before;
    for (QWidget *row : offline->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        before.append(row->y());
    const int apiBefore = sheet.findChildren<QGroupBox *>().last()->y();
    testing_support::screenshot(&sheet, QStringLiteral("tokenizer-sheet-before"));

    QPushButton *download = buttonTitled(offline, QStringLiteral("Download Vocabulary"));
    ASSERT_NE(download, nullptr);
    download->click();
    ASSERT_TRUE(waitUntil([&] {
        for (QToolButton *warning : offline->findChildren<QToolButton *>())
            if (warning->isVisible())
                return true;
        return false;
    }, 15000)) << "the failed download shows its warning";
    testing_support::spinEventLoop(50);
    testing_support::screenshot(&sheet, QStringLiteral("tokenizer-sheet-warning"));
    QList<int> after;
    for (QWidget *row : offline->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        after.append(row->y());
    EXPECT_EQ(after, before);
    EXPECT_EQ(sheet.findChildren<QGroupBox *>().last()->y(), apiBefore);

    auto *divider = sheet.findChild<QFrame *>(QStringLiteral("buttonDivider"));
    ASSERT_NE(divider, nullptr);
    EXPECT_EQ(divider->frameShadow(), QFrame::Plain);
    EXPECT_EQ(divider->height(), 1);
    const QColor line = divider->palette().color(QPalette::WindowText);
    EXPECT_EQ(line, SystemColors::separator(sheet.palette()));
    EXPECT_LT(line.alphaF(), 0.5) << "a hairline, not a black rule";
}

} // namespace
