#include "App/SoftwareUpdater.h"

#include "Platform/UserDefaults.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QVersionNumber>
#include <QXmlStreamReader>

namespace {

constexpr int kTimeoutMs = 30000;
const QString kSparkleNamespace
    = QStringLiteral("http://www.andymatuschak.org/xml-namespaces/sparkle");

bool isSparkle(const QXmlStreamReader &xml, QStringView name)
{
    return xml.name() == name
        && (xml.namespaceUri() == kSparkleNamespace
            || xml.qualifiedName() == QString(QStringLiteral("sparkle:") + name));
}

QString sparkleAttribute(const QXmlStreamAttributes &attributes, const QString &name)
{
    QString value = attributes.value(kSparkleNamespace, name).toString();
    if (value.isEmpty())
        value = attributes.value(QStringLiteral("sparkle:") + name).toString();
    return value;
}

} // namespace

SoftwareUpdater::SoftwareUpdater(UserDefaults &defaults, QString currentVersion, QObject *parent)
    : QObject(parent), m_defaults(defaults), m_currentVersion(std::move(currentVersion))
{ }

SoftwareUpdater::~SoftwareUpdater()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

void SoftwareUpdater::start()
{
    if (m_started)
        return;
    m_started = true;
    connect(&m_defaults, &UserDefaults::valueChanged, this, [this](const QString &key) {
        if (key == feedURLKey)
            updateCanCheck();
    });
    updateCanCheck();
}

std::optional<QUrl> SoftwareUpdater::feedURL() const
{
    const std::optional<QString> text = m_defaults.string(feedURLKey);
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    const QUrl url(text->trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()
        || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return std::nullopt;
    return url;
}

void SoftwareUpdater::updateCanCheck()
{
    const bool canCheck = m_started && !m_reply && feedURL().has_value();
    if (canCheck == m_canCheck)
        return;
    m_canCheck = canCheck;
    Q_EMIT canCheckForUpdatesChanged(canCheck);
}

void SoftwareUpdater::checkForUpdates()
{
    if (!m_canCheck)
        return;
    const std::optional<QUrl> url = feedURL();
    if (!url)
        return;
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(*url);
    request.setTransferTimeout(kTimeoutMs);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("Brindlex/%1").arg(m_currentVersion));
    m_reply = m_network->get(request);
    updateCanCheck();
    m_tooLarge = false;
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
        if (received > maximumFeedSize && m_reply) {
            m_tooLarge = true;
            m_reply->abort();
        }
    });
    connect(m_reply, &QNetworkReply::finished, this, [this] {
        QNetworkReply *reply = m_reply;
        m_reply = nullptr;
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (m_tooLarge) {
            finish(Failed {tr("The update feed is too large.")});
            return;
        }
        if (reply->error() != QNetworkReply::NoError) {
            finish(
                Failed {tr("The update feed could not be loaded: %1").arg(reply->errorString())});
            return;
        }
        if (status < 200 || status > 299) {
            finish(Failed {tr("The update feed answered with status %1.").arg(status)});
            return;
        }
        const QByteArray body = reply->read(maximumFeedSize + 1);
        if (body.size() > maximumFeedSize) {
            finish(Failed {tr("The update feed is too large.")});
            return;
        }
        const auto parsed = parseAppcast(body);
        if (const auto *error = std::get_if<QString>(&parsed)) {
            finish(Failed {*error});
            return;
        }
        const AppcastItem item = std::get<AppcastItem>(parsed);
        if (compareVersions(item.version, m_currentVersion) > 0)
            finish(UpdateAvailable {item});
        else
            finish(UpToDate {m_currentVersion});
    });
}

void SoftwareUpdater::finish(const Result &result)
{
    updateCanCheck();
    Q_EMIT checkFinished(result);
}

std::variant<SoftwareUpdater::AppcastItem, QString>
SoftwareUpdater::parseAppcast(const QByteArray &data)
{
    if (data.size() > maximumFeedSize)
        return tr("The update feed is too large.");
    QXmlStreamReader xml(data);
    std::optional<AppcastItem> newest;
    AppcastItem current;
    bool inItem = false;
    int depth = 0;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (++depth > 64)
                return tr("The update feed is not a valid appcast.");
            if (xml.name() == QLatin1String("item")) {
                inItem = true;
                current = {};
            } else if (inItem && xml.name() == QLatin1String("enclosure")) {
                const QXmlStreamAttributes attributes = xml.attributes();
                if (current.version.isEmpty())
                    current.version = sparkleAttribute(attributes, QStringLiteral("version"));
                if (current.displayVersion.isEmpty())
                    current.displayVersion
                        = sparkleAttribute(attributes, QStringLiteral("shortVersionString"));
                if (current.link.isEmpty())
                    current.link = QUrl(attributes.value(QStringLiteral("url")).toString());
            } else if (inItem && isSparkle(xml, u"version")) {
                current.version = xml.readElementText().trimmed();
                --depth;
            } else if (inItem && isSparkle(xml, u"shortVersionString")) {
                current.displayVersion = xml.readElementText().trimmed();
                --depth;
            } else if (inItem && xml.name() == QLatin1String("link")
                       && xml.namespaceUri().isEmpty()) {
                // A release-notes page is the better link for the browser.
                const QUrl link(xml.readElementText().trimmed());
                if (link.isValid() && !link.isEmpty())
                    current.link = link;
                --depth;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
            if (xml.name() == QLatin1String("item")) {
                inItem = false;
                if (current.version.isEmpty())
                    current.version = current.displayVersion;
                if (current.displayVersion.isEmpty())
                    current.displayVersion = current.version;
                if (!current.version.isEmpty()
                    && (!newest || compareVersions(current.version, newest->version) > 0))
                    newest = current;
            }
        }
    }
    if (xml.hasError())
        return tr("The update feed is not a valid appcast.");
    if (!newest)
        return tr("The update feed lists no version.");
    // Only web links are offered to the browser.
    if (newest->link.scheme() != QLatin1String("https")
        && newest->link.scheme() != QLatin1String("http"))
        newest->link = QUrl();
    return *newest;
}

int SoftwareUpdater::compareVersions(const QString &a, const QString &b)
{
    return QVersionNumber::compare(QVersionNumber::fromString(a).normalized(),
                                   QVersionNumber::fromString(b).normalized());
}

CheckForUpdatesViewModel::CheckForUpdatesViewModel(SoftwareUpdater &updater, QObject *parent)
    : QObject(parent)
{
    // The initial report: the updater's value as soon as the model exists.
    assign(updater.canCheckForUpdates());
    connect(&updater, &SoftwareUpdater::canCheckForUpdatesChanged, this,
            &CheckForUpdatesViewModel::assign);
}

void CheckForUpdatesViewModel::assign(bool value)
{
    if (value == m_canCheckForUpdates)
        return;
    m_canCheckForUpdates = value;
    Q_EMIT canCheckForUpdatesChanged(value);
}
