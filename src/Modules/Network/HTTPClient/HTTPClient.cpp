#include "Modules/Network/HTTPClient/HTTPClient.h"

#include "Services/HTTPTransport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QPointer>

#include <memory>

namespace {

// Keeps nothing: responses set no cookie for later requests, and requests carry only the
// Cookie field the user wrote.
class ForgettingCookieJar final : public QNetworkCookieJar
{
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
};

bool containsLineBreak(QStringView text)
{
    return text.contains(u'\r') || text.contains(u'\n');
}

QString decodedField(const QByteArray &bytes)
{
    const QString text = QString::fromUtf8(bytes);
    return text.contains(QChar::ReplacementCharacter) ? QString::fromLatin1(bytes) : text;
}

bool domainMatches(const QString &host, QString domain)
{
    if (domain.startsWith(u'.'))
        domain.remove(0, 1);
    return host.compare(domain, Qt::CaseInsensitive) == 0
        || host.endsWith(u'.' + domain, Qt::CaseInsensitive);
}

} // namespace

HTTPClientError HTTPClientError::invalidURL(const QString &url)
{
    return {Kind::invalidURL, QStringLiteral("Invalid URL: ") + url};
}

HTTPClientError HTTPClientError::invalidHeader(const QString &name)
{
    return {Kind::invalidHeader,
            QStringLiteral("The request was not sent: the header \u201C%1\u201D contains a line "
                           "break in its name or value.")
                .arg(name)};
}

HTTPClientError HTTPClientError::invalidResponse()
{
    return {Kind::invalidResponse, QStringLiteral("Invalid response from server")};
}

HTTPClientError HTTPClientError::cancelled()
{
    return {Kind::cancelled, QStringLiteral("cancelled")};
}

HTTPClient::HTTPClient(QObject *parent)
    : QObject(parent), m_manager(new QNetworkAccessManager(this))
{
    m_manager->setCookieJar(new ForgettingCookieJar(m_manager));
    m_manager->setCache(nullptr);
}

HTTPClient::~HTTPClient() = default;

HTTPClient &HTTPClient::shared()
{
    static QPointer<HTTPClient> instance;
    if (!instance)
        instance = new HTTPClient(QCoreApplication::instance());
    return *instance;
}

void HTTPClient::send(const HTTPRequest &request, QObject *run, Completion completion)
{
    QElapsedTimer clock;
    clock.start();
    auto done = std::make_shared<Completion>(std::move(completion));
    QPointer<QObject> guard(run);
    const bool hadRun = run != nullptr;
    // Outcomes found before sending arrive later, like every other outcome.
    const auto refuse = [this, done, guard, hadRun](HTTPClientError error) {
        QMetaObject::invokeMethod(
            this,
            [done, guard, hadRun, error] {
                if (!hadRun || guard)
                    (*done)(error);
            },
            Qt::QueuedConnection);
    };

    const QUrl url(request.url, QUrl::StrictMode);
    if (request.url.isEmpty() || !url.isValid())
        return refuse(HTTPClientError::invalidURL(request.url));
    http_transport::Request transportRequest;
    transportRequest.url = url;
    transportRequest.method = http_method::rawValue(request.method).toLatin1();
    for (auto header = request.headers.cbegin(); header != request.headers.cend(); ++header) {
        if (containsLineBreak(header.key()) || containsLineBreak(header.value()))
            return refuse(HTTPClientError::invalidHeader(header.key()));
        transportRequest.headers.append({header.key().toUtf8(), header.value().toUtf8()});
    }
    if (request.body && !request.body->isEmpty() && request.method != HTTPMethod::GET
        && request.method != HTTPMethod::HEAD)
        transportRequest.body = request.body->toUtf8();
    transportRequest.timeout = silenceLimit;
    transportRequest.deadline = totalLimit;
    transportRequest.maxBodyBytes = maxBodyBytes;
    transportRequest.manager = m_manager;
    transportRequest.redirects = http_transport::Request::Redirects::any;
    transportRequest.maxRedirects = maxRedirects;

    http_transport::send(transportRequest, run, [done, clock](http_transport::Result result) {
        if (!result.ok()) {
            (*done)(HTTPClientError {HTTPClientError::Kind::network, result.error().description()});
            return;
        }
        const http_transport::Response &answer = result.value();
        HTTPResponse response;
        response.statusCode = answer.status;
        response.statusMessage = HTTPResponse::statusPhrase(answer.status);
        for (const auto &[name, value] : answer.headers) {
            const QString key = decodedField(name);
            // Qt hands several Set-Cookie fields over as one, a line each.
            QString text = decodedField(value);
            if (name.compare("Set-Cookie", Qt::CaseInsensitive) == 0)
                text.replace(u'\n', QStringLiteral(", "));
            const auto existing = response.headers.find(key);
            if (existing == response.headers.end())
                response.headers.insert(key, text);
            else
                *existing += QStringLiteral(", ") + text;
        }
        response.cookies = parseCookies(answer.headers, answer.url);
        response.body = answer.body;
        response.responseSize = answer.body.size();
        response.responseTime = double(clock.nsecsElapsed()) / 1e9;
        (*done)(std::move(response));
    });
}

QMap<QString, QString> HTTPClient::parseCookies(const QList<QPair<QByteArray, QByteArray>> &fields,
                                                const QUrl &url)
{
    QMap<QString, QString> cookies;
    if (!url.isValid())
        return cookies;
    for (const auto &[name, value] : fields) {
        if (name.compare("Set-Cookie", Qt::CaseInsensitive) != 0)
            continue;
        for (const QNetworkCookie &cookie : QNetworkCookie::parseCookies(value)) {
            if (!cookie.domain().isEmpty() && !domainMatches(url.host(), cookie.domain()))
                continue;
            cookies.insert(QString::fromUtf8(cookie.name()), QString::fromUtf8(cookie.value()));
        }
    }
    return cookies;
}
