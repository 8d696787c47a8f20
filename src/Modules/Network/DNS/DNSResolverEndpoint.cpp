#include "Modules/Network/DNS/DNSResolverEndpoint.h"

#include "Extensions/FileManagerStorage.h"
#include "Extensions/ProductInfo.h"
#include "Platform/AtomicFile.h"
#include "Platform/UserDefaults.h"
#include "Services/HTTPTransport.h"
#include "Services/ServiceHosts.h"

#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSet>

#include <arpa/inet.h>

#include <cmath>

namespace {

std::optional<QString> optionalString(const QJsonObject &object, QLatin1String key, bool *ok)
{
    const QJsonValue v = object.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isString())
        *ok = false;
    return v.toString();
}

std::optional<double> optionalNumber(const QJsonObject &object, QLatin1String key, bool *ok)
{
    const QJsonValue v = object.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isDouble())
        *ok = false;
    return v.toDouble();
}

// An integer JSON number (no fraction), as the catalogue's version and ports are written.
std::optional<qint64> integerValue(const QJsonValue &v)
{
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    if (d != std::floor(d) || std::abs(d) > 9.0e15)
        return std::nullopt;
    return qint64(d);
}

} // namespace

QString DNSResolverEndpoint::location() const
{
    QStringList parts;
    if (city && !city->isEmpty())
        parts.append(*city);
    if (country && !country->isEmpty())
        parts.append(*country);
    return parts.isEmpty() ? QStringLiteral("Global Anycast") : parts.join(QStringLiteral(", "));
}

QString DNSResolverEndpoint::displayLocation() const
{
    if (country) {
        const QList<uint> scalars = country->toUpper().toUcs4();
        if (scalars.size() == 2 && scalars[0] >= 'A' && scalars[0] <= 'Z' && scalars[1] >= 'A'
            && scalars[1] <= 'Z') {
            const char32_t flag[2] = { char32_t(0x1F1E6 + scalars[0] - 'A'),
                                       char32_t(0x1F1E6 + scalars[1] - 'A') };
            return QString::fromUcs4(flag, 2) + QLatin1Char(' ') + location();
        }
    }
    return location();
}

QJsonObject DNSResolverEndpoint::toJson() const
{
    QJsonObject o;
    o.insert(QLatin1String("id"), id);
    o.insert(QLatin1String("name"), name);
    o.insert(QLatin1String("address"), address);
    if (city)
        o.insert(QLatin1String("city"), *city);
    if (country)
        o.insert(QLatin1String("country"), *country);
    if (latitude)
        o.insert(QLatin1String("latitude"), *latitude);
    if (longitude)
        o.insert(QLatin1String("longitude"), *longitude);
    o.insert(QLatin1String("port"), int(port));
    return o;
}

std::optional<DNSResolverEndpoint> DNSResolverEndpoint::fromJson(const QJsonValue &value,
                                                                 QString *error)
{
    auto fail = [&](const QString &text) -> std::optional<DNSResolverEndpoint> {
        if (error)
            *error = text;
        return std::nullopt;
    };
    if (!value.isObject())
        return fail(QStringLiteral("A resolver entry is not an object."));
    const QJsonObject o = value.toObject();
    DNSResolverEndpoint e;
    for (const auto &[key, field] : { std::pair { QLatin1String("id"), &e.id },
                                      std::pair { QLatin1String("name"), &e.name },
                                      std::pair { QLatin1String("address"), &e.address } }) {
        const QJsonValue v = o.value(key);
        if (!v.isString())
            return fail(QStringLiteral("A resolver entry has no text \u201C%1\u201D.").arg(key));
        *field = v.toString();
    }
    bool ok = true;
    e.city = optionalString(o, QLatin1String("city"), &ok);
    e.country = optionalString(o, QLatin1String("country"), &ok);
    e.latitude = optionalNumber(o, QLatin1String("latitude"), &ok);
    e.longitude = optionalNumber(o, QLatin1String("longitude"), &ok);
    if (!ok)
        return fail(QStringLiteral("A resolver entry has a field of the wrong type."));
    const auto port = integerValue(o.value(QLatin1String("port")));
    if (!port || *port < 0 || *port > 65535)
        return fail(QStringLiteral("A resolver entry has no port from 0 to 65535."));
    e.port = quint16(*port);
    return e;
}

QString DNSResolverCatalogError::description() const
{
    switch (kind) {
    case unsupportedVersion:
        return QStringLiteral("DNS resolver catalog version %1 is not supported.").arg(version);
    case invalidResolver:
        return QStringLiteral("DNS resolver %1 is invalid.")
            .arg(payload.isEmpty() ? QStringLiteral("without an ID") : payload);
    case duplicateIdentifier:
        return QStringLiteral("DNS resolver ID %1 is duplicated.").arg(payload);
    case duplicateAddress:
        return QStringLiteral("DNS resolver address %1 is duplicated.").arg(payload);
    case invalidCoordinates:
        return QStringLiteral("DNS resolver %1 has invalid coordinates.").arg(payload);
    case catalogTooLarge:
        return QStringLiteral("The DNS resolver catalog is too large.");
    case emptyCatalog:
        return QStringLiteral("The DNS resolver catalog is empty.");
    case tooManyResolvers:
        return QStringLiteral("The DNS resolver catalog contains too many resolvers.");
    case decodingFailed:
        return payload;
    }
    return payload;
}

namespace DNSResolverCatalog {

bool isIPAddress(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    unsigned char buffer[16];
    return inet_pton(AF_INET, bytes.constData(), buffer) == 1
        || inet_pton(AF_INET6, bytes.constData(), buffer) == 1;
}

std::variant<QList<DNSResolverEndpoint>, DNSResolverCatalogError>
decodeAndValidate(const QByteArray &data)
{
    using E = DNSResolverCatalogError;
    if (data.size() > maximumBytes)
        return E { E::catalogTooLarge, {}, 0 };
    auto decoding = [](const QString &text) { return E { E::decodingFailed, text, 0 }; };
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return decoding(QStringLiteral("The DNS resolver catalog is not valid JSON (%1).")
                            .arg(parseError.errorString()));
    if (!doc.isObject())
        return decoding(QStringLiteral("The DNS resolver catalog is not a JSON object."));
    const QJsonObject root = doc.object();
    const auto version = integerValue(root.value(QLatin1String("version")));
    if (!version)
        return decoding(QStringLiteral("The DNS resolver catalog has no integer \u201Cversion\u201D."));
    const QJsonValue list = root.value(QLatin1String("resolvers"));
    if (!list.isArray())
        return decoding(QStringLiteral("The DNS resolver catalog has no \u201Cresolvers\u201D list."));
    QList<DNSResolverEndpoint> endpoints;
    for (const QJsonValue &entry : list.toArray()) {
        QString error;
        auto endpoint = DNSResolverEndpoint::fromJson(entry, &error);
        if (!endpoint)
            return decoding(error);
        endpoints.append(std::move(*endpoint));
    }
    if (*version != 1)
        return E { E::unsupportedVersion, {}, *version };
    if (endpoints.isEmpty())
        return E { E::emptyCatalog, {}, 0 };
    if (endpoints.size() > maximumResolvers)
        return E { E::tooManyResolvers, {}, 0 };
    QSet<QString> ids;
    QSet<QString> addressKeys;
    for (const DNSResolverEndpoint &e : std::as_const(endpoints)) {
        if (e.id.trimmed().isEmpty() || e.name.trimmed().isEmpty() || !isIPAddress(e.address)
            || e.port == 0)
            return E { E::invalidResolver, e.id, 0 };
        if (ids.contains(e.id))
            return E { E::duplicateIdentifier, e.id, 0 };
        ids.insert(e.id);
        const QString key = e.address.toLower() + QLatin1Char(':') + QString::number(e.port);
        if (addressKeys.contains(key))
            return E { E::duplicateAddress, key, 0 };
        addressKeys.insert(key);
        if (e.latitude.has_value() != e.longitude.has_value())
            return E { E::invalidCoordinates, e.id, 0 };
        if (e.latitude
            && !(std::abs(*e.latitude) <= 90.0 && std::abs(*e.longitude) <= 180.0))
            return E { E::invalidCoordinates, e.id, 0 };
    }
    return endpoints;
}

} // namespace DNSResolverCatalog

QUrl DNSResolverCatalogStore::defaultRemoteURL(QString *problem)
{
    const QString base = ServiceHosts::baseURL(hostSettingKey, ProductInfo::homePage());
    const QUrl url(base + QLatin1String(catalogPath));
    const QString scheme = url.scheme().toLower();
    const QHostAddress host(url.host());
    const bool loopback = url.host() == QLatin1String("localhost") || host.isLoopback();
    if (url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("https") || (scheme == QLatin1String("http") && loopback)))
        return url;
    if (problem)
        *problem = QStringLiteral("The DNS resolver catalog address must be an HTTPS address.");
    return {};
}

DNSResolverCatalogStore::DNSResolverCatalogStore()
    : m_cacheURL(FileManager::storageURL(QStringLiteral("dns-resolvers-cache.json"))),
      m_shippedCatalog(QString::fromLatin1(shippedCatalogPath))
{
}

DNSResolverCatalogStore::DNSResolverCatalogStore(QUrl remoteURL, QString cacheURL,
                                                 double cacheLifetime, double requestTimeout,
                                                 QString shippedCatalog)
    : m_remoteURL(std::move(remoteURL)), m_cacheURL(std::move(cacheURL)),
      m_cacheLifetime(cacheLifetime), m_requestTimeout(requestTimeout),
      m_shippedCatalog(std::move(shippedCatalog))
{
}

DNSResolverCatalogStore &DNSResolverCatalogStore::shared()
{
    static DNSResolverCatalogStore store;
    return store;
}

std::optional<DNSResolverCatalogStore::CachedCatalog>
DNSResolverCatalogStore::loadCachedCatalog(const QDateTime &now) const
{
    QFile file(m_cacheURL);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray data = file.read(DNSResolverCatalog::maximumBytes + 1);
    auto decoded = DNSResolverCatalog::decodeAndValidate(data);
    auto *endpoints = std::get_if<QList<DNSResolverEndpoint>>(&decoded);
    if (!endpoints)
        return std::nullopt;
    const QDateTime modified = QFileInfo(file).fileTime(QFileDevice::FileModificationTime);
    if (!modified.isValid())
        return std::nullopt;
    const double age = modified.msecsTo(now) / 1000.0;
    return CachedCatalog { std::move(*endpoints), age < m_cacheLifetime };
}

std::optional<QList<DNSResolverEndpoint>> DNSResolverCatalogStore::shippedCatalog() const
{
    if (m_shippedCatalog.isEmpty())
        return std::nullopt;
    QFile file(m_shippedCatalog);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    auto decoded = DNSResolverCatalog::decodeAndValidate(file.readAll());
    if (auto *endpoints = std::get_if<QList<DNSResolverEndpoint>>(&decoded))
        return *endpoints;
    return std::nullopt;
}

void DNSResolverCatalogStore::downloadCatalog(QObject *context,
                                              std::function<void(Result)> completion)
{
    QString problem;
    const QUrl url = m_remoteURL ? *m_remoteURL : defaultRemoteURL(&problem);
    if (url.isEmpty()) {
        completion(Failure { problem });
        return;
    }
    http_transport::Request request;
    request.url = url;
    request.timeout = std::chrono::milliseconds(qint64(m_requestTimeout * 1000));
    request.maxBodyBytes = DNSResolverCatalog::maximumBytes + 1;
    const QString cacheURL = m_cacheURL;
    http_transport::send(request, context, [completion, cacheURL](http_transport::Result result) {
        if (!result.ok()) {
            completion(Failure { result.error().description() });
            return;
        }
        const http_transport::Response &response = result.value();
        if (response.status == 0) {
            completion(Failure {
                QStringLiteral("The DNS resolver catalog server returned an invalid response.") });
            return;
        }
        if (response.status != 200) {
            completion(Failure {
                QStringLiteral("The DNS resolver catalog server returned HTTP %1.").arg(response.status) });
            return;
        }
        auto decoded = DNSResolverCatalog::decodeAndValidate(response.body);
        if (auto *error = std::get_if<DNSResolverCatalogError>(&decoded)) {
            completion(Failure { error->description() });
            return;
        }
        if (auto failure = AtomicFile::write(cacheURL, response.body, AtomicFile::ownerOnly()))
            qWarning().noquote() << QStringLiteral("Failed to cache DNS resolver catalog: ")
                    + failure->reason;
        completion(std::get<QList<DNSResolverEndpoint>>(std::move(decoded)));
    });
}

void DNSResolverCatalogStore::loadForCheck(QObject *context, std::function<bool()> isCancelled,
                                           Completion completion)
{
    auto cached = loadCachedCatalog(QDateTime::currentDateTimeUtc());
    if (cached && cached->isFresh) {
        completion(std::move(cached->endpoints));
        return;
    }
    QPointer<QObject> guard(context);
    downloadCatalog(context, [this, cached, isCancelled, completion](Result result) {
        if (std::holds_alternative<QList<DNSResolverEndpoint>>(result)) {
            completion(std::move(result));
            return;
        }
        if (isCancelled && isCancelled()) {
            completion(Failure { QStringLiteral("The operation was cancelled."), true });
            return;
        }
        const QString reason = std::get<Failure>(result).text;
        qWarning().noquote() << QStringLiteral("Failed to refresh DNS resolver catalog: ") + reason;
        if (cached) {
            completion(cached->endpoints);
            return;
        }
        // Without a cache the catalogue shipped with the application serves, so a check works
        // on first use even when the product's host cannot be reached. A host of one's own
        // (a deployment's, or a test's on loopback) gets no stand-in from the product.
        const bool ownHost = !m_remoteURL
            && !UserDefaults::standard().string(QString::fromLatin1(hostSettingKey)).value_or(QString()).trimmed().isEmpty();
        if (auto shipped = ownHost ? std::nullopt : shippedCatalog()) {
            completion(std::move(*shipped));
            return;
        }
        completion(std::move(result));
    });
}
