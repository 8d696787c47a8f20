#include "Services/TokenProviderService.h"

#include "Services/KeychainStore.h"
#include "Services/ProviderHTTP.h"
#include "Services/ServiceHosts.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

namespace {

// Hands OUTCOME to COMPLETION on a later turn of the calling thread's loop.
void answerLater(QObject *context, TokenProviderService::Completion completion,
                 ServiceResult<qint64, ProviderError> outcome)
{
    QPointer<QObject> guard(context);
    const bool hadContext = context != nullptr;
    QObject *target = context ? context : QCoreApplication::instance();
    QMetaObject::invokeMethod(
        target,
        [guard, hadContext, completion = std::move(completion), outcome = std::move(outcome)] {
            if (!hadContext || guard)
                completion(outcome);
        },
        Qt::QueuedConnection);
}

ServiceResult<qint64, ProviderError> countFrom(const ServiceResult<QByteArray, ProviderError> &body,
                                               const QString &member)
{
    if (!body)
        return body.error();
    const std::optional<QJsonObject> object = ProviderHTTP::jsonObject(body.value());
    const std::optional<qint64> count
        = object ? ProviderHTTP::integerMember(*object, member) : std::nullopt;
    if (!count)
        return ProviderError::of(ProviderError::Kind::InvalidResponse);
    return *count;
}

} // namespace

TokenProviderService &TokenProviderService::shared()
{
    static auto *service = new TokenProviderService();
    return *service;
}

bool TokenProviderService::isUsableModelPath(const QString &modelID)
{
    if (modelID.isEmpty())
        return false;
    for (const QString &part : modelID.split(QLatin1Char('/'))) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
        for (const QChar c : part) {
            const char16_t u = c.unicode();
            const bool allowed = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z')
                || (u >= '0' && u <= '9') || u == '.' || u == '_' || u == '-';
            if (!allowed)
                return false;
        }
    }
    return true;
}

bool TokenProviderService::isSendableKey(const QString &key)
{
    for (const QChar c : key) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    }
    return true;
}

void TokenProviderService::count(const QString &text, TokenProvider provider,
                                 const QString &modelID, QObject *context, Completion completion)
{
    if (text.isEmpty()) {
        answerLater(context, std::move(completion), qint64(0));
        return;
    }
    if (modelID.isEmpty()) {
        answerLater(context, std::move(completion),
                    ProviderError::of(ProviderError::Kind::NoModelSelected));
        return;
    }
    const std::optional<QString> key = KeychainStore::key(provider);
    if (!key || key->isEmpty()) {
        answerLater(context, std::move(completion),
                    ProviderError::of(ProviderError::Kind::MissingKey));
        return;
    }
    if (!isSendableKey(*key)) {
        answerLater(context, std::move(completion),
                    ProviderError::of(ProviderError::Kind::InvalidKey));
        return;
    }
    switch (provider) {
    case TokenProvider::anthropic:
        countAnthropic(text, *key, modelID, context, std::move(completion));
        return;
    case TokenProvider::google:
        countGoogle(text, *key, modelID, context, std::move(completion));
        return;
    }
}

void TokenProviderService::countAnthropic(const QString &text, const QString &key,
                                          const QString &modelID, QObject *context,
                                          Completion completion)
{
    http_transport::Request request;
    request.url = http_transport::urlFromEncoded(
        (ServiceHosts::anthropicBaseURL() + QStringLiteral("/v1/messages/count_tokens")).toUtf8());
    request.method = "POST";
    request.headers = {{"x-api-key", key.toUtf8()},
                       {"anthropic-version", "2023-06-01"},
                       {"content-type", "application/json"}};
    const QJsonObject body {
        {QStringLiteral("model"), modelID},
        {QStringLiteral("messages"),
         QJsonArray {QJsonObject {{QStringLiteral("role"), QStringLiteral("user")},
                                  {QStringLiteral("content"), text}}}}};
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    ProviderHTTP::data(
        request, context,
        [completion = std::move(completion)](ServiceResult<QByteArray, ProviderError> result) {
            completion(countFrom(result, QStringLiteral("input_tokens")));
        });
}

void TokenProviderService::countGoogle(const QString &text, const QString &key,
                                       const QString &modelID, QObject *context,
                                       Completion completion)
{
    if (!isUsableModelPath(modelID)) {
        answerLater(context, std::move(completion),
                    ProviderError::of(ProviderError::Kind::InvalidModel));
        return;
    }
    http_transport::Request request;
    request.url
        = http_transport::urlFromEncoded((ServiceHosts::geminiBaseURL() + QStringLiteral("/v1beta/")
                                          + modelID + QStringLiteral(":countTokens"))
                                             .toUtf8());
    request.method = "POST";
    request.headers = {{"x-goog-api-key", key.toUtf8()}, {"Content-Type", "application/json"}};
    const QJsonObject body {
        {QStringLiteral("contents"),
         QJsonArray {QJsonObject {{QStringLiteral("parts"),
                                   QJsonArray {QJsonObject {{QStringLiteral("text"), text}}}}}}}};
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    ProviderHTTP::data(
        request, context,
        [completion = std::move(completion)](ServiceResult<QByteArray, ProviderError> result) {
            completion(countFrom(result, QStringLiteral("totalTokens")));
        });
}
