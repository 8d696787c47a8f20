#include "Modules/Network/SpeedTest/SpeedTestServer.h"

#include "Services/ServiceHosts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cmath>

namespace SpeedTestServers {

QUrl listURL()
{
    return QUrl(ServiceHosts::baseURL(kListHostKey, QStringLiteral("https://brindlex.app"))
                + QLatin1String(kListPath));
}

std::optional<QList<SpeedTestServer>> decodeList(const QByteArray &bytes, QString *error)
{
    auto fail = [error](const QString &text) -> std::optional<QList<SpeedTestServer>> {
        if (error)
            *error = text;
        return std::nullopt;
    };
    if (bytes.size() > kMaximumListBytes)
        return fail(QStringLiteral("The server list is larger than 1 MB."));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return fail(parseError.errorString());
    if (!document.isArray())
        return fail(QStringLiteral("The server list is not a JSON array."));
    QList<SpeedTestServer> servers;
    const QJsonArray array = document.array();
    for (qsizetype index = 0; index < array.size(); ++index) {
        if (!array.at(index).isObject())
            return fail(QStringLiteral("Server %1 is not an object.").arg(index + 1));
        const QJsonObject object = array.at(index).toObject();
        const QJsonValue id = object.value(QStringLiteral("id"));
        const double number = id.toDouble();
        if (!id.isDouble() || std::trunc(number) != number || std::abs(number) > 9.0e15)
            return fail(QStringLiteral("Server %1 has no integer \"id\".").arg(index + 1));
        SpeedTestServer server;
        server.id = qint64(number);
        const std::pair<const char *, QString *> texts[] = {
            {"name", &server.name},           {"server", &server.server},
            {"dlURL", &server.dlURL},         {"ulURL", &server.ulURL},
            {"pingURL", &server.pingURL},     {"getIpURL", &server.getIpURL},
            {"sponsorName", &server.sponsorName}, {"sponsorURL", &server.sponsorURL},
            {"country", &server.country},
        };
        for (const auto &[key, field] : texts) {
            const QJsonValue value = object.value(QLatin1String(key));
            if (!value.isString())
                return fail(QStringLiteral("Server %1 has no text \"%2\".")
                                .arg(index + 1)
                                .arg(QLatin1String(key)));
            *field = value.toString();
        }
        servers.append(server);
    }
    return servers;
}

QByteArray encodeList(const QList<SpeedTestServer> &servers)
{
    QJsonArray array;
    for (const SpeedTestServer &s : servers)
        array.append(QJsonObject {{QStringLiteral("id"), s.id},
                                  {QStringLiteral("name"), s.name},
                                  {QStringLiteral("server"), s.server},
                                  {QStringLiteral("dlURL"), s.dlURL},
                                  {QStringLiteral("ulURL"), s.ulURL},
                                  {QStringLiteral("pingURL"), s.pingURL},
                                  {QStringLiteral("getIpURL"), s.getIpURL},
                                  {QStringLiteral("sponsorName"), s.sponsorName},
                                  {QStringLiteral("sponsorURL"), s.sponsorURL},
                                  {QStringLiteral("country"), s.country}});
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

QString baseAddress(const QString &server)
{
    QString text = server;
    text.replace(QStringLiteral("\\/"), QStringLiteral("/"));
    if (!text.startsWith(QLatin1String("https")) && !text.startsWith(QLatin1String("http://")))
        text.prepend(text.startsWith(QLatin1String("//")) ? QStringLiteral("https:")
                                                          : QStringLiteral("https://"));
    if (!text.endsWith(QLatin1Char('/')))
        text.append(QLatin1Char('/'));
    return text;
}

QUrl latencyURL(const SpeedTestServer &server)
{
    return QUrl(baseAddress(server.server) + server.pingURL, QUrl::StrictMode);
}

QUrl downloadURL(const SpeedTestServer &server)
{
    return QUrl(baseAddress(server.server) + server.dlURL + QStringLiteral("?ckSize=500"),
                QUrl::StrictMode);
}

QUrl uploadURL(const SpeedTestServer &server)
{
    return QUrl(baseAddress(server.server) + server.ulURL, QUrl::StrictMode);
}

QString escapeMarkdown(const QString &text)
{
    static const QString special = QStringLiteral("\\`*_{}[]()<>#+-.!|~&");
    QString out;
    out.reserve(text.size() * 2);
    for (QChar c : text) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
        if (special.contains(c))
            out.append(QLatin1Char('\\'));
        out.append(c);
    }
    return out;
}

QString serverTable(const QList<SpeedTestServer> &servers)
{
    QStringList rows {QStringLiteral("| Server | Sponsor |"), QStringLiteral("|--------|---------|")};
    for (const SpeedTestServer &s : servers) {
        const QUrl sponsor(s.sponsorURL, QUrl::StrictMode);
        const bool linkable = sponsor.isValid() && !sponsor.host().isEmpty()
                              && (sponsor.scheme() == QLatin1String("https")
                                  || sponsor.scheme() == QLatin1String("http"));
        QString cell = escapeMarkdown(s.sponsorName);
        if (linkable)
            cell = QLatin1Char('[') + cell + QStringLiteral("](<")
                   + QString::fromLatin1(sponsor.toEncoded(QUrl::FullyEncoded))
                         .replace(QLatin1Char('<'), QStringLiteral("%3C"))
                         .replace(QLatin1Char('>'), QStringLiteral("%3E"))
                   + QStringLiteral(">)");
        rows << QStringLiteral("| ") + escapeMarkdown(s.name) + QStringLiteral(" | ") + cell
                    + QStringLiteral(" |");
    }
    return rows.join(QLatin1Char('\n'));
}

QString helpText(const QString &document, const QList<SpeedTestServer> &servers)
{
    QString text = document;
    return text.replace(QStringLiteral("{server_list}"), serverTable(servers));
}

} // namespace SpeedTestServers
