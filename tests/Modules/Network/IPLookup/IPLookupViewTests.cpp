#include "Modules/Network/IPLookup/IPLookupView.h"

#include "Components/MarkdownRendering/MarkdownHelpSheet.h"
#include "Components/WorldMap/RobinsonWorldMapView.h"
#include "Extensions/NotificationNames.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "TestDatabases.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>

using testing_support::waitUntil;

namespace {

class IPLookupViewTest : public testing::Test
{
protected:
    void SetUp() override
    {
        UserDefaults::standard().remove(QStringLiteral("iplookup.recentDBs"));
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("a-rather-long-database-file-name-for-the-menu-label.mmdb"));
        ASSERT_TRUE(writeTestDatabase(path, sampleDatabaseSpec()));
        IPLookupView::setDatabasePicker([this](QWidget *, std::function<void(const QString &)> chosen) { chosen(path); });
    }
    void TearDown() override { IPLookupView::setDatabasePicker(nullptr); }

    testing_support::TemporaryXdgFolders folders;
    QTemporaryDir dir;
    QString path;
    QString windowID = QUuid::createUuid().toString(QUuid::WithoutBraces);
};

TEST_F(IPLookupViewTest, TheDatabaseMenuOffersWhatTheListAllows)
{
    IPLookupView view(windowID);
    view.resize(900, 600);
    view.show();
    EXPECT_EQ(view.databaseMenuEntries(),
              QStringList({QStringLiteral("Get a Database"), QString(), QStringLiteral("Select a Database")}));
    EXPECT_FALSE(view.goButton()->isVisible());
    view.openDatabasePicker();
    EXPECT_EQ(view.databaseMenuEntries(),
              QStringList({QStringLiteral("Select a Database"), QString(),
                           QStringLiteral("✓ a-rather-long-database-file-name-for-the-menu-label.mmdb"), QString(),
                           QStringLiteral("Manage Databases"), QStringLiteral("Get More Databases")}));
    EXPECT_LE(view.databaseButton()->width(), 184);
    EXPECT_TRUE(view.databaseButton()->text().contains(QChar(0x2026)));
}

TEST_F(IPLookupViewTest, ALookupFillsTheCardAndPinsTheMap)
{
    IPLookupView view(windowID);
    view.resize(900, 600);
    view.show();
    view.openDatabasePicker();
    QTest::keyClicks(view.addressField(), QStringLiteral("81.2.69.160"));
    EXPECT_TRUE(view.goButton()->isVisible());
    QTest::keyClick(view.addressField(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return view.resultRows().size() == 7; }));
    EXPECT_EQ(view.resultRows().at(2)->title(), QStringLiteral("Subdivision"));
    ASSERT_EQ(view.map()->markers().size(), 1);
    EXPECT_DOUBLE_EQ(view.map()->markers().first().latitude, 50.1188);

    ResultRow *city = view.resultRows().at(3);
    QApplication::clipboard()->setText(QStringLiteral("before"));
    city->copyButton()->click();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Frankfurt am Main"));
    EXPECT_EQ(UserDefaults::standard().string(QStringLiteral("iplookup.") + windowID + QStringLiteral(".address")),
              QStringLiteral("81.2.69.160"));
}

TEST_F(IPLookupViewTest, ALinkReplacesTheAddressAndLooksItUp)
{
    IPLookupView view(windowID);
    view.show();
    view.openDatabasePicker();
    NotificationCenter::defaultCenter().post(Notifications::ipLookup, QStringLiteral("8.8.8.8"));
    ASSERT_TRUE(waitUntil([&] { return view.resultRows().size() == 7; }));
    EXPECT_EQ(view.addressField()->text(), QStringLiteral("8.8.8.8"));
    EXPECT_EQ(view.resultRows().at(4)->title(), QStringLiteral("ZIP Code"));
    NotificationCenter::defaultCenter().post(Notifications::ipLookup, QVariant(42));
    EXPECT_EQ(view.addressField()->text(), QStringLiteral("8.8.8.8"));
}

TEST_F(IPLookupViewTest, TheHelpShowsOurSetupText)
{
    const QString text = MarkdownHelpSheet::helpText(QStringLiteral(":/IPLookup/IPLookupHelp.md"));
    EXPECT_TRUE(text.contains(QStringLiteral("## Getting a database")));
    EXPECT_EQ(MarkdownHelpSheet::helpText(QStringLiteral(":/IPLookup/Missing.md")), QStringLiteral("Help content not found"));
    IPLookupView view(windowID);
    view.show();
    view.helpButton()->click();
    auto *sheet = view.findChild<MarkdownHelpSheet *>(QStringLiteral("ipLookupHelp"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->browser()->toPlainText().contains(QStringLiteral("Getting a database")));
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("IP Location Setup"));
}

TEST(IPLookupCard, ItsRimIsFainterInTheDark)
{
    IPLookupCard card;
    QPalette dark = card.palette();
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    card.setPalette(dark);
    EXPECT_DOUBLE_EQ(card.borderOpacity(), 0.2);
    QPalette light = card.palette();
    light.setColor(QPalette::Window, QColor(245, 245, 245));
    light.setColor(QPalette::WindowText, QColor(20, 20, 20));
    card.setPalette(light);
    EXPECT_DOUBLE_EQ(card.borderOpacity(), 0.6);
}

} // namespace
