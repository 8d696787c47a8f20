// generators_run hash LABEL[,LABEL...] FILE | hash-beside LABEL FILE [PAIRS] | records N [FILE]
//
// One job of the generators as a whole process, for hasher-beside.sh and faker-beside.sh:
// the wanted digests of FILE (MD5, SHA1, SHA256, SHA512, CRC32) as the hasher computes them,
// or N records of the eight kinds of value faker-records.py makes, as JSON. Results go to
// standard output, as openssl, sha256sum, rhash and the Python script write theirs.
// hash-beside times one digest of FILE in this process, the hasher's way beside the loop
// `openssl dgst` runs (the digest fetched, 8 KB reads fed to EVP_DigestUpdate), alternated, so
// the two start-ups (this program loads the whole core library) stay out of the figure.
#include "Modules/Generators/DataGenerator/DataGeneration.h"
#include "Modules/Generators/DataGenerator/FakeDataGenerator.h"
#include "Modules/Generators/Hasher/HasherTypes.h"
#include "RecordFields.h"
#include "support/WholeProcess.h"

#include <QCoreApplication>

#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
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

// The digest as `openssl dgst` computes it: its read size and one fetch of the digest.
bool opensslDigest(const char *name, const char *path, std::string &hex)
{
    EVP_MD *md = EVP_MD_fetch(nullptr, name, nullptr);
    EVP_MD_CTX *context = EVP_MD_CTX_new();
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    bool ok = md && context && fd >= 0 && EVP_DigestInit_ex(context, md, nullptr);
    char buffer[8192];
    ssize_t count = 0;
    while (ok && (count = ::read(fd, buffer, sizeof buffer)) > 0)
        ok = EVP_DigestUpdate(context, buffer, std::size_t(count));
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    ok = ok && count == 0 && EVP_DigestFinal_ex(context, digest, &length);
    hex.clear();
    for (unsigned int i = 0; i < length; ++i) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", digest[i]);
        hex += two;
    }
    if (fd >= 0)
        ::close(fd);
    EVP_MD_CTX_free(context);
    EVP_MD_free(md);
    return ok;
}

int hashBeside(const char *label, const char *path, int pairs)
{
    const auto algorithm = HasherService::algorithmForLabel(QString::fromUtf8(label).toUpper());
    const char *evpName = !algorithm                                          ? nullptr
        : *algorithm == HasherService::Algorithm::md5                        ? "MD5"
        : *algorithm == HasherService::Algorithm::sha1                       ? "SHA1"
        : *algorithm == HasherService::Algorithm::sha256                     ? "SHA256"
        : *algorithm == HasherService::Algorithm::sha512                     ? "SHA512"
                                                                              : nullptr;
    if (!evpName || pairs < 1) {
        std::fprintf(stderr, "hash-beside takes MD5, SHA1, SHA256 or SHA512 and at least one pair\n");
        return 2;
    }
    const HasherService::Algorithm wanted[] = {*algorithm};
    using Clock = std::chrono::steady_clock;
    const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    std::vector<double> ours, theirs, ratios;
    std::string expected;
    for (int round = -1; round < pairs; ++round) { // round -1 warms the page cache
        double oursTime = 0, theirsTime = 0;
        for (int side : round % 2 ? std::array {0, 1} : std::array {1, 0}) {
            const auto start = Clock::now();
            if (side == 0) {
                const auto outcome = HasherService::hashFile(QString::fromLocal8Bit(path), wanted);
                oursTime = seconds(Clock::now() - start);
                if (!outcome.succeeded() || outcome.results.size() != 1) {
                    std::fprintf(stderr, "%s\n", qPrintable(outcome.error));
                    return 1;
                }
                if (!expected.empty() && outcome.results.first().value.toStdString() != expected) {
                    std::fprintf(stderr, "the two digests differ\n");
                    return 1;
                }
            } else if (!opensslDigest(evpName, path, expected)) {
                std::fprintf(stderr, "openssl's digest failed\n");
                return 1;
            } else {
                theirsTime = seconds(Clock::now() - start);
            }
        }
        if (round < 0)
            continue;
        ours.push_back(oursTime);
        theirs.push_back(theirsTime);
        ratios.push_back(theirsTime / oursTime);
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    };
    std::printf("%s in process, %d pairs: hasher median %.1f ms, openssl dgst's loop median %.1f ms, "
                "openssl / hasher = %.2f (median of per-pair ratios)\n",
                label, pairs, median(ours) * 1000, median(theirs) * 1000, median(ratios));
    return 0;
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
    const std::string_view job = argc > 1 ? argv[1] : "";
    // The hasher needs no event loop; its start-up is the core library's alone.
    if (job == "hash" && argc == 4)
        return hash(argv[2], argv[3]);
    if (job == "hash-beside" && (argc == 4 || argc == 5))
        return hashBeside(argv[2], argv[3], argc == 5 ? std::atoi(argv[4]) : 9);
    QCoreApplication app(argc, argv);
    if (job == "records" && (argc == 3 || argc == 4))
        return records(std::atoi(argv[2]));
    std::fprintf(stderr, "usage: %s hash LABEL[,LABEL...] FILE | hash-beside LABEL FILE [PAIRS] | records N [FILE]\n", argv[0]);
    return 2;
}
