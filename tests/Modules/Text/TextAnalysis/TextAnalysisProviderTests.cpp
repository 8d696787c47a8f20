#include "Modules/Text/TextAnalysis/TextAnalysisViewModel.h"
#include "Modules/Text/TextAnalysis/TokenizerSettingsModel.h"

#include "Platform/UserDefaults.h"
#include "Services/KeychainStore.h"
#include "Services/ServiceHosts.h"

#include "support/LoopbackHttpServer.h"
#include "support/FakeDocumentHost.h"
#include "support/TestSupport.h"

#include <QUuid>

#include <gtest/gtest.h>

using namespace testing_support;
using Response = LoopbackHttpServer::Response;
using Value = TextInspectorViewModel::TokenRow::Value;

namespace {

using Host = FakeDocumentHost;

class TextInspectorProviderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        auto &defaults = UserDefaults::standard();
        defaults.setString(QString::fromLatin1(ServiceHosts::kAnthropicKey), server.baseUrl());
        for (TokenEncoding encoding : TokenEncoding::allCases())
            defaults.setBool(encoding.enabledDefaultsKey(), false);
        defaults.setBool(TokenProvider(TokenProvider::anthropic).enabledDefaultsKey(), true);
        defaults.remove(TokenProvider(TokenProvider::anthropic).selectedModelDefaultsKey());
        defaults.remove(TokenProvider(TokenProvider::anthropic).selectedModelNameDefaultsKey());
        ASSERT_TRUE(KeychainStore::setKey(QStringLiteral("sk-test"), TokenProvider::anthropic).succeeded());
    }

    LoopbackHttpServer server;
    Host host;
    QString window = QUuid::createUuid().toString(QUuid::WithoutBraces);
};

TEST_F(TextInspectorProviderTest, AKeyedProviderWithoutAModelFailsOnCount)
{
    TextInspectorViewModel model(window, &host);
    model.setInput(QStringLiteral("some text"));
    model.refreshTokens();
    ASSERT_EQ(model.tokenRows().size(), 1);
    EXPECT_EQ(model.tokenRows()[0].label, "Claude");
    EXPECT_EQ(model.tokenRows()[0].value, Value::count);
    model.refreshProvider(TokenProvider::anthropic);
    ASSERT_TRUE(waitUntil([&] { return model.tokenRows()[0].value == Value::retry; }));
    EXPECT_EQ(model.tokenRows()[0].help, "No model selected.");
}

TEST_F(TextInspectorProviderTest, ACountMadeForAnOlderTextIsNotShown)
{
    UserDefaults::standard().setString(TokenProvider(TokenProvider::anthropic).selectedModelDefaultsKey(), "claude-x");
    UserDefaults::standard().setString(TokenProvider(TokenProvider::anthropic).selectedModelNameDefaultsKey(), "Claude X");
    server.setResponse("/v1/messages/count_tokens", [] {
        Response response = Response::json(200, R"({"input_tokens": 42})");
        response.delayMs = 400;
        return response;
    }());
    TextInspectorViewModel model(window, &host);
    model.setInput(QStringLiteral("first text"));
    model.refreshTokens();
    EXPECT_EQ(model.tokenRows()[0].label, "Claude X");
    model.refreshProvider(TokenProvider::anthropic);
    EXPECT_EQ(model.tokenRows()[0].value, Value::spinner);
    model.setInput(QStringLiteral("second text"));
    EXPECT_EQ(model.tokenRows()[0].value, Value::spinner);
    ASSERT_TRUE(waitUntil([&] { return model.tokenRows()[0].value != Value::spinner; }));
    EXPECT_EQ(model.tokenRows()[0].value, Value::count);
    // Asked again for the text as it is, the count is shown.
    model.refreshProvider(TokenProvider::anthropic);
    ASSERT_TRUE(waitUntil([&] { return model.tokenRows()[0].value == Value::number; }));
    EXPECT_EQ(model.tokenRows()[0].number, 42);
}

TEST_F(TextInspectorProviderTest, OnlyTheLatestModelListIsKept)
{
    int calls = 0;
    server.setHandler([&calls](const LoopbackHttpServer::Request &request) {
        if (request.path != "/v1/models")
            return Response::text(404, {});
        // The first list is slow and stale; the second arrives first.
        if (++calls == 1) {
            Response slow = Response::json(200, R"({"data": [{"id": "old", "display_name": "Old"}], "has_more": false})");
            slow.delayMs = 500;
            return slow;
        }
        return Response::json(200, R"({"data": [{"id": "new", "display_name": "New"}], "has_more": false})");
    });
    APIProviderRowModel row(TokenProvider::anthropic, UserDefaults::standard());
    row.appear(); // a stored key loads the list
    row.loadModels(true);
    ASSERT_TRUE(waitUntil([&] { return !row.isLoadingModels(); }));
    spinEventLoop(700);
    ASSERT_EQ(row.models().size(), 1);
    EXPECT_EQ(row.models()[0].id, "new");
    EXPECT_EQ(row.selectedModelID(), "new");
    EXPECT_EQ(UserDefaults::standard().string(TokenProvider(TokenProvider::anthropic).selectedModelNameDefaultsKey()), "New");
}

TEST_F(TextInspectorProviderTest, TheKeyIsStoredTrimmedAndAnEmptyOneDeletesIt)
{
    APIProviderRowModel row(TokenProvider::anthropic, UserDefaults::standard());
    row.appear();
    EXPECT_EQ(row.key(), "sk-test");
    row.setKey(QStringLiteral("  sk-new \n"));
    row.disappear();
    EXPECT_EQ(KeychainStore::key(TokenProvider::anthropic), "sk-new");
    row.setKey(QString());
    row.disappear();
    EXPECT_FALSE(KeychainStore::hasKey(TokenProvider::anthropic));
}

} // namespace
