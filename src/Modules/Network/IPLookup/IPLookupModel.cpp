#include "Modules/Network/IPLookup/IPLookupModel.h"

#include "Extensions/ProductInfo.h"
#include "Modules/Network/IPLookup/MaxMindDatabase.h"
#include "Platform/UserDefaults.h"
#include "Services/HTTPTransport.h"
#include "Services/ServiceHosts.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThreadPool>

namespace {

const QString kRecentDBsKey = QStringLiteral("iplookup.recentDBs");

} // namespace

IPLookupModel::IPLookupModel(const QString &windowID, QObject *parent)
    : QObject(parent), m_addressKey(QStringLiteral("iplookup.") + windowID + QStringLiteral(".address"))
{
    m_address = UserDefaults::standard().string(m_addressKey).value_or(QString());
}

QString IPLookupModel::databaseDocsURL()
{
    return ServiceHosts::baseURL(ServiceHosts::kProductWebsiteKey, ProductInfo::homePage())
           + QStringLiteral("/docs/tools/ip-location#database");
}

QString IPLookupModel::publicAddressURL()
{
    return ServiceHosts::publicAddressServiceURL();
}

bool IPLookupModel::hasAddressFormat(const QString &text)
{
    static const QRegularExpression format(QStringLiteral("^(?:[0-9]{1,3}\\.){3}[0-9]{1,3}$"));
    return format.match(text).hasMatch();
}

void IPLookupModel::setAddress(const QString &address)
{
    m_address = address;
    UserDefaults::standard().setString(m_addressKey, address);
    m_error.clear();
    Q_EMIT changed();
}

void IPLookupModel::appear()
{
    const auto bytes = UserDefaults::standard().data(kRecentDBsKey);
    const QJsonDocument document = bytes ? QJsonDocument::fromJson(*bytes) : QJsonDocument();
    if (document.isArray()) {
        QStringList paths;
        bool strings = true;
        for (const QJsonValue &entry : document.array()) {
            strings = strings && entry.isString();
            paths.append(entry.toString());
        }
        if (strings) {
            m_recentDBs = paths;
            if (m_selectedDBPath == QLatin1String(noneSelected) && !m_recentDBs.isEmpty())
                m_selectedDBPath = m_recentDBs.first();
        }
    }
    Q_EMIT changed();
    if (!m_address.isEmpty())
        lookupIP(false);
}

void IPLookupModel::fail(const QString &message, bool alert)
{
    m_error = message;
    Q_EMIT changed();
    if (alert)
        Q_EMIT errorAlertRequested();
}

void IPLookupModel::lookupIP(bool userInitiated)
{
    m_error.clear();
    m_results.clear();
    // A newer lookup makes every earlier one's outcome stale.
    const quint64 number = ++m_lookupNumber;
    if (m_address.isEmpty()) {
        m_isLoading = false;
        Q_EMIT changed();
        return;
    }
    if (!hasAddressFormat(m_address)) {
        m_isLoading = false;
        fail(QStringLiteral("Invalid IP address format"), userInitiated);
        return;
    }
    if (m_selectedDBPath == QLatin1String(noneSelected)) {
        m_isLoading = false;
        fail(QStringLiteral("No IP database is selected"), userInitiated);
        return;
    }
    m_isLoading = true;
    Q_EMIT changed();
    const QString path = m_selectedDBPath;
    const QString address = m_address;
    QPointer<IPLookupModel> self(this);
    QThreadPool::globalInstance()->start([self, number, path, address, userInitiated] {
        MaxMindDatabase::LookupOutcome outcome = MaxMindDatabase::lookup(path, address);
        IPLocationRows rows;
        if (const auto *record = std::get_if<QVariantMap>(&outcome))
            rows = IPLocationRows::fromRecord(*record);
        QMetaObject::invokeMethod(
            qApp,
            [self, number, outcome = std::move(outcome), rows = std::move(rows), address, userInitiated] {
                if (!self || self->m_lookupNumber != number)
                    return;
                self->m_isLoading = false;
                if (const auto *message = std::get_if<QString>(&outcome)) {
                    self->fail(*message, userInitiated);
                    return;
                }
                self->m_results = rows.rows;
                if (rows.coordinate) {
                    self->m_center = *rows.coordinate;
                    self->m_pin = MapPin {QUuid::createUuid(), rows.coordinate->first, rows.coordinate->second, address};
                }
                if (self->m_results.isEmpty()) {
                    self->fail(QStringLiteral("No entry found for this IP address"), userInitiated);
                    return;
                }
                Q_EMIT self->changed();
            },
            Qt::QueuedConnection);
    });
}

void IPLookupModel::lookupPublicIP()
{
    m_isLookingUpPublicIP = true;
    const quint64 number = ++m_publicNumber;
    Q_EMIT changed();
    http_transport::Request request;
    request.url = QUrl(publicAddressURL());
    request.maxBodyBytes = 4096;
    request.timeout = std::chrono::milliseconds(30000);
    http_transport::send(request, this, [this, number](http_transport::Result result) {
        if (number != m_publicNumber)
            return;
        m_isLookingUpPublicIP = false;
        if (!result.ok()) {
            fail(result.error().description(), true);
            return;
        }
        // Only a 200 whose body is an address counts as the machine's address.
        const QString body = http_transport::isValidUtf8(result.value().body)
                                 ? QString::fromUtf8(result.value().body).trimmed()
                                 : QString();
        if (result.value().status != 200 || !hasAddressFormat(body)) {
            fail(QStringLiteral("Could not decode public IP"), true);
            return;
        }
        setAddress(body);
        lookupIP(true);
    });
}

void IPLookupModel::lookupRandomIP()
{
    QStringList parts;
    for (int i = 0; i < 4; ++i)
        parts.append(QString::number(QRandomGenerator::global()->bounded(1, 255)));
    setAddress(parts.join(u'.'));
    lookupIP(true);
}

void IPLookupModel::lookupLinkAddress(const QString &address)
{
    setAddress(address);
    lookupIP(true);
}

void IPLookupModel::storeRecentDBs()
{
    const QByteArray bytes = QJsonDocument(QJsonArray::fromStringList(m_recentDBs)).toJson(QJsonDocument::Compact);
    UserDefaults::standard().set(kRecentDBsKey, bytes);
}

void IPLookupModel::addDatabase(const QString &path)
{
    if (!m_recentDBs.contains(path)) {
        m_recentDBs.prepend(path);
        storeRecentDBs();
    }
    m_selectedDBPath = path;
    qInfo().noquote() << QStringLiteral("IP database added:") << path;
    Q_EMIT changed();
}

void IPLookupModel::removeDB(const QString &path)
{
    const qsizetype index = m_recentDBs.indexOf(path);
    if (index < 0)
        return;
    m_recentDBs.removeAt(index);
    storeRecentDBs();
    if (m_selectedDBPath == path)
        m_selectedDBPath = m_recentDBs.isEmpty() ? QString::fromLatin1(noneSelected) : m_recentDBs.first();
    Q_EMIT changed();
}

void IPLookupModel::selectDB(const QString &path)
{
    m_selectedDBPath = path;
    Q_EMIT changed();
}

QString IPLookupModel::selectedDBPathLabel() const
{
    if (m_selectedDBPath == QLatin1String(noneSelected))
        return QStringLiteral("No database selected");
    return QFileInfo(m_selectedDBPath).fileName();
}

void IPLookupModel::dismissError()
{
    m_error.clear();
    Q_EMIT changed();
}
