#include "Services/RDAPService.h"

#include "Services/HTTPTransport.h"
#include "Services/ServiceHosts.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QPointer>
#include <QThreadPool>
#include <QUrl>

namespace {

template<typename Completion, typename Outcome>
void answerLater(QObject *context, Completion completion, Outcome outcome)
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

RDAPService::RDAPError rdapError(RDAPService::RDAPError::Kind kind, QString text = {})
{
    return {kind, std::move(text)};
}

RDAPService::QueryError serviceError(int code, const char *text)
{
    return {RDAPService::QueryError::Domain::RDAPService, code, QString::fromLatin1(text)};
}

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

ServiceResult<QJsonObject, RDAPService::QueryError> parseDomainAnswer(const QByteArray &body)
{
    using QueryError = RDAPService::QueryError;
    if (body.isEmpty())
        return serviceError(0, "No data received");
    QJsonParseError parseError;
    // Wrapped, so that a top-level value of any kind parses and can be told apart.
    const QJsonDocument document = QJsonDocument::fromJson("[" + body + "]", &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isArray()
        || document.array().size() != 1) {
        return QueryError {QueryError::Domain::JSON, int(parseError.error),
                           QStringLiteral("The data couldn’t be read because it isn’t in the "
                                          "correct format: %1.")
                               .arg(parseError.errorString())};
    }
    const QJsonValue top = document.array().at(0);
    if (!top.isObject())
        return serviceError(1, "Failed to parse JSON");
    return top.toObject();
}

} // namespace

QString RDAPService::RDAPError::description() const
{
    switch (kind) {
    case Kind::networkError:
        return networkDescription;
    case Kind::invalidURL:
        return QStringLiteral("The RDAP bootstrap address is not valid.");
    case Kind::noRDAPServerFound:
        return QStringLiteral("No RDAP server is known for this domain.");
    case Kind::dataParsingError:
        return QStringLiteral("The RDAP bootstrap registry could not be read.");
    }
    return {};
}

RDAPService::RDAPService(AddressPolicy policy, std::chrono::milliseconds deadline)
    : m_policy(policy), m_deadline(deadline)
{
}

RDAPService::~RDAPService() = default;

bool RDAPService::isFollowable(const QString &address) const
{
    return followable(m_policy, address);
}

bool RDAPService::followable(AddressPolicy policy, const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    return policy == AddressPolicy::httpsOrLoopbackHTTP && url.scheme() == QLatin1String("http")
        && isLoopbackHost(url.host());
}

std::optional<QString> RDAPService::queryAddress(const QString &baseURL, const QString &domain)
{
    // "." and ".." would be read as path steps, not as a name.
    if (domain.isEmpty() || domain.count(QLatin1Char('.')) == domain.size())
        return std::nullopt;
    QString address = baseURL;
    if (!address.endsWith(QLatin1Char('/')))
        address += QLatin1Char('/');
    return address + QStringLiteral("domain/")
        + QString::fromLatin1(http_transport::encodeComponent(domain));
}

void RDAPService::findRDAPServer(const QString &tld, QObject *context, ServerCompletion completion)
{
    const QUrl bootstrap(ServiceHosts::rdapBootstrapBaseURL() + QStringLiteral("/rdap/dns.json"),
                         QUrl::StrictMode);
    if (!bootstrap.isValid() || bootstrap.host().isEmpty()) {
        answerLater(context, std::move(completion),
                    ServiceResult<QString, RDAPError>(rdapError(RDAPError::Kind::invalidURL)));
        return;
    }
    http_transport::Request request;
    request.url = bootstrap;
    request.maxBodyBytes = kMaxBodyBytes;
    request.deadline = m_deadline;
    const QString label = tld.toLower();
    http_transport::send(
        request, context,
        [policy = m_policy, label,
         completion = std::move(completion)](http_transport::Result result) {
            if (!result) {
                completion(rdapError(RDAPError::Kind::networkError, result.error().description()));
                return;
            }
            // The status is not examined: only the body decides.
            const QByteArray &body = result.value().body;
            QJsonParseError parseError;
            const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
            const QJsonValue services = document.object().value(QStringLiteral("services"));
            if (body.isEmpty() || parseError.error != QJsonParseError::NoError
                || !document.isObject() || !services.isArray()) {
                completion(rdapError(RDAPError::Kind::dataParsingError));
                return;
            }
            // An array of entries, each an array of arrays.
            const QJsonArray entries = services.toArray();
            for (const QJsonValue &entry : entries) {
                if (!entry.isArray()) {
                    completion(rdapError(RDAPError::Kind::dataParsingError));
                    return;
                }
                for (const QJsonValue &part : entry.toArray()) {
                    if (!part.isArray()) {
                        completion(rdapError(RDAPError::Kind::dataParsingError));
                        return;
                    }
                }
            }
            for (const QJsonValue &entry : entries) {
                const QJsonArray parts = entry.toArray();
                if (parts.size() < 2)
                    continue;
                bool labelsAreText = true;
                bool listed = false;
                for (const QJsonValue &candidate : parts[0].toArray()) {
                    labelsAreText = labelsAreText && candidate.isString();
                    listed = listed || (candidate.isString() && candidate.toString() == label);
                }
                if (!labelsAreText || !listed)
                    continue;
                // Only an entry's first address is ever tried.
                const QJsonArray addresses = parts[1].toArray();
                if (!addresses.isEmpty() && addresses[0].isString()
                    && followable(policy, addresses[0].toString())) {
                    completion(addresses[0].toString());
                    return;
                }
            }
            completion(rdapError(RDAPError::Kind::noRDAPServerFound));
        });
}

void RDAPService::queryRDAPServer(const QString &baseURL, const QString &domain, QObject *context,
                                  QueryCompletion completion)
{
    using Result = ServiceResult<QJsonObject, QueryError>;
    if (!isFollowable(baseURL)) {
        answerLater(context, std::move(completion),
                    Result(serviceError(2, "Invalid RDAP server address")));
        return;
    }
    const std::optional<QString> address = queryAddress(baseURL, domain);
    const QUrl url = address ? http_transport::urlFromEncoded(address->toUtf8()) : QUrl();
    if (!url.isValid()) {
        answerLater(context, std::move(completion), Result(serviceError(3, "Invalid domain name")));
        return;
    }
    http_transport::Request request;
    request.url = url;
    request.maxBodyBytes = kMaxBodyBytes;
    request.deadline = m_deadline;
    request.headers = {{"Accept", "application/rdap+json, application/json"}};
    QPointer<QObject> guard(context);
    const bool hadContext = context != nullptr;
    http_transport::send(
        request, context,
        [guard, hadContext, completion = std::move(completion)](http_transport::Result result) mutable {
            if (!result) {
                completion(QueryError {QueryError::Domain::Network, int(result.error().code),
                                       result.error().description()});
                return;
            }
            // A large answer is parsed off the calling thread, and answered back on it.
            QObject *target = hadContext ? guard.data() : QCoreApplication::instance();
            if (!target)
                return;
            QPointer<QObject> back(target);
            QThreadPool::globalInstance()->start(
                [back, hadContext, guard, completion = std::move(completion),
                 body = std::move(result).value().body]() mutable {
                    Result parsed = parseDomainAnswer(body);
                    body.clear();
                    if (!back)
                        return;
                    QMetaObject::invokeMethod(
                        back.data(),
                        [guard, hadContext, completion = std::move(completion),
                         parsed = std::move(parsed)] {
                            if (!hadContext || guard)
                                completion(parsed);
                        },
                        Qt::QueuedConnection);
                });
        });
}
