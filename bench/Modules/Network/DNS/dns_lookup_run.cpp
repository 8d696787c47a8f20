// One lookup of every record type of a name through the system resolver pointed at a loopback
// server, as the lookup view runs it; prints the records. Our side of the comparison with dig.
// Usage: dns_lookup_run PORT NAME [SCOPE]

#include "Modules/Network/DNS/DNSLookupModel.h"
#include "Modules/Network/DNS/DNSServiceResolver.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: dns_lookup_run PORT NAME [SCOPE]\n");
        return 2;
    }
    const quint16 port = quint16(QByteArray(argv[1]).toUInt());
    const DNSQueryScope scope
        = DNSQueryScope::fromRawValue(argc > 3 ? QString::fromUtf8(argv[3]) : QStringLiteral("All"))
              .value_or(DNSQueryScope::all);
    auto resolver = std::make_shared<DNSServiceResolver>(
        5.0, QList<DNSServiceResolver::Server> {{QStringLiteral("127.0.0.1"), port}});
    DNSLookupModel model(resolver);
    QObject::connect(&model, &DNSLookupModel::isLoadingChanged, &app, [&] {
        if (!model.isLoading())
            app.quit();
    });
    model.lookup(QString::fromUtf8(argv[2]), scope);
    if (model.isLoading())
        app.exec();
    for (const DNSRecord &record : model.records())
        std::printf("%s\t%s\t%s\t%u\n", qPrintable(title(record.type)), qPrintable(record.name),
                    qPrintable(record.value), record.ttl);
    if (model.errorMessage())
        std::printf("%s\n", qPrintable(*model.errorMessage()));
    return model.errorMessage() && !model.records().isEmpty() ? 1 : 0;
}
