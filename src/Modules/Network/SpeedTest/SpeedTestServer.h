#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// One test server of the downloaded list.
struct SpeedTestServer
{
    qint64 id = 0;
    QString name;
    QString server; // where its addresses start; see baseAddress()
    QString dlURL;
    QString ulURL;
    QString pingURL;
    QString getIpURL;
    QString sponsorName;
    QString sponsorURL;
    QString country; // a two-letter code

    bool operator==(const SpeedTestServer &) const = default;
};

namespace SpeedTestServers {

// The list's address: the host setting (the product's static pages host by default) and a fixed
// path. Tests point the setting at a server on 127.0.0.1.
inline constexpr const char *kListHostKey = "speedTest.serverListBaseURL";
inline constexpr const char *kListPath = "/brindlex/speedtest-servers.json";
inline constexpr qint64 kMaximumListBytes = 1 << 20;
[[nodiscard]] QUrl listURL();

// The list document: a JSON array of objects with all ten keys, "id" an integer and the rest
// strings; any fault rejects the whole document, with ERROR set.
[[nodiscard]] std::optional<QList<SpeedTestServer>> decodeList(const QByteArray &bytes,
                                                                QString *error = nullptr);
[[nodiscard]] QByteArray encodeList(const QList<SpeedTestServer> &servers);

// The text a server's paths are appended to: "\/" becomes "/", a missing scheme becomes
// "https:" (before "//") or "https://", and a trailing "/" is added. A text that already names
// http:// or https:// keeps its scheme.
[[nodiscard]] QString baseAddress(const QString &server);
[[nodiscard]] QUrl latencyURL(const SpeedTestServer &server);
[[nodiscard]] QUrl downloadURL(const SpeedTestServer &server);
[[nodiscard]] QUrl uploadURL(const SpeedTestServer &server);

// The help document: the servers' table put in place of every "{server_list}". Names and
// sponsor names are escaped for Markdown; a sponsor address that is not http(s) gives no link.
[[nodiscard]] QString serverTable(const QList<SpeedTestServer> &servers);
[[nodiscard]] QString helpText(const QString &document, const QList<SpeedTestServer> &servers);
[[nodiscard]] QString escapeMarkdown(const QString &text);

} // namespace SpeedTestServers
