// The HTTP client's window under the offscreen platform: run buttons beside the request lines,
// a run against a loopback server shown in the status bar and the tabs, the empty states.
#include "Components/FastTextView/FastTextView.h"
#include "Components/HTTPTextView/HTTPTextView.h"
#include "Components/HTTPTextView/NSTextViewGutter.h"
#include "Modules/Network/HTTPClient/HTTPClientView.h"
#include "Modules/Network/HTTPClient/HTTPResponseView.h"
#include "Navigation/AppEnvironment.h"
#include "Platform/UserDefaults.h"
#include "Settings/SettingsManager.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestSupport.h"

#include <QLabel>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using testing_support::LoopbackHttpServer;
using testing_support::waitUntil;

namespace {

class HTTPClientWindow : public testing::Test
{
protected:
    testing_support::TemporaryXdgFolders folders;
    SettingsManager settings {UserDefaults::standard()};
    AppEnvironment environment {nullptr, nullptr, &settings};
    QWidget top;
    HTTPClientView *view = nullptr;

    void open(const QString &text)
    {
        UserDefaults::standard().setBool(QStringLiteral("http.didLoadDemo"), true);
        UserDefaults::standard().setString(QStringLiteral("http.w1.input"), text);
        view = new HTTPClientView(QStringLiteral("w1"), &environment, &top);
        auto *layout = new QVBoxLayout(&top);
        layout->addWidget(view);
        top.resize(1100, 700);
        top.show();
        ASSERT_TRUE(waitUntil([this] { return !view->editor()->gutter()->accessories().isEmpty(); }));
    }
};

TEST_F(HTTPClientWindow, ARunButtonRunsItsRequestAndThePaneShowsTheResponse)
{
    LoopbackHttpServer server;
    LoopbackHttpServer::Response answer = LoopbackHttpServer::Response::json(404, R"({"missing":true})");
    answer.headers.append(QPair<QByteArray, QByteArray>("X-Trace", "t1"));
    server.setResponse("/thing", answer);
    open(QStringLiteral("# first\r\nGET %1/thing\r\nAccept: */*\r\n###\r\n  post http://x\r\nPUT %1/other").arg(server.baseUrl()));

    HTTPResponseView *pane = view->responseView();
    EXPECT_EQ(pane->emptyState(HTTPResponseView::ResponseTab::console), QStringLiteral("No Request/Response"));
    EXPECT_EQ(pane->emptyState(HTTPResponseView::ResponseTab::body), QStringLiteral("No Response Body"));
    EXPECT_EQ(pane->emptyState(HTTPResponseView::ResponseTab::headers), QStringLiteral("No Response Headers"));
    EXPECT_EQ(pane->timeLabel()->text(), QStringLiteral("0 ms"));
    EXPECT_EQ(pane->sizeLabel()->text(), QStringLiteral("0 B"));

    const QMap<int, QToolButton *> buttons = view->editor()->gutter()->accessories();
    EXPECT_EQ(buttons.keys(), (QList<int> {2, 6}));
    EXPECT_EQ(buttons.value(2)->accessibleName(), QStringLiteral("Execute"));
    buttons.value(2)->click();
    ASSERT_TRUE(waitUntil([this] { return view->viewModel()->currentResponse().has_value(); }, 10000));
    ASSERT_TRUE(waitUntil([pane] { return !pane->emptyState(HTTPResponseView::ResponseTab::body); }));
    EXPECT_EQ(pane->statusLabel()->text(), QStringLiteral("404 Not Found"));
    EXPECT_EQ(pane->sizeLabel()->text(), QStringLiteral("16 B"));
    EXPECT_TRUE(pane->consoleView()->text().startsWith(QStringLiteral("### Request\n\nGET %1/thing\nAccept: */*").arg(server.baseUrl())));
    EXPECT_TRUE(pane->bodyView()->text().contains(QStringLiteral("\"missing\": true")));
    pane->setSelectedTab(HTTPResponseView::ResponseTab::headers);
    EXPECT_EQ(pane->pages()->currentIndex(), 2);
    EXPECT_EQ(pane->headersTable()->item(pane->headersTable()->rowCount() - 1, 0)->text(), QStringLiteral("X-Trace"));
    EXPECT_EQ(view->editor()->gutter()->accessories().value(2)->accessibleName(), QStringLiteral("Execute"));
    EXPECT_EQ(view->windowTitle(), QStringLiteral("HTTP Client (Untitled Draft)"));
}

TEST_F(HTTPClientWindow, AFailedRunShowsTheFailureRecord)
{
    open(QStringLiteral("GET http://127.0.0.1:1/refused"));
    view->viewModel()->runAtLine(1);
    ASSERT_TRUE(waitUntil([this] { return view->viewModel()->currentResponse().has_value(); }, 10000));
    HTTPResponseView *pane = view->responseView();
    EXPECT_EQ(pane->statusLabel()->text(), QStringLiteral("Request Failed"));
    EXPECT_FALSE(pane->emptyState(HTTPResponseView::ResponseTab::body));
    EXPECT_TRUE(pane->consoleView()->text().contains(QStringLiteral("### Response\n\nRequest Failed\n\n{")));
    EXPECT_EQ(pane->emptyState(HTTPResponseView::ResponseTab::headers), QStringLiteral("No Response Headers"));
}

} // namespace
