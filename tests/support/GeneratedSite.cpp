#include "support/GeneratedSite.h"

namespace testing_support {

QByteArray GeneratedSite::pagePath(int index)
{
    return index == 0 ? QByteArray("/") : "/page/" + QByteArray::number(index) + ".html";
}

QByteArray GeneratedSite::page(int index) const
{
    const Options &o = m_options;
    QByteArray html = "<!DOCTYPE html><html><head><title>Generated page number " + QByteArray::number(index)
        + " of the loopback test site for crawlers</title><meta name=\"description\" content=\"A page the site "
          "generator made for crawler tests; it links onwards in a fixed pattern so every page is "
          "reachable from home.\"></head><body><h1>Page "
        + QByteArray::number(index) + "</h1><nav><a href=\"/\">Home</a></nav><p>";
    for (int w = 0; w < 60; ++w)
        html += "word" + QByteArray::number(w) + ' ';
    html += "</p><ul>";
    // Page n links to 2n+1 .. 2n+k (a tree, so every page is reachable) and a few back.
    for (int k = 1; k <= o.linksPerPage; ++k) {
        const int target = k <= 2 ? 2 * index + k : (index * 7 + k * 13) % o.pages;
        if (target > 0 && target < o.pages)
            html += "<li><a href=\"" + pagePath(target) + "\">Page " + QByteArray::number(target) + "</a></li>";
    }
    if (o.brokenLinkEvery > 0 && index % o.brokenLinkEvery == 0)
        html += "<li><a href=\"/missing/" + QByteArray::number(index) + ".html\">Gone</a></li>";
    html += "</ul>";
    const bool withoutAlt = o.imageWithoutAltEvery > 0 && index % o.imageWithoutAltEvery == 0;
    for (int i = 0; i < o.imagesPerPage; ++i) {
        html += "<img src=\"/img/" + QByteArray::number((index + i) % 20) + ".png\"";
        html += withoutAlt ? QByteArray(">") : QByteArray(" alt=\"Picture\">");
    }
    html += "</body></html>";
    return html;
}

QByteArray GeneratedSite::sitemap(const QString &baseUrl) const
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                     "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">";
    for (int i = 0; i < m_options.pages; ++i)
        xml += "<url><loc>" + baseUrl.toUtf8() + pagePath(i) + "</loc></url>";
    xml += "</urlset>";
    return xml;
}

LoopbackHttpServer::Response GeneratedSite::respond(const LoopbackHttpServer::Request &request,
                                                    const QString &baseUrl) const
{
    LoopbackHttpServer::Response response;
    const QByteArray &path = request.path;
    if (path == "/") {
        response.body = page(0);
        response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/html; charset=utf-8")));
    } else if (path.startsWith("/page/") && path.endsWith(".html")) {
        bool ok = false;
        const int index = path.mid(6, path.size() - 11).toInt(&ok);
        if (!ok || index <= 0 || index >= m_options.pages) {
            response.status = 404;
        } else {
            response.body = page(index);
            response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/html; charset=utf-8")));
        }
    } else if (path.startsWith("/img/")) {
        response.body = QByteArray("\x89PNG\r\n\x1a\n", 8);
        response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("image/png")));
    } else if (path == "/sitemap.xml") {
        response.body = sitemap(baseUrl);
        response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/xml")));
    } else if (path == "/robots.txt") {
        response.body = "User-agent: *\nAllow: /\nSitemap: " + baseUrl.toUtf8() + "/sitemap.xml\n";
        response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/plain")));
    } else {
        response.status = 404;
        response.body = "Not found";
    }
    if (request.method == "HEAD")
        response.body.clear();
    // linkchecker goes past ten requests a second only for a server that names it.
    response.headers.append(qMakePair(QByteArray("LinkChecker"), QByteArray("allow")));
    return response;
}

void GeneratedSite::serve(LoopbackHttpServer &server) const
{
    const QString base = server.baseUrl();
    server.setHandler([site = *this, base](const LoopbackHttpServer::Request &request) {
        return site.respond(request, base);
    });
}

} // namespace testing_support
