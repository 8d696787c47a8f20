// Serves a generated site on 127.0.0.1 until stdin closes; prints its base URL first.
// usage: website_audit_site PAGES [keep-alive]
// With "keep-alive" connections stay open for further requests, as most web servers keep them;
// without it every answer closes its connection.
#include "support/GeneratedSite.h"
#include "support/LoopbackHttpServer.h"

#include <QCoreApplication>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int pages = argc > 1 ? std::stoi(argv[1]) : 5000;
    const bool keepAlive = argc > 2 && std::string(argv[2]) == "keep-alive";
    testing_support::LoopbackHttpServer server({.tls = false, .keepAlive = keepAlive});
    testing_support::GeneratedSite site({.pages = pages, .linksPerPage = 4, .imagesPerPage = 2,
                                         .brokenLinkEvery = 50, .imageWithoutAltEvery = 10});
    site.serve(server);
    std::printf("%s\n", server.baseUrl().toUtf8().constData());
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}
