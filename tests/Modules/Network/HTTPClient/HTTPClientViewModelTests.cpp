// The HTTP client's window model: runs against a loopback server, environments and the
// request file on the document road.
#include "Components/FileState/UnsavedChangesCoordinator.h"
#include "Modules/Network/HTTPClient/HTTPClient.h"
#include "Modules/Network/HTTPClient/HTTPClientViewModel.h"
#include "Platform/UserDefaults.h"
#include "support/FakeDocumentHost.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using testing_support::LoopbackHttpServer;
using testing_support::waitUntil;
using testing_support::writeFile;
using Answer = LoopbackHttpServer::Response;

namespace {

const QString kWindow = QStringLiteral("B1B2C3D4-0000-4000-8000-00000000000B");

class HTTPClientViewModelTest : public testing::Test
{
protected:
    testing_support::TemporaryXdgFolders folders;
    UserDefaults defaults {folders.configHome() + QStringLiteral("/defaults.json")};
    FakeDocumentHost host;
    HTTPClient client;
    LoopbackHttpServer server;
    std::unique_ptr<HTTPClientViewModel> model;
    QList<std::pair<int, bool>> gutter;

    void SetUp() override
    {
        // No demonstration: each test writes its own text.
        defaults.setBool(QStringLiteral("http.didLoadDemo"), true);
        model = makeModel();
        model->appear();
    }
    std::unique_ptr<HTTPClientViewModel> makeModel()
    {
        auto made = std::make_unique<HTTPClientViewModel>(kWindow, &host, defaults, client);
        QObject::connect(made.get(), &HTTPClientViewModel::gutterLineChanged, made.get(),
                         [this](int line, bool running) { gutter.append({line, running}); });
        return made;
    }
    QString path(const QString &name) const { return folders.root() + u'/' + name; }
    void type(const QString &text) { model->editorTextChanged(text); }
    void waitIdle() { ASSERT_TRUE(waitUntil([this] { return !model->isLoading(); }, 15000)); }
};

TEST_F(HTTPClientViewModelTest, ARequestFileWithAnEnvironmentAndAnEarlierResponseRunsEndToEnd)
{
    server.setResponse("/login", Answer::json(200, R"({"auth":{"token":"t-42"},"user":"ann"})"));
    server.setResponse("/me", Answer::json(200, R"({"ok":true})"));
    const QString env = path(QStringLiteral("local.env"));
    ASSERT_TRUE(writeFile(env, QStringLiteral("# loopback\nbase = %1\nuser=\"ann\"\n").arg(server.baseUrl()).toUtf8()));
    model->addEnvironment(env);
    EXPECT_EQ(model->selectedEnvPathLabel(), QStringLiteral("local.env"));

    type(QStringLiteral("@path = /me\r\n"
                        "# @name login\r\n"
                        "POST {{base}}/login\r\n"
                        "Content-Type: application/json\r\n"
                        "\r\n"
                        "{\"user\": \"{{user}}\"}\r\n"
                        "###\r\n"
                        "GET {{base}}{{path}}\r\n"
                        "Authorization: Bearer {{login.response.body.auth.token}}\r\n"));
    EXPECT_EQ(HTTPClientViewModel::requestLines(model->input()), (QList<int> {3, 8}));
    model->runAtLine(5);
    waitIdle();
    ASSERT_TRUE(model->currentResponse());
    EXPECT_EQ(model->currentResponse()->statusCode, 200);
    ASSERT_TRUE(model->responseCache().contains(QStringLiteral("login")));

    model->runAtLine(9);
    waitIdle();
    ASSERT_EQ(server.requestCount(), 2);
    const LoopbackHttpServer::Request second = server.requests().at(1);
    EXPECT_EQ(second.path, "/me");
    EXPECT_EQ(second.header("Authorization"), "Bearer t-42");
    EXPECT_EQ(server.requests().at(0).body, "{\"user\": \"ann\"}");

    ASSERT_TRUE(waitUntil([this] { return !model->presentation().consoleText.isEmpty(); }));
    const QString console = model->presentation().consoleText;
    EXPECT_TRUE(console.startsWith(QStringLiteral("### Request\n\nGET %1/me\nAuthorization: Bearer t-42\n")
                                       .arg(server.baseUrl())))
        << console.toStdString();
    EXPECT_TRUE(console.contains(QStringLiteral("### Response\n\nHTTP/1.1 200 OK\n")));
    EXPECT_EQ(gutter.back(), (std::pair<int, bool> {8, false}));
}

TEST_F(HTTPClientViewModelTest, FindingTheRequestAtALine)
{
    type(QStringLiteral("GET http://a/1\nAccept: x\n\nbody\n###\n\n  POST http://a/2\n\tcontinued\n"));
    const auto onBody = model->findRequestAtLine(4);
    ASSERT_TRUE(onBody);
    EXPECT_EQ(onBody->second, 1);
    EXPECT_EQ(onBody->first.url, QStringLiteral("http://a/1"));
    EXPECT_FALSE(model->findRequestAtLine(6)); // below a separator, above the next request
    const auto continued = model->findRequestAtLine(8);
    ASSERT_TRUE(continued);
    EXPECT_EQ(continued->first.url, QStringLiteral("http://a/2continued"));
    EXPECT_TRUE(model->findRequestAtLine(400)); // beyond the end: walks up from the last line
    EXPECT_EQ(HTTPClientViewModel::requestLines(u"get http://x\nGET\n  PUT http://y"), (QList<int> {3}));
}

TEST_F(HTTPClientViewModelTest, StopShowsTheCancellationAndTheToolIsIdle)
{
    Answer slow = Answer::text(200, "late");
    slow.delayMs = 3000;
    server.setResponse("/slow", slow);
    type(QStringLiteral("# @name slow\nGET %1/slow").arg(server.baseUrl()));
    model->play(2, model->input());
    EXPECT_TRUE(model->isLoading());
    EXPECT_EQ(model->runningRequestLine(), std::optional<int>(2));
    ASSERT_TRUE(waitUntil([this] { return server.requestCount() == 1; }));
    model->stop(2);
    EXPECT_FALSE(model->isLoading());
    ASSERT_TRUE(waitUntil([this] { return model->currentResponse().has_value(); }));
    EXPECT_EQ(model->currentResponse()->statusCode, 0);
    EXPECT_EQ(*model->currentResponse()->body, QByteArray("{\n  \"error\": \"cancelled\"\n}"));
    EXPECT_FALSE(model->responseCache().contains(QStringLiteral("slow")));
    EXPECT_EQ(gutter.back(), (std::pair<int, bool> {2, false}));
}

TEST_F(HTTPClientViewModelTest, ALaterRunOvertakesTheRunningOne)
{
    Answer slow = Answer::text(200, "first");
    slow.delayMs = 2000;
    server.setResponse("/first", slow);
    server.setResponse("/second", Answer::text(201, "second"));
    type(QStringLiteral("GET %1/first\n###\nGET %1/second").arg(server.baseUrl()));
    model->play(1, model->input());
    ASSERT_TRUE(waitUntil([this] { return server.requestCount() == 1; }));
    model->play(3, model->input());
    waitIdle();
    EXPECT_EQ(model->currentResponse()->statusCode, 201);
    testing_support::spinEventLoop(100);
    EXPECT_EQ(model->currentResponse()->statusCode, 201);
    EXPECT_TRUE(gutter.contains(std::pair<int, bool> {1, false}));
    EXPECT_EQ(gutter.back(), (std::pair<int, bool> {3, false}));
}

TEST_F(HTTPClientViewModelTest, AFailedNamedRunKeepsTheEarlierResponse)
{
    server.setResponse("/ok", Answer::text(200, "ok"));
    type(QStringLiteral("# @name r\nGET %1/ok").arg(server.baseUrl()));
    model->runAtLine(2);
    waitIdle();
    ASSERT_TRUE(model->responseCache().contains(QStringLiteral("r")));
    type(QStringLiteral("# @name r\nGET http://127.0.0.1:1/refused"));
    model->runAtLine(2);
    waitIdle();
    EXPECT_EQ(model->currentResponse()->statusCode, 0);
    EXPECT_TRUE(model->presentation().bodyText.contains(QStringLiteral("\"error\": ")));
    EXPECT_EQ(model->responseCache().value(QStringLiteral("r")).statusCode, 200);
}

TEST(HTTPClientEnvironment, ParsesEnvironmentLines)
{
    const QMap<QString, QString> variables = HTTPClientViewModel::parseEnvironmentFile(QStringLiteral(
        "  host = example.org  \r\n# comment\n  # indented comment\nquoted=\"a b\"\nmixed='x\"\n"
        "single='y'\nlone=\"\nempty=\nexport TOKEN=1\nrepeat=1\nrepeat=2\nno equals\n=anonymous\n"
        "url=http://x/?a=b"));
    const QMap<QString, QString> expected {
        {"host", "example.org"}, {"quoted", "a b"}, {"mixed", "'x\""}, {"single", "y"}, {"lone", ""},
        {"empty", ""}, {"export TOKEN", "1"}, {"repeat", "2"}, {"", "anonymous"}, {"url", "http://x/?a=b"}};
    EXPECT_EQ(variables, expected);
}

TEST_F(HTTPClientViewModelTest, EnvironmentsAreListedNamedAndRemoved)
{
    QDir().mkpath(path(QStringLiteral("one")));
    QDir().mkpath(path(QStringLiteral("two")));
    const QString first = path(QStringLiteral("one/.env"));
    const QString second = path(QStringLiteral("two/.env"));
    ASSERT_TRUE(writeFile(first, "a=1"));
    ASSERT_TRUE(writeFile(second, "a=2"));
    model->addEnvironment(first);
    model->addEnvironment(second);
    EXPECT_EQ(model->recentEnvs(), (QStringList {second, first}));
    EXPECT_EQ(model->selectedEnvPathLabel(), QStringLiteral("two/.env"));
    EXPECT_EQ(model->envVariables().value(QStringLiteral("a")), QStringLiteral("2"));
    model->addEnvironment(first); // already listed: keeps its place
    EXPECT_EQ(model->recentEnvs(), (QStringList {second, first}));
    EXPECT_EQ(model->envVariables().value(QStringLiteral("a")), QStringLiteral("1"));

    model->removeEnv(first);
    ASSERT_TRUE(waitUntil([this, second] { return model->selectedEnvPath() == second; }));
    EXPECT_EQ(model->selectedEnvPathLabel(), QStringLiteral(".env"));
    EXPECT_EQ(model->envVariables().value(QStringLiteral("a")), QStringLiteral("2"));

    // A new window starts with the newest environment.
    auto other = makeModel();
    other->appear();
    EXPECT_EQ(other->selectedEnvPath(), second);

    QFile::remove(second);
    model->removeEnv(second);
    ASSERT_TRUE(waitUntil([this] { return model->selectedEnvPath() == QLatin1String(HTTPClientViewModel::noEnvironment); }));
    EXPECT_TRUE(model->envVariables().isEmpty());
    EXPECT_EQ(model->selectedEnvPathLabel(), QStringLiteral("No environment"));

    other->selectEnvironment(QString::fromLatin1(HTTPClientViewModel::noEnvironment));
    other->addEnvironment(second); // unreadable: no variables, still listed and selected
    EXPECT_TRUE(other->envVariables().isEmpty());
    EXPECT_TRUE(other->lastEnvironmentFailure().startsWith(QStringLiteral("Failed to load environment file: ")));
}

TEST_F(HTTPClientViewModelTest, AnUntitledTextIsReplacedWithoutAQuestionAndAnOpenFileAsks)
{
    type(QStringLiteral("GET http://scratch"));
    EXPECT_FALSE(model->session()->isDirty());
    EXPECT_EQ(model->viewTitle(), QStringLiteral("HTTP Client (Untitled Draft)"));
    const QString file = path(QStringLiteral("api.http"));
    ASSERT_TRUE(writeFile(file, "GET http://from-disk\n"));
    host.openPanelResults.push_back(file);
    model->session()->openFile();
    EXPECT_FALSE(model->session()->unsavedChanges()->isPresented());
    EXPECT_EQ(model->input(), QStringLiteral("GET http://from-disk\n"));
    EXPECT_EQ(model->viewTitle(), QStringLiteral("api.http"));

    type(QStringLiteral("GET http://edited\n"));
    EXPECT_EQ(model->viewTitle(), QStringLiteral("api.http \u2022"));
    model->session()->startNewDocument();
    ASSERT_TRUE(model->session()->unsavedChanges()->isPresented());
    model->session()->unsavedChanges()->cancel();
    EXPECT_EQ(model->input(), QStringLiteral("GET http://edited\n"));
}

TEST_F(HTTPClientViewModelTest, AFailedSaveIsShownAndTheDocumentStaysModified)
{
    const QString folder = path(QStringLiteral("gone"));
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/api.http");
    ASSERT_TRUE(writeFile(file, "GET http://a\n"));
    ASSERT_TRUE(model->session()->loadFile(file));
    type(QStringLiteral("GET http://b\n"));
    QDir(folder).removeRecursively();
    bool saved = true;
    host.savePanelResults.push_back(path(QStringLiteral("missing/folder/api.http")));
    model->session()->saveAsFile([&saved](bool ok) { saved = ok; });
    EXPECT_FALSE(saved);
    ASSERT_FALSE(host.alerts.isEmpty());
    EXPECT_TRUE(host.alerts.back().startsWith(QStringLiteral("Could Not Save File: "))) << host.alerts.back().toStdString();
    EXPECT_TRUE(model->session()->isDirty());
}

TEST(HTTPClientDemo, TheFirstEmptyWindowGetsTheDemonstrationOnce)
{
    testing_support::TemporaryXdgFolders folders;
    UserDefaults defaults {folders.configHome() + QStringLiteral("/defaults.json")};
    FakeDocumentHost host;
    HTTPClient client;
    defaults.setString(QStringLiteral("http.%1.layoutMode").arg(kWindow), QStringLiteral("diagonal"));
    HTTPClientViewModel first(kWindow, &host, defaults, client);
    first.appear();
    ASSERT_FALSE(HTTPClientViewModel::demoText().isEmpty());
    EXPECT_EQ(first.input(), HTTPClientViewModel::demoText());
    EXPECT_FALSE(first.session()->currentFilePath());
    EXPECT_TRUE(first.didLoadDemo());
    EXPECT_EQ(first.layoutMode(), HTTPLayoutMode::horizontal);
    EXPECT_FALSE(HTTPClientViewModel::requestLines(first.input()).isEmpty());

    HTTPClientViewModel second(QStringLiteral("C1B2C3D4-0000-4000-8000-00000000000C"), &host, defaults, client);
    second.appear();
    EXPECT_TRUE(second.input().isEmpty());
}

} // namespace
