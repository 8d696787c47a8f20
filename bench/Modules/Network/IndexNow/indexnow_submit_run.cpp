// A submission run as one process: COUNT generated addresses posted to ENDPOINT in chunks of
// 10,000, one after another, as the submit button starts it. With a body folder, writes each
// request body there instead (bodies for the curl side of indexnow-beside.sh).
//   indexnow_submit_run ENDPOINT COUNT [BODY_FOLDER]
#include "Modules/Network/IndexNow/SitemapSubmitter.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s ENDPOINT COUNT [BODY_FOLDER]\n", argv[0]);
        return 2;
    }
    QCoreApplication app(argc, argv);
    const int count = QByteArray(argv[2]).toInt();
    QStringList urls;
    urls.reserve(count);
    // The table's addresses exist before the button is pressed: made cheaply, so the run's time
    // is mostly the submission's.
    const QString prefix = QStringLiteral("https://site.test/section/page-");
    for (int i = 0; i < count; ++i)
        urls.append(prefix + QString::number(i));
    if (argc == 4) {
        const auto chunks = chunkedURLs(urls, SitemapSubmitter::kChunkSize);
        for (qsizetype i = 0; i < chunks.size(); ++i) {
            QFile file(QStringLiteral("%1/%2.json").arg(QString::fromUtf8(argv[3])).arg(i));
            if (!file.open(QIODevice::WriteOnly))
                return 1;
            file.write(indexNowRequestBody(QStringLiteral("site.test"), QStringLiteral("k3y"), chunks[i]));
        }
        return 0;
    }
    SitemapSubmitter submitter(QString::fromUtf8(argv[1]));
    QObject::connect(&submitter, &SitemapSubmitter::isSubmittingChanged, &app, [&](bool submitting) {
        if (!submitting)
            app.quit();
    });
    submitter.submit(QStringLiteral("k3y"), urls, QStringLiteral("site.test"));
    app.exec();
    std::printf("%lld submitted, %lld failed\n", static_cast<long long>(submitter.submittedURLs().size()),
                static_cast<long long>(submitter.failedURLs().size()));
    return submitter.failedURLs().isEmpty() ? 0 : 1;
}
