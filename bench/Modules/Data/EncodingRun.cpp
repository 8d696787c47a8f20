// encoding_run hexdump|base64-encode|base64-decode|url-encode|html-encode [--utf16] FILE
//
// One job of the encoder and the hex viewer as a whole process, for encoding-beside.sh: read
// FILE, do the work as the tool does and write the result to standard output, as xxd, hexdump,
// base64 and the Python scripts do. The encoder's jobs take the file's bytes as UTF-8 text and
// print UTF-8 as it comes, as a command-line action does (EncoderTransform::transformUtf8);
// with --utf16 the text is first read into a QString and the whole result encoded back, as the
// encoder screen holds them.
#include "Modules/Data/Encoder/EncoderTransform.h"
#include "Modules/Data/HexViewer/HexDump.h"
#include "support/WholeProcess.h"

#include <cstdio>
#include <cstring>

namespace {

int encoderJob(const char *path, EncoderFormat format, EncoderMode mode, bool utf16)
{
    std::optional<EncoderTransformError> error;
    bool written = true;
    if (utf16) {
        bench_support::FileBytes bytes;
        if (!bench_support::readWholeFile(path, bytes))
            return 1;
        const QString text = QString::fromUtf8(bytes.data.get(), qsizetype(bytes.size));
        bytes = {};
        const EncoderTransformResult result = EncoderTransform::transform(text, format, mode);
        const QByteArray out = result.output.toUtf8();
        written = bench_support::writeOutput({out.constData(), std::size_t(out.size())});
        error = result.error;
    } else {
        bench_support::MappedFile file;
        if (!file.map(path))
            return 1;
        const std::string_view bytes = file.view();
        error = EncoderTransform::transformUtf8(
            QByteArrayView(bytes.data(), qsizetype(bytes.size())), format, mode, [&](QByteArrayView part) {
                written = written && bench_support::writeOutput({part.data(), std::size_t(part.size())});
            });
    }
    if (error) {
        std::fprintf(stderr, "%s\n", qPrintable(errorDescription(*error)));
        return 1;
    }
    return written ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    const bool utf16 = argc == 4 && std::strcmp(argv[2], "--utf16") == 0;
    if (argc != 3 && !utf16) {
        std::fprintf(stderr,
                     "usage: %s hexdump|base64-encode|base64-decode|url-encode|html-encode [--utf16] FILE\n",
                     argv[0]);
        return 2;
    }
    const char *path = argv[argc - 1];
    const std::string_view job = argv[1];
    if (job == "hexdump") {
        bench_support::FileBytes bytes;
        if (!bench_support::readWholeFile(path, bytes))
            return 1;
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
    for (const Job &each : jobs)
        if (job == each.name)
            return encoderJob(path, each.format, each.mode, utf16);
    std::fprintf(stderr, "%s: unknown job %s\n", argv[0], argv[1]);
    return 2;
}
