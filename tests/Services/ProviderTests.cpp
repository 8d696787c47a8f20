// Token-count providers and model lists against a local server that answers in the vendors'
// documented shapes, with the API keys in a real secret service (with-secret-service.sh).
#include "Platform/UserDefaults.h"
#include "Services/KeychainStore.h"
#include "Services/ModelsService.h"
#include "Services/ProviderHTTP.h"
#include "Services/QtPrinters.h"
#include "Services/ServiceHosts.h"
#include "Services/TokenProviderService.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using testing_support::LoopbackHttpServer;
using Response = LoopbackHttpServer::Response;
using Kind = ProviderError::Kind;

void PrintTo(const ProviderModel &model, std::ostream *out)
{
    *out << "{" << model.id.toStdString() << ", " << model.displayName.toStdString() << "}";
}

namespace {

class ProviderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UserDefaults::standard().setString(QString::fromLatin1(ServiceHosts::kAnthropicKey),
                                           server.baseUrl());
        UserDefaults::standard().setString(QString::fromLatin1(ServiceHosts::kGeminiKey),
                                           server.baseUrl());
        (void)KeychainStore::deleteKey(TokenProvider::anthropic);
        (void)KeychainStore::deleteKey(TokenProvider::google);
    }

    ServiceResult<qint64, ProviderError> count(const QString &text, TokenProvider provider,
                                               const QString &model)
    {
        std::optional<ServiceResult<qint64, ProviderError>> outcome;
        TokenProviderService::shared().count(
            text, provider, model, nullptr,
            [&outcome](ServiceResult<qint64, ProviderError> result) {
                outcome.emplace(std::move(result));
            });
        EXPECT_FALSE(outcome.has_value()); // always answered later
        EXPECT_TRUE(testing_support::waitUntil([&] { return outcome.has_value(); }, 10000));
        return outcome.value_or(ProviderError::of(Kind::Transport));
    }

    ServiceResult<ModelsService::Models, ProviderError> models(ModelsService &service,
                                                               TokenProvider provider, bool refresh)
    {
        std::optional<ServiceResult<ModelsService::Models, ProviderError>> outcome;
        service.models(provider, refresh, nullptr,
                       [&outcome](ServiceResult<ModelsService::Models, ProviderError> result) {
                           outcome.emplace(std::move(result));
                       });
        EXPECT_TRUE(testing_support::waitUntil([&] { return outcome.has_value(); }, 10000));
        return outcome.value_or(ProviderError::of(Kind::Transport));
    }

    LoopbackHttpServer server;
};

Kind kindOf(const ServiceResult<qint64, ProviderError> &result)
{
    EXPECT_FALSE(result.ok());
    return result.ok() ? Kind::Transport : result.error().kind;
}

} // namespace

TEST(TokenProvider, SettingsKeysAndAccounts)
{
    const TokenProvider anthropic = TokenProvider::anthropic;
    const TokenProvider google = TokenProvider::google;
    EXPECT_EQ(anthropic.displayName(), QStringLiteral("Claude"));
    EXPECT_EQ(google.displayName(), QStringLiteral("Gemini"));
    EXPECT_EQ(anthropic.keychainAccount(), QStringLiteral("tokenizer.anthropic"));
    EXPECT_EQ(google.enabledDefaultsKey(), QStringLiteral("tokenizer.google.enabled"));
    EXPECT_EQ(google.selectedModelDefaultsKey(), QStringLiteral("tokenizer.google.model"));
    EXPECT_EQ(anthropic.selectedModelNameDefaultsKey(),
              QStringLiteral("tokenizer.anthropic.modelName"));
}

TEST(ProviderError, Descriptions)
{
    EXPECT_EQ(
        (ProviderError {Kind::RequestFailed, 500, QStringLiteral("overloaded")}).description(),
        QStringLiteral("HTTP 500: overloaded"));
    EXPECT_EQ((ProviderError {Kind::RequestFailed, 404, {}}).description(),
              QStringLiteral("Request failed (HTTP 404)."));
    EXPECT_EQ(ProviderError::of(Kind::MissingKey).description(), QStringLiteral("No API key set."));
    EXPECT_EQ(ProviderError::of(Kind::NoModelSelected).description(),
              QStringLiteral("No model selected."));
    EXPECT_EQ(ProviderError::of(Kind::Unauthorized).description(),
              QStringLiteral("The API key was rejected."));
    EXPECT_EQ(ProviderError::of(Kind::RateLimited).description(),
              QStringLiteral("Rate limited. Try again shortly."));
    EXPECT_EQ(ProviderError::of(Kind::InvalidResponse).description(),
              QStringLiteral("Unexpected response from the provider."));
    EXPECT_EQ(
        ProviderHTTP::errorMessage("{\"error\": {\"type\": \"x\", \"message\": \"bad model\"}}"),
        QStringLiteral("bad model"));
    EXPECT_EQ(ProviderHTTP::errorMessage("<html>proxy</html>"),
              QStringLiteral("<html>proxy</html>"));
    EXPECT_EQ(ProviderHTTP::errorMessage(QByteArray("\xff", 1)), QString());
}

TEST_F(ProviderTest, ChecksComeBeforeAnyRequest)
{
    // An empty text is 0 with no key and no model.
    const auto empty = count(QString(), TokenProvider::anthropic, QString());
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty.value(), 0);
    EXPECT_EQ(kindOf(count(QStringLiteral("x"), TokenProvider::anthropic, QString())),
              Kind::NoModelSelected);
    EXPECT_EQ(kindOf(count(QStringLiteral("x"), TokenProvider::google, QStringLiteral("models/g"))),
              Kind::MissingKey);
    ASSERT_TRUE(KeychainStore::setKey(QString(), TokenProvider::google).succeeded());
    EXPECT_EQ(kindOf(count(QStringLiteral("x"), TokenProvider::google, QStringLiteral("models/g"))),
              Kind::MissingKey);
    ASSERT_TRUE(KeychainStore::setKey(QStringLiteral("key\r\nX-Injected: 1"), TokenProvider::google)
                    .succeeded());
    EXPECT_EQ(kindOf(count(QStringLiteral("x"), TokenProvider::google, QStringLiteral("models/g"))),
              Kind::InvalidKey);
    ASSERT_TRUE(KeychainStore::setKey(QStringLiteral("k"), TokenProvider::google).succeeded());
    EXPECT_EQ(kindOf(count(QStringLiteral("x"), TokenProvider::google,
                           QStringLiteral("models/../admin"))),
              Kind::InvalidModel);
    EXPECT_EQ(
        kindOf(count(QStringLiteral("x"), TokenProvider::google, QStringLiteral("models/g?key=x"))),
        Kind::InvalidModel);
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(ProviderTest, AnthropicCountsWithItsHeadersAndBody)
{
    ASSERT_TRUE(
        KeychainStore::setKey(QStringLiteral("sk-ant-ä/+?"), TokenProvider::anthropic).succeeded());
    server.setResponse("/v1/messages/count_tokens", Response::json(200, "{\"input_tokens\": 13}"));
    const auto result = count(QStringLiteral("  \n"), TokenProvider::anthropic,
                              QStringLiteral("claude-sonnet-4-5"));
    ASSERT_TRUE(result) << result.error().description().toStdString();
    EXPECT_EQ(result.value(), 13);

    ASSERT_EQ(server.requestCount(), 1);
    const auto request = server.requests().first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.header("x-api-key"), QStringLiteral("sk-ant-ä/+?").toUtf8()); // unchanged
    EXPECT_EQ(request.header("anthropic-version"), "2023-06-01");
    EXPECT_EQ(request.header("content-type"), "application/json");
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    EXPECT_EQ(body.value(QStringLiteral("model")).toString(), QStringLiteral("claude-sonnet-4-5"));
    const QJsonArray messages = body.value(QStringLiteral("messages")).toArray();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0][QStringLiteral("role")].toString(), QStringLiteral("user"));
    EXPECT_EQ(messages[0][QStringLiteral("content")].toString(), QStringLiteral("  \n"));
}

TEST_F(ProviderTest, GeminiGetsTheKeyInAHeaderNotTheAddress)
{
    ASSERT_TRUE(
        KeychainStore::setKey(QStringLiteral("AIza key&x=1"), TokenProvider::google).succeeded());
    server.setResponse("/v1beta/models/gemini-2.0-flash:countTokens",
                       Response::json(200, "{\"totalTokens\": 7, \"cachedContentTokenCount\": 0}"));
    const auto result = count(QStringLiteral("Hello"), TokenProvider::google,
                              QStringLiteral("models/gemini-2.0-flash"));
    ASSERT_TRUE(result) << result.error().description().toStdString();
    EXPECT_EQ(result.value(), 7);
    const auto request = server.requests().first();
    EXPECT_EQ(request.target, "/v1beta/models/gemini-2.0-flash:countTokens");
    EXPECT_EQ(request.header("x-goog-api-key"), "AIza key&x=1");
    EXPECT_FALSE(request.target.contains("key"));
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(QJsonDocument::fromJson(request.body).object(),
              QJsonDocument::fromJson(R"({"contents":[{"parts":[{"text":"Hello"}]}]})").object());
}

TEST_F(ProviderTest, StatusesBecomeProviderErrors)
{
    ASSERT_TRUE(KeychainStore::setKey(QStringLiteral("sk"), TokenProvider::anthropic).succeeded());
    struct Case
    {
        Response response;
        Kind kind;
        QString description;
    };
    const std::vector<Case> cases = {
        {Response::json(401,
                        "{\"type\":\"error\",\"error\":{\"type\":\"authentication_error\","
                        "\"message\":\"invalid x-api-key\"}}"),
         Kind::Unauthorized, QStringLiteral("The API key was rejected.")},
        {Response::json(403, "{}"), Kind::Unauthorized,
         QStringLiteral("The API key was rejected.")},
        {Response::json(429, "{}"), Kind::RateLimited,
         QStringLiteral("Rate limited. Try again shortly.")},
        {Response::json(
             500,
             "{\"type\":\"error\",\"error\":{\"type\":\"api_error\",\"message\":\"Overloaded\"}}"),
         Kind::RequestFailed, QStringLiteral("HTTP 500: Overloaded")},
        {Response::text(502, "<html>Bad gateway</html>"), Kind::RequestFailed,
         QStringLiteral("HTTP 502: <html>Bad gateway</html>")},
        {Response::text(404, ""), Kind::RequestFailed,
         QStringLiteral("Request failed (HTTP 404).")},
        {Response::json(201, "{\"input_tokens\": 3}"), Kind::RequestFailed,
         QStringLiteral("HTTP 201: {\"input_tokens\": 3}")},
        {Response::json(200, "{\"input_tokens\": \"3\"}"), Kind::InvalidResponse,
         QStringLiteral("Unexpected response from the provider.")},
        {Response::json(200, "{\"input_tokens\": 3.5}"), Kind::InvalidResponse,
         QStringLiteral("Unexpected response from the provider.")},
        {Response::dropped(), Kind::Transport, {}},
    };
    for (const Case &c : cases) {
        server.setResponse("/v1/messages/count_tokens", c.response);
        const auto result
            = count(QStringLiteral("x"), TokenProvider::anthropic, QStringLiteral("m"));
        ASSERT_FALSE(result) << c.response.status;
        EXPECT_EQ(result.error().kind, c.kind) << c.response.status;
        if (!c.description.isEmpty())
            EXPECT_EQ(result.error().description(), c.description);
        else
            EXPECT_FALSE(result.error().description().isEmpty());
    }
}

TEST_F(ProviderTest, AnthropicModelsFollowThePages)
{
    ASSERT_TRUE(KeychainStore::setKey(QStringLiteral("sk"), TokenProvider::anthropic).succeeded());
    server.setHandler([](const LoopbackHttpServer::Request &request) {
        if (request.path != "/v1/models")
            return Response::text(404, {});
        if (request.queryItem(QStringLiteral("after_id")).isEmpty())
            return Response::json(
                200, R"({"data": [{"type": "model", "id": "claude-a", "display_name": "Claude A"},
                                                    {"id": "claude-b"}],
                                           "has_more": true, "first_id": "claude-a", "last_id": "claude-b"})");
        if (request.queryItem(QStringLiteral("after_id")) == QLatin1String("claude-b"))
            return Response::json(200, R"({"data": [{"id": "claude-c", "display_name": "C"}],
                                           "has_more": true})"); // no last_id: the end
        return Response::json(500, "{}");
    });
    ModelsService service;
    const auto result = models(service, TokenProvider::anthropic, false);
    ASSERT_TRUE(result) << result.error().description().toStdString();
    EXPECT_EQ(result.value(),
              (ModelsService::Models {{QStringLiteral("claude-a"), QStringLiteral("Claude A")},
                                      {QStringLiteral("claude-b"), QStringLiteral("claude-b")},
                                      {QStringLiteral("claude-c"), QStringLiteral("C")}}));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].target, "/v1/models?limit=100");
    EXPECT_EQ(requests[1].target, "/v1/models?limit=100&after_id=claude-b");
    EXPECT_EQ(requests[1].header("x-api-key"), "sk");
    EXPECT_EQ(requests[1].header("anthropic-version"), "2023-06-01");

    // Cached: no request, even with the key gone.
    ASSERT_TRUE(KeychainStore::deleteKey(TokenProvider::anthropic).succeeded());
    server.clearRequests();
    EXPECT_EQ(models(service, TokenProvider::anthropic, false).value().size(), 3);
    EXPECT_EQ(server.requestCount(), 0);
    // A forced refresh without a key fails and keeps the cached list.
    const auto refresh = models(service, TokenProvider::anthropic, true);
    ASSERT_FALSE(refresh);
    EXPECT_EQ(refresh.error().kind, Kind::MissingKey);
    EXPECT_EQ(models(service, TokenProvider::anthropic, false).value().size(), 3);
}

TEST_F(ProviderTest, GeminiModelsKeepOnlyThoseThatCountTokens)
{
    ASSERT_TRUE(KeychainStore::setKey(QStringLiteral("AIza"), TokenProvider::google).succeeded());
    server.setHandler([](const LoopbackHttpServer::Request &request) {
        if (request.queryItem(QStringLiteral("pageToken")).isEmpty())
            return Response::json(200, R"({"models": [
                {"name": "models/gemini-pro", "displayName": "Gemini Pro",
                 "supportedGenerationMethods": ["generateContent", "countTokens"]},
                {"name": "models/embedding", "supportedGenerationMethods": ["embedContent"]},
                {"name": "models/bare"}],
                "nextPageToken": "page 2/="})");
        return Response::json(200, R"({"models": [
                {"name": "models/gemini-flash", "supportedGenerationMethods": ["countTokens"]}]})");
    });
    ModelsService service;
    const auto result = models(service, TokenProvider::google, false);
    ASSERT_TRUE(result) << result.error().description().toStdString();
    EXPECT_EQ(result.value(),
              (ModelsService::Models {
                  {QStringLiteral("models/gemini-pro"), QStringLiteral("Gemini Pro")},
                  {QStringLiteral("models/gemini-flash"), QStringLiteral("models/gemini-flash")}}));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].target, "/v1beta/models?pageSize=100");
    EXPECT_EQ(requests[1].target, "/v1beta/models?pageSize=100&pageToken=page%202%2F%3D");
    EXPECT_EQ(requests[1].header("x-goog-api-key"), "AIza");
    EXPECT_FALSE(requests[1].target.contains("key="));
}

TEST_F(ProviderTest, BadPagesFailTheWholeLoadAndKeepTheCache)
{
    ASSERT_TRUE(KeychainStore::setKey(QStringLiteral("sk"), TokenProvider::anthropic).succeeded());
    ModelsService service;
    server.setResponse("/v1/models", Response::json(200, R"({"data": [], "has_more": false})"));
    const auto empty = models(service, TokenProvider::anthropic, false);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty.value().isEmpty());

    for (const QByteArray &body :
         {QByteArray(R"({"data": [{"id": "a"}]})"), // no has_more
          QByteArray(R"({"data": [{"display_name": "x"}], "has_more": false})"),
          QByteArray("not json")}) {
        server.setResponse("/v1/models", Response::json(200, body));
        const auto failed = models(service, TokenProvider::anthropic, true);
        ASSERT_FALSE(failed) << body.data();
        EXPECT_EQ(failed.error().kind, Kind::InvalidResponse);
    }
    server.setResponse("/v1/models", Response::json(401, "{}"));
    EXPECT_EQ(models(service, TokenProvider::anthropic, true).error().kind, Kind::Unauthorized);
    // The empty list fetched first is still the cached one.
    server.clearRequests();
    EXPECT_TRUE(models(service, TokenProvider::anthropic, false).value().isEmpty());
    EXPECT_EQ(server.requestCount(), 0);

    ASSERT_TRUE(KeychainStore::setKey(QStringLiteral("g"), TokenProvider::google).succeeded());
    server.setResponse("/v1beta/models", Response::json(200, R"({"nextPageToken": "x"})"));
    EXPECT_EQ(models(service, TokenProvider::google, false).error().kind, Kind::InvalidResponse);
}

TEST_F(ProviderTest, ACursorThatRepeatsEndsThePaging)
{
    ASSERT_TRUE(KeychainStore::setKey(QStringLiteral("sk"), TokenProvider::anthropic).succeeded());
    server.setResponse(
        "/v1/models",
        Response::json(200, R"({"data": [{"id": "a"}], "has_more": true, "last_id": "a"})"));
    ModelsService service;
    const auto result = models(service, TokenProvider::anthropic, false);
    ASSERT_TRUE(result);
    EXPECT_EQ(result.value().size(), 2); // the first page and its repeat, then no more
    EXPECT_EQ(server.requestCount(), 2);
}
