#include "Services/ModelsService.h"

#include "Services/HTTPTransport.h"
#include "Services/KeychainStore.h"
#include "Services/ProviderHTTP.h"
#include "Services/ServiceHosts.h"
#include "Services/TokenProviderService.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QSet>

#include <memory>

namespace {

using Models = ModelsService::Models;
using Result = ServiceResult<Models, ProviderError>;

void answerLater(QObject *context, ModelsService::Completion completion, Result outcome)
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

// An optional text member: absent or null is none, another type spoils the page.
bool optionalString(const QJsonObject &object, const QString &name, std::optional<QString> *out)
{
    const QJsonValue value = object.value(name);
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isString())
        return false;
    *out = value.toString();
    return true;
}

struct Page
{
    Models models;
    std::optional<QString> cursor; // the next page's cursor, when there is one
};

std::optional<Page> decodeAnthropicPage(const QByteArray &body)
{
    const std::optional<QJsonObject> object = ProviderHTTP::jsonObject(body);
    if (!object)
        return std::nullopt;
    const QJsonValue data = object->value(QStringLiteral("data"));
    const QJsonValue hasMore = object->value(QStringLiteral("has_more"));
    if (!data.isArray() || !hasMore.isBool())
        return std::nullopt;
    std::optional<QString> lastId;
    if (!optionalString(*object, QStringLiteral("last_id"), &lastId))
        return std::nullopt;
    Page page;
    for (const QJsonValue &entry : data.toArray()) {
        if (!entry.isObject())
            return std::nullopt;
        const QJsonObject model = entry.toObject();
        const QJsonValue id = model.value(QStringLiteral("id"));
        std::optional<QString> name;
        if (!id.isString() || !optionalString(model, QStringLiteral("display_name"), &name))
            return std::nullopt;
        page.models.append({id.toString(), name.value_or(id.toString())});
    }
    if (hasMore.toBool() && lastId)
        page.cursor = lastId;
    return page;
}

std::optional<Page> decodeGeminiPage(const QByteArray &body)
{
    const std::optional<QJsonObject> object = ProviderHTTP::jsonObject(body);
    if (!object)
        return std::nullopt;
    const QJsonValue models = object->value(QStringLiteral("models"));
    if (!models.isArray())
        return std::nullopt;
    std::optional<QString> nextPageToken;
    if (!optionalString(*object, QStringLiteral("nextPageToken"), &nextPageToken))
        return std::nullopt;
    Page page;
    for (const QJsonValue &entry : models.toArray()) {
        if (!entry.isObject())
            return std::nullopt;
        const QJsonObject model = entry.toObject();
        const QJsonValue name = model.value(QStringLiteral("name"));
        std::optional<QString> displayName;
        if (!name.isString() || !optionalString(model, QStringLiteral("displayName"), &displayName))
            return std::nullopt;
        const QJsonValue methods = model.value(QStringLiteral("supportedGenerationMethods"));
        bool countsTokens = false;
        if (methods.isArray()) {
            for (const QJsonValue &method : methods.toArray()) {
                if (!method.isString())
                    return std::nullopt;
                countsTokens = countsTokens || method.toString() == QLatin1String("countTokens");
            }
        } else if (!methods.isUndefined() && !methods.isNull()) {
            return std::nullopt;
        }
        if (countsTokens)
            page.models.append({name.toString(), displayName.value_or(name.toString())});
    }
    // An empty token would only ask for the first page again.
    if (nextPageToken && !nextPageToken->isEmpty())
        page.cursor = nextPageToken;
    return page;
}

// Follows a vendor's pages: REQUEST_FOR builds the request of a page from the cursor (none for
// the first), DECODE reads a page. A cursor seen before ends the list, since following it would
// go round in circles.
struct Pager : std::enable_shared_from_this<Pager>
{
    std::function<http_transport::Request(const std::optional<QString> &)> requestFor;
    std::function<std::optional<Page>(const QByteArray &)> decode;
    ModelsService::Completion completion;
    QPointer<QObject> context;
    bool hadContext = false;
    Models gathered;
    QSet<QString> seenCursors;
    int pages = 0;

    // A caller that went away while the pages came in gets no answer.
    bool abandoned() const { return hadContext && !context; }

    void fetch(const std::optional<QString> &cursor)
    {
        if (abandoned())
            return;
        auto self = shared_from_this();
        ProviderHTTP::data(
            requestFor(cursor), context.data(),
            [self](ServiceResult<QByteArray, ProviderError> body) { self->received(body); });
    }

    void received(const ServiceResult<QByteArray, ProviderError> &body)
    {
        if (abandoned())
            return;
        if (!body) {
            completion(body.error());
            return;
        }
        const std::optional<Page> page = decode(body.value());
        if (!page) {
            completion(ProviderError::of(ProviderError::Kind::InvalidResponse));
            return;
        }
        gathered.append(page->models);
        ++pages;
        if (!page->cursor || seenCursors.contains(*page->cursor)) {
            completion(gathered);
            return;
        }
        if (pages >= ModelsService::kMaxPages) {
            completion(ProviderError::of(ProviderError::Kind::InvalidResponse));
            return;
        }
        seenCursors.insert(*page->cursor);
        fetch(page->cursor);
    }
};

http_transport::Request listRequest(const QString &base, const char *path,
                                    const QList<QPair<QString, QString>> &query,
                                    http_transport::Headers headers)
{
    http_transport::Request request;
    request.url = http_transport::urlFromEncoded((base + QLatin1String(path)).toUtf8() + '?'
                                                 + http_transport::encodeQuery(query));
    request.headers = std::move(headers);
    return request;
}

} // namespace

ModelsService &ModelsService::shared()
{
    static auto *service = new ModelsService();
    return *service;
}

void ModelsService::store(TokenProvider provider, const Models &models)
{
    std::lock_guard lock(m_mutex);
    m_cache.insert(provider, models);
}

void ModelsService::models(TokenProvider provider, bool forceRefresh, QObject *context,
                           Completion completion)
{
    if (!forceRefresh) {
        std::unique_lock lock(m_mutex);
        if (auto found = m_cache.constFind(provider); found != m_cache.cend()) {
            const Models cached = *found;
            lock.unlock();
            answerLater(context, std::move(completion), cached);
            return;
        }
    }
    const std::optional<QString> key = KeychainStore::key(provider);
    if (!key || key->isEmpty()) {
        answerLater(context, std::move(completion),
                    ProviderError::of(ProviderError::Kind::MissingKey));
        return;
    }
    if (!TokenProviderService::isSendableKey(*key)) {
        answerLater(context, std::move(completion),
                    ProviderError::of(ProviderError::Kind::InvalidKey));
        return;
    }
    Completion storeThenAnswer
        = [this, provider, completion = std::move(completion)](Result result) {
              if (result)
                  store(provider, result.value());
              completion(result);
          };
    if (provider == TokenProvider::anthropic)
        fetchAnthropic(*key, context, std::move(storeThenAnswer));
    else
        fetchGoogle(*key, context, std::move(storeThenAnswer));
}

void ModelsService::fetchAnthropic(const QString &key, QObject *context, Completion completion)
{
    auto pager = std::make_shared<Pager>();
    const QString base = ServiceHosts::anthropicBaseURL();
    const QByteArray keyBytes = key.toUtf8();
    pager->requestFor = [base, keyBytes](const std::optional<QString> &afterId) {
        QList<QPair<QString, QString>> query {{QStringLiteral("limit"), QStringLiteral("100")}};
        if (afterId)
            query.append({QStringLiteral("after_id"), *afterId});
        return listRequest(base, "/v1/models", query,
                           {{"x-api-key", keyBytes}, {"anthropic-version", "2023-06-01"}});
    };
    pager->decode = decodeAnthropicPage;
    pager->completion = std::move(completion);
    pager->context = context;
    pager->hadContext = context != nullptr;
    pager->fetch(std::nullopt);
}

void ModelsService::fetchGoogle(const QString &key, QObject *context, Completion completion)
{
    auto pager = std::make_shared<Pager>();
    const QString base = ServiceHosts::geminiBaseURL();
    const QByteArray keyBytes = key.toUtf8();
    pager->requestFor = [base, keyBytes](const std::optional<QString> &pageToken) {
        QList<QPair<QString, QString>> query {{QStringLiteral("pageSize"), QStringLiteral("100")}};
        if (pageToken)
            query.append({QStringLiteral("pageToken"), *pageToken});
        return listRequest(base, "/v1beta/models", query, {{"x-goog-api-key", keyBytes}});
    };
    pager->decode = decodeGeminiPage;
    pager->completion = std::move(completion);
    pager->context = context;
    pager->hadContext = context != nullptr;
    pager->fetch(std::nullopt);
}
