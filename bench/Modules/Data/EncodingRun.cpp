// encoding_run hexdump|base64-encode|base64-decode|url-encode|html-encode FILE
//
// One job of the encoder and the hex viewer as a whole process, for encoding-beside.sh: read
// FILE, do the work as the tool does and write the result to standard output, as xxd, hexdump,
// base64 and the Python scripts do.
#include "Modules/Data/Encoder/EncoderTransform.h"
#include "Modules/Data/HexViewer/HexDump.h"
#include "support/WholeProcess.h"

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s hexdump|base64-encode|base64-decode|url-encode|html-encode FILE\n",
                     argv[0]);
        return 2;
    }
    bench_support::FileBytes bytes;
    if (!bench_support::readWholeFile(argv[2], bytes))
        return 1;
    const std::string_view job = argv[1];
    if (job == "hexdump") {
        bool written = true;
        HexDump::formatChunks(bytes.data.get(), qsizetype(bytes.size), [&](const char *text, qsizetype length) {
            written = written && bench_support::writeOutput({text, std::size_t(length)});
        });
        return written ? 0 : 1;
    }
    struct Job
    {
        const char *name;
        EncoderFormat format;
        EncoderMode mode;
    };
    constexpr Job jobs[] = {
        {"base64-encode", EncoderFormat::base64, EncoderMode::encode},
        {"base64-decode", EncoderFormat::base64, EncoderMode::decode},
        {"url-encode", EncoderFormat::url, EncoderMode::encode},
        {"html-encode", EncoderFormat::html, EncoderMode::encode},
    };
    for (const Job &each : jobs) {
        if (job != each.name)
            continue;
        // The tool's input is the text the user pasted or typed.
        const QString text = QString::fromUtf8(bytes.data.get(), qsizetype(bytes.size));
        const EncoderTransformResult result = EncoderTransform::transform(text, each.format, each.mode);
        if (!result.succeeded()) {
            std::fprintf(stderr, "%s\n", qPrintable(errorDescription(*result.error)));
            return 1;
        }
        const QByteArray out = result.output.toUtf8();
        return bench_support::writeOutput({out.constData(), std::size_t(out.size())}) ? 0 : 1;
    }
    std::fprintf(stderr, "%s: unknown job %s\n", argv[0], argv[1]);
    return 2;
}
