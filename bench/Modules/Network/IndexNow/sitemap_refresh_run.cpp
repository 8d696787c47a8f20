// A sitemap refresh as one process: from the request for SITEMAP_URL to the full table, without
// the tool's fixed start and batch delays. Prints the row count.
//   sitemap_refresh_run SITEMAP_URL
#include "Modules/Network/IndexNow/SitemapParser.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SITEMAP_URL\n", argv[0]);
        return 2;
    }
    QCoreApplication app(argc, argv);
    SitemapParser::Limits limits;
    limits.startDelayMs = 0;
    limits.batchDelayMs = 0;
    SitemapParser parser(limits);
    const auto finishWhenDone = [&] {
        if (!parser.isFetching() && parser.urls().size() == parser.discoveredURLsCount())
            app.quit();
    };
    QObject::connect(&parser, &SitemapParser::isFetchingChanged, &app, finishWhenDone);
    QObject::connect(&parser, &SitemapParser::urlsChanged, &app, finishWhenDone);
    parser.fetch(QUrl(QString::fromUtf8(argv[1])));
    app.exec();
    std::printf("%lld rows%s%s\n", static_cast<long long>(parser.urls().size()),
                parser.errorMessage() ? ", " : "",
                parser.errorMessage() ? qPrintable(*parser.errorMessage()) : "");
    return parser.errorMessage() ? 1 : 0;
}
