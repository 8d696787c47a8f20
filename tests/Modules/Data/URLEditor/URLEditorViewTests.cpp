#include "Extensions/NotificationNames.h"
#include "Extensions/SystemColors.h"
#include "Modules/Data/URLEditor/URLEditorView.h"
#include "Modules/Data/URLEditor/URLQueryTableModel.h"
#include "Navigation/ToolViewRegistry.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "Theme/AppAppearance.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

QString newWindow()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Opens ROW's cell of COLUMN for editing in VIEW's query table; its editor.
QLineEdit *editCell(URLEditorView &view, int row, int column)
{
    QTableView *table = view.queryTable();
    table->edit(table->model()->index(row, column));
    return table->viewport()->findChild<QLineEdit *>();
}

TEST(URLEditorView, ANewWindowStartsEmpty)
{
    ToolViewArguments arguments;
    arguments.windowID = newWindow();
    std::unique_ptr<QWidget> widget(ToolViewRegistry::makeView(Module::urlEditor, arguments, nullptr));
    auto *view = dynamic_cast<URLEditorView *>(widget.get());
    ASSERT_NE(view, nullptr);
    view->show();
    EXPECT_TRUE(view->rawEditor()->toPlainText().isEmpty());
    EXPECT_FALSE(view->copyButton()->isEnabled());
    EXPECT_TRUE(view->emptyTableLabel()->isVisibleTo(view));
    EXPECT_FALSE(view->errorLabel()->isVisibleTo(view));
    EXPECT_EQ(view->field(URLComponentField::port)->placeholderText(), "443");
}

TEST(URLEditorView, RawTextAndPartsFollowEachOtherAndPersist)
{
    const QString window = newWindow();
    {
        URLEditorView view(window);
        view.show();
        QTest::keyClicks(view.rawEditor(), "https://h/p?a=1&b=2");
        EXPECT_EQ(view.field(URLComponentField::host)->text(), "h");
        ASSERT_EQ(view.queryTable()->model()->rowCount(), 2);
        EXPECT_EQ(view.queryTable()->model()->index(1, URLQueryTableModel::valueColumn).data().toString(), "2");
        QTest::keyClicks(view.field(URLComponentField::port), "80a");
        EXPECT_EQ(view.rawEditor()->toPlainText(), "https://h/p?a=1&b=2");
        EXPECT_EQ(view.field(URLComponentField::port)->text(), "80a");
        QLineEdit *cell = editCell(view, 1, URLQueryTableModel::valueColumn);
        ASSERT_NE(cell, nullptr);
        // The editor opens with its text selected; typing goes after it.
        QTest::keyClick(cell, Qt::Key_End);
        QTest::keyClicks(cell, " c");
        // Each keystroke reaches the URL.
        EXPECT_EQ(view.rawEditor()->toPlainText(), "https://h/p?a=1&b=2%20c");
        EXPECT_EQ(cell->text(), "2 c");
        view.copyURL();
        EXPECT_EQ(QApplication::clipboard()->text(), "https://h/p?a=1&b=2%20c");
        view.addButton()->click();
        EXPECT_EQ(view.queryTable()->model()->rowCount(), 3);
        EXPECT_FALSE(view.emptyTableLabel()->isVisibleTo(&view));
        QTest::keyClicks(view.field(URLComponentField::scheme), "_");
        EXPECT_TRUE(view.errorLabel()->isVisibleTo(&view));
        EXPECT_EQ(view.errorLabel()->text(), "Protocol contains invalid characters.");
    }
    // The plain form is what was stored; it does not parse, so the parts stay empty.
    const QString stored = "https_://h:80a/p?a=1&b=2 c";
    EXPECT_EQ(UserDefaults::standard().string("urlEditor." + window + ".rawURL"), stored);
    URLEditorView again(window);
    again.show();
    EXPECT_EQ(again.rawEditor()->toPlainText(), stored);
    EXPECT_TRUE(again.field(URLComponentField::scheme)->text().isEmpty());
    EXPECT_EQ(again.errorLabel()->text(), "Invalid URL.");
}

TEST(URLEditorView, LinksReachEveryEditorShown)
{
    URLEditorView first(newWindow());
    URLEditorView second(newWindow());
    first.show();
    second.show();
    NotificationCenter::defaultCenter().post(Notifications::setURLEditorInput, QStringLiteral("ftp://x/y"));
    NotificationCenter::defaultCenter().post(Notifications::setURLEditorInput, 42);
    EXPECT_EQ(first.rawEditor()->toPlainText(), "ftp://x/y");
    EXPECT_EQ(second.field(URLComponentField::host)->text(), "x");
}

TEST(URLEditorView, ALinkWithThousandsOfParametersShowsThemInOneTable)
{
    URLEditorView view(newWindow());
    view.resize(800, 600);
    view.show();
    QString link = QStringLiteral("https://example.com/p?");
    for (int i = 0; i < 6000; ++i)
        link += QStringLiteral("k%1=%1&").arg(i);
    link.chop(1);
    ASSERT_LE(link.size(), URLFormModel::maxURLLength);
    NotificationCenter::defaultCenter().post(Notifications::setURLEditorInput, link);
    ASSERT_EQ(view.queryTable()->model()->rowCount(), 6000);
    EXPECT_EQ(view.queryTable()->model()->index(5999, URLQueryTableModel::nameColumn).data().toString(), "k5999");
    // No widget per parameter: only the fields of the page and an editor at most.
    EXPECT_LT(view.findChildren<QLineEdit *>().size(), 12);

    // Deleting a row through its delete cell rewrites the URL.
    const QRect cell = view.queryTable()->visualRect(view.queryTable()->model()->index(0, URLQueryTableModel::deleteColumn));
    QTest::mouseClick(view.queryTable()->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_TRUE(testing_support::waitUntil([&] { return view.queryTable()->model()->rowCount() == 5999; }));
    EXPECT_TRUE(view.rawEditor()->toPlainText().startsWith("https://example.com/p?k1=1&k2=2"));

    // A link beyond the bound is refused whole: the URL shown stays.
    const QString shown = view.rawEditor()->toPlainText();
    const QString huge = QStringLiteral("https://example.com/?q=") + QString(URLFormModel::maxURLLength, u'a');
    NotificationCenter::defaultCenter().post(Notifications::setURLEditorInput, huge);
    EXPECT_EQ(view.rawEditor()->toPlainText(), shown);
    EXPECT_EQ(view.queryTable()->model()->rowCount(), 5999);
    EXPECT_EQ(view.errorLabel()->text(), URLFormModel::tooLongLinkMessage);
    EXPECT_TRUE(view.errorLabel()->isVisibleTo(&view));

    // Typed or pasted, such a text is kept as it is but not taken apart.
    view.model()->updateFromRaw(huge);
    EXPECT_EQ(view.model()->rawURL(), huge);
    EXPECT_EQ(view.queryTable()->model()->rowCount(), 0);
    EXPECT_TRUE(view.field(URLComponentField::host)->text().isEmpty());
    EXPECT_EQ(view.errorLabel()->text(), URLFormModel::tooLongMessage);
}

// A live switch to the dark appearance with the tool on screen: every colour follows, as the
// screenshots saved beside the test show.
TEST(URLEditorView, ALiveThemeSwitchRecoloursTheWholeTool)
{
    AppAppearance::shared().apply(AppearanceMode::light);
    URLEditorView view(newWindow());
    view.resize(800, 700);
    view.show();
    view.model()->updateFromRaw(QStringLiteral("https://user:pw@api.example.com:8443/v1/items?q=1&page=2#top"));
    testing_support::spinEventLoop(50);
    const QDir shots(QDir::currentPath());
    EXPECT_TRUE(view.grab().toImage().save(shots.filePath(QStringLiteral("url-editor-light.png"))));

    AppAppearance::shared().apply(AppearanceMode::dark);
    testing_support::spinEventLoop(50);
    const QImage dark = view.grab().toImage();
    EXPECT_TRUE(dark.save(shots.filePath(QStringLiteral("url-editor-dark.png"))));
    std::fprintf(stderr, "screenshots: %s/url-editor-{light,dark}.png\n", qPrintable(shots.absolutePath()));

    const QPalette palette = AppAppearance::darkPalette();
    const auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 24;
    };
    // The raw editor's rounded frame, the query table and the fields are dark.
    const QImage raw = view.rawEditor()->grab().toImage();
    EXPECT_TRUE(near(raw.pixelColor(raw.width() - 12, raw.height() - 12), palette.color(QPalette::Base)))
        << raw.pixelColor(raw.width() - 12, raw.height() - 12).name().toStdString();
    const QImage table = view.queryTable()->viewport()->grab().toImage();
    EXPECT_TRUE(near(table.pixelColor(table.width() - 4, table.height() - 4), palette.color(QPalette::Base)))
        << table.pixelColor(table.width() - 4, table.height() - 4).name().toStdString();
    // Secondary labels take the dark appearance's secondary colour, not the light one's.
    EXPECT_EQ(view.emptyTableLabel()->palette().color(QPalette::WindowText), SystemColors::secondaryLabel(palette));
    AppAppearance::shared().apply(AppearanceMode::light);
}

} // namespace
