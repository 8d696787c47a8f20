#pragma once

#include "Registry/Module.h"

#include <QString>
#include <QUrl>

#include <optional>

class NotificationCenter;
struct DNSInspectorRequest;

// Routes what the desktop asks the application to open: links of the "brindlex" scheme and
// files. Routing never touches a view: it posts the application notifications that the main
// windows and the tool views observe, and never reports an error (a link or file it cannot use
// simply does less).
class LinkRouter final
{
public:
    explicit LinkRouter(NotificationCenter &center);

    // Routes one URL given as text (a command-line argument, a link from the desktop's URL
    // handler or from a second process). A "brindlex" link switches to its tool at once and
    // hands its value on when the main loop is idle. Anything else is a file only when it names
    // a local file (a path, or a file URL on this machine), and goes to openFile().
    void handle(const QString &url);

    // Posts selectModule with MODULE at once, then NOTIFICATION with FILE on the next turn.
    void openFile(const QUrl &file, Module module, const QString &notification);

    // The parts of a link the router reads, exposed for tests.
    struct Link
    {
        QString scheme; // lower-cased
        QString host; // lower-cased; empty when there is none
        std::optional<QString> query, url, input, expression, pattern, address, mode, type;
    };
    [[nodiscard]] static std::optional<Link> parseLink(const QString &url);
    // The local file a non-"brindlex" URL names, or nothing.
    [[nodiscard]] static std::optional<QString> localFilePath(const QString &url);
    // The DNS request of a dns-inspector link whose query is present and not empty.
    [[nodiscard]] static DNSInspectorRequest dnsRequest(const QString &query,
                                                        const std::optional<QString> &mode,
                                                        const std::optional<QString> &type);

private:
    void routeLink(const Link &link);
    void routeFile(const QString &path);

    NotificationCenter &m_center;
};
