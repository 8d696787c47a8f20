#include "Extensions/NotificationNames.h"
#include "Modules/Data/URLEditor/URLEditorView.h"
#include "Navigation/ToolViewRegistry.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

QString newWindow()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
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
        ASSERT_EQ(view.rowFields().size(), 2);
        EXPECT_EQ(view.rowDividerCount(), 1);
        QTest::keyClicks(view.field(URLComponentField::port), "80a");
        EXPECT_EQ(view.rawEditor()->toPlainText(), "https://h/p?a=1&b=2");
        EXPECT_EQ(view.field(URLComponentField::port)->text(), "80a");
        QTest::keyClicks(view.rowFields()[1].second, " c");
        EXPECT_EQ(view.rawEditor()->toPlainText(), "https://h/p?a=1&b=2%20c");
        view.copyURL();
        EXPECT_EQ(QApplication::clipboard()->text(), "https://h/p?a=1&b=2%20c");
        view.addButton()->click();
        EXPECT_EQ(view.rowFields().size(), 3);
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

} // namespace
