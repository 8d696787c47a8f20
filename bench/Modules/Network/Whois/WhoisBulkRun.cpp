// The bulk check of a domain list as one process: the bootstrap file fetched once, then every
// domain checked three at a time through the whois program, as the Bulk Check panel runs it.
//   whois_bulk_run BOOTSTRAP_BASE_URL WHOIS_PROGRAM LIST_FILE
// Prints each row and the completion message. Settings go to a temporary folder.
#include "Modules/Network/Whois/WhoisBulkCheckModel.h"
#include "Modules/Network/Whois/WhoisProgram.h"
#include "Platform/UserDefaults.h"
#include "Services/ServiceHosts.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s BOOTSTRAP_BASE_URL WHOIS_PROGRAM LIST_FILE\n", argv[0]);
        return 2;
    }
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toUtf8());
    qputenv("XDG_DATA_HOME", settings.path().toUtf8());
    QCoreApplication app(argc, argv);
    UserDefaults::standard().setString(QString::fromLatin1(ServiceHosts::kRDAPBootstrapKey),
                                       QString::fromUtf8(argv[1]));
    UserDefaults::standard().setString(QString::fromLatin1(WhoisProgram::kProgramPathKey),
                                       QString::fromUtf8(argv[2]));
    QFile list(QString::fromUtf8(argv[3]));
    if (!list.open(QIODevice::ReadOnly)) {
        std::perror(argv[3]);
        return 1;
    }
    WhoisBulkCheckModel model(RDAPService::AddressPolicy::httpsOrLoopbackHTTP);
    QObject::connect(&model, &WhoisBulkCheckModel::isCheckingChanged, &app, [&](bool checking) {
        if (!checking)
            app.quit();
    });
    model.start(QString::fromUtf8(list.readAll()));
    if (model.isChecking())
        app.exec();
    for (const WhoisBulkDomainResult &row : model.results())
        std::printf("%s %s\n", qPrintable(row.domain),
                    qPrintable(WhoisBulkDomainStatuses::rawValue(row.status)));
    std::printf("%s\n", qPrintable(model.statusMessage().value_or(QString())));
    return 0;
}
