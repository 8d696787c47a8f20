// Serves a generated site on 127.0.0.1 until stdin closes; prints its base URL first.
// usage: website_audit_site PAGES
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
    testing_support::LoopbackHttpServer server;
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
