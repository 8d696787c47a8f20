#pragma once

#include "support/LoopbackHttpServer.h"

#include <QByteArray>
#include <QString>

namespace testing_support {

// A deterministic website for crawler tests and benchmarks: pages "/page/<n>.html" (page 0 is
// also "/"), each linking to the next pages in a fixed pattern and back home, with images, a
// broken link now and then, and a sitemap at "/sitemap.xml". The same options give the same
// bytes every time.
class GeneratedSite final
{
public:
    struct Options
    {
        int pages = 50;
        int linksPerPage = 4; // besides the link home
        int imagesPerPage = 1; // of a shared pool of 20
        int brokenLinkEvery = 0; // every n-th page links to a missing page too; 0: never
        int imageWithoutAltEvery = 0; // every n-th page's images have no alt; 0: never
    };

    explicit GeneratedSite(Options options) : m_options(options) {}

    [[nodiscard]] const Options &options() const { return m_options; }
    [[nodiscard]] static QByteArray pagePath(int index);
    [[nodiscard]] QByteArray page(int index) const;
    [[nodiscard]] QByteArray sitemap(const QString &baseUrl) const;
    // The answer for one request; HEAD answers carry no body.
    [[nodiscard]] LoopbackHttpServer::Response respond(const LoopbackHttpServer::Request &request,
                                                       const QString &baseUrl) const;
    // Makes SERVER answer every request without a canned response from this site.
    void serve(LoopbackHttpServer &server) const;
    // Addresses reachable from the home page through working links, home included.
    [[nodiscard]] int reachablePages() const { return m_options.pages; }

private:
    Options m_options;
};

} // namespace testing_support
