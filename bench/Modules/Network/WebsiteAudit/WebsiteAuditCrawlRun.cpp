// One whole audit as the screen runs it: the model, the crawler on its thread, progress folded
// once a second, findings read at the end. Prints pages crawled, results and the longest gap
// of the main thread's event loop while results arrived.
// usage: website_audit_crawl_run START_URL
#include "Modules/Network/WebsiteAudit/WebsiteAuditModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: website_audit_crawl_run START_URL\n");
        return 2;
    }
    WebsiteCrawlerThread crawler;
    WebsiteAuditModel model(crawler.checker());
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, sinceTick.restart());
    });
    QObject::connect(&model, &WebsiteAuditModel::isCheckingChanged, [&] {
        if (model.isChecking())
            return;
        std::printf("pages %lld links %lld images %lld findings %lld/%lld/%lld/%lld longest-main-gap-ms %lld\n",
                    qlonglong(model.pagesCrawled()), qlonglong(model.results().size()),
                    qlonglong(model.imageResults().size()), qlonglong(model.linkFindingCount()),
                    qlonglong(model.metadataFindingCount()), qlonglong(model.indexingFindingCount()),
                    qlonglong(model.imageFindingCount()), qlonglong(longestGap));
        if (model.errorMessage())
            std::printf("error %s\n", model.errorMessage()->toUtf8().constData());
        app.quit();
    });
    model.setInput(QString::fromUtf8(argv[1]));
    model.start({WebsiteCrawlPageLimit::unlimited, false, false});
    sinceTick.start();
    tick.start();
    return app.exec();
}
