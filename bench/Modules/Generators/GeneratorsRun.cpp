// generators_run hash LABEL[,LABEL...] FILE | records N [FILE]
//
// One job of the generators as a whole process, for hasher-beside.sh and faker-beside.sh:
// the wanted digests of FILE (MD5, SHA1, SHA256, SHA512, CRC32) as the hasher computes them,
// or N records of the eight kinds of value faker-records.py makes, as JSON. Results go to
// standard output, as openssl, sha256sum, rhash and the Python script write theirs.
#include "Modules/Generators/DataGenerator/DataGeneration.h"
#include "Modules/Generators/DataGenerator/FakeDataGenerator.h"
#include "Modules/Generators/Hasher/HasherTypes.h"
#include "RecordFields.h"
#include "support/WholeProcess.h"

#include <QCoreApplication>

#include <cstdio>
#include <string_view>
#include <vector>

namespace {

int hash(const char *labels, const char *path)
{
    std::vector<HasherService::Algorithm> wanted;
    for (const QString &label : QString::fromUtf8(labels).split(u',')) {
        const auto algorithm = HasherService::algorithmForLabel(label.toUpper());
        if (!algorithm) {
            std::fprintf(stderr, "unknown digest %s\n", qPrintable(label));
            return 2;
        }
        wanted.push_back(*algorithm);
    }
    const auto outcome = HasherService::hashFile(QString::fromLocal8Bit(path), wanted);
    if (!outcome.succeeded()) {
        std::fprintf(stderr, "%s\n", qPrintable(outcome.error));
        return 1;
    }
    QByteArray out;
    for (const HasherService::HashResult &result : outcome.results)
        out += result.label.toUtf8() + ' ' + result.value.toUtf8() + '\n';
    return bench_support::writeOutput({out.constData(), std::size_t(out.size())}) ? 0 : 1;
}

int records(int count)
{
    const QList<Field> fields = bench_support::eightKindsOfField();
    FakeDataGenerator generator;
    const QByteArray out
        = DataGeneration::renderJSON(DataGeneration::generateRows(fields, count, generator)).toUtf8();
    return bench_support::writeOutput({out.constData(), std::size_t(out.size())}) ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const std::string_view job = argc > 1 ? argv[1] : "";
    if (job == "hash" && argc == 4)
        return hash(argv[2], argv[3]);
    if (job == "records" && (argc == 3 || argc == 4))
        return records(std::atoi(argv[2]));
    std::fprintf(stderr, "usage: %s hash LABEL[,LABEL...] FILE | records N [FILE]\n", argv[0]);
    return 2;
}
