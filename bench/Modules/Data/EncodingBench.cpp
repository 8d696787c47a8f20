// The encoding tools on large inputs, each beside the outside program doing the same job on the
// same file (bench/Modules/Data/encoding-beside.sh runs them): the hex dump of a file against
// xxd and hexdump -C, Base64 against coreutils base64, URL and HTML encoding against Python,
// and JWT signing and checking against `openssl speed`.
#include "Modules/Data/Encoder/EncoderTransform.h"
#include "Modules/Data/HexViewer/HexDump.h"
#include "Modules/Data/HexViewer/HexViewerModel.h"
#include "Modules/Data/JWT/JWTService.h"
#include "support/BenchInput.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

QByteArray input(benchmark::State &state)
{
    const QString path = bench_support::inputFile(QStringLiteral("text"), QStringLiteral("100"), QStringLiteral("txt"));
    QByteArray bytes = path.isEmpty() ? QByteArray() : bench_support::readAll(path);
    if (bytes.isEmpty())
        state.SkipWithError("no input file");
    return bytes;
}

void BM_HexDump(benchmark::State &state)
{
    const QByteArray bytes = input(state);
    static FILE *null = std::fopen("/dev/null", "wb");
    for (auto _ : state) {
        // Written out piece by piece, as xxd and hexdump write theirs.
        qsizetype written = 0;
        HexDump::formatChunks(bytes.constData(), bytes.size(), [&](const char *text, qsizetype length) {
            std::fwrite(text, 1, size_t(length), null);
            written += length;
        });
        benchmark::DoNotOptimize(written);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}
BENCHMARK(BM_HexDump)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Base64Encode(benchmark::State &state)
{
    const QString text = QString::fromUtf8(input(state));
    for (auto _ : state) {
        const EncoderTransformResult result = EncoderTransform::transform(text, EncoderFormat::base64, EncoderMode::encode);
        benchmark::DoNotOptimize(result.output.size());
    }
}
BENCHMARK(BM_Base64Encode)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Base64Decode(benchmark::State &state)
{
    const QString text = QString::fromLatin1(input(state));
    for (auto _ : state) {
        const EncoderTransformResult result = EncoderTransform::transform(text, EncoderFormat::base64, EncoderMode::decode);
        if (!result.succeeded())
            state.SkipWithError("not Base64");
        benchmark::DoNotOptimize(result.output.size());
    }
}
BENCHMARK(BM_Base64Decode)->Unit(benchmark::kMillisecond)->Iterations(3);

// From the file's bytes to the encoded bytes, as Python's read, quote and write do.
void BM_URLEncode(benchmark::State &state)
{
    const QByteArray bytes = input(state);
    for (auto _ : state) {
        const EncoderTransformResult result
            = EncoderTransform::transform(QString::fromUtf8(bytes), EncoderFormat::url, EncoderMode::encode);
        benchmark::DoNotOptimize(result.output.size());
    }
}
BENCHMARK(BM_URLEncode)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_HTMLEncode(benchmark::State &state)
{
    const QByteArray bytes = input(state);
    for (auto _ : state) {
        const EncoderTransformResult result
            = EncoderTransform::transform(QString::fromUtf8(bytes), EncoderFormat::html, EncoderMode::encode);
        benchmark::DoNotOptimize(result.output.size());
    }
}
BENCHMARK(BM_HTMLEncode)->Unit(benchmark::kMillisecond)->Iterations(3);

// A sparse file: the first rows and the last rows cost the same whatever its size.
void BM_HexViewerOpenAndJump(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sparse"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(state.range(0))) {
            state.SkipWithError("cannot make the file");
            return;
        }
    }
    for (auto _ : state) {
        HexViewerModel model;
        model.loadFile(path);
        while (model.state() == HexViewerModel::State::loading)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        const QByteArray first = model.rows(0, 60);
        const QByteArray last = model.rows(model.rowCount() - 60, 60);
        benchmark::DoNotOptimize(first.size() + last.size());
    }
    state.SetLabel(state.range(0) >= (1LL << 30) ? "4 GiB sparse file" : "4 KiB file");
}
BENCHMARK(BM_HexViewerOpenAndJump)->Arg(4096)->Arg(4LL << 30)->Unit(benchmark::kMicrosecond);

struct Keys
{
    QTemporaryDir dir;
    QString rsaPrivate, rsaPublic, ecPrivate, ecPublic;
    Keys()
    {
        auto run = [this](const QStringList &arguments) {
            QProcess::execute(QStringLiteral("openssl"), arguments);
        };
        auto read = [this](const QString &name) {
            QFile file(dir.filePath(name));
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        };
        run({"genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048", "-out", dir.filePath("rsa.key")});
        run({"pkey", "-in", dir.filePath("rsa.key"), "-pubout", "-out", dir.filePath("rsa.pub")});
        run({"genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256", "-out", dir.filePath("ec.key")});
        run({"pkey", "-in", dir.filePath("ec.key"), "-pubout", "-out", dir.filePath("ec.pub")});
        rsaPrivate = read("rsa.key");
        rsaPublic = read("rsa.pub");
        ecPrivate = read("ec.key");
        ecPublic = read("ec.pub");
    }
};

Keys &keys()
{
    static Keys instance;
    return instance;
}

const QString payload = QStringLiteral(R"({"sub":"1234567890","name":"Bench","iat":1516239022})");

void jwtSign(benchmark::State &state, const QString &alg, const QString &key)
{
    const QString header = QStringLiteral(R"({"alg":"%1"})").arg(alg);
    for (auto _ : state) {
        const JWTService::EncodeResult result = JWTService::encodeAsymmetric(header, payload, key);
        if (result.token.isEmpty())
            state.SkipWithError("not signed");
        benchmark::DoNotOptimize(result.token.size());
    }
}

void jwtVerify(benchmark::State &state, const QString &alg, const QString &privateKey, const QString &publicKey)
{
    const QString token = JWTService::encodeAsymmetric(QStringLiteral(R"({"alg":"%1"})").arg(alg), payload, privateKey).token;
    for (auto _ : state) {
        const JWTService::Verification verification = JWTService::validateAsymmetricSignature(token, publicKey);
        if (!verification.isValid)
            state.SkipWithError("not verified");
        benchmark::DoNotOptimize(verification.isValid);
    }
}

void BM_JWTSignRS256(benchmark::State &state) { jwtSign(state, "RS256", keys().rsaPrivate); }
void BM_JWTVerifyRS256(benchmark::State &state) { jwtVerify(state, "RS256", keys().rsaPrivate, keys().rsaPublic); }
void BM_JWTSignES256(benchmark::State &state) { jwtSign(state, "ES256", keys().ecPrivate); }
void BM_JWTVerifyES256(benchmark::State &state) { jwtVerify(state, "ES256", keys().ecPrivate, keys().ecPublic); }
BENCHMARK(BM_JWTSignRS256)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JWTVerifyRS256)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JWTSignES256)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JWTVerifyES256)->Unit(benchmark::kMicrosecond);

} // namespace
