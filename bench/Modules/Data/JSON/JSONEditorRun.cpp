// One JSON editor operation as a whole process, timed beside jq and simdjson by compare.py and
// bench/beside.py; the result goes to standard output.
//   json_editor_run parse|validate-pretty|pretty|smart|minify|pretty-text|minify-text FILE
// pretty and minify are the editor's Format and Minify of a text that came from a file: the
// file's UTF-8 bytes (mapped) checked and laid out as they stand (JSONUtf8Layout), written out
// piece by piece. The others read FILE into the document's text as the editor opens a file (UTF-8
// decoded), run the operation on that text and write the result encoded as UTF-8; pretty-text
// and minify-text are the formatters of a typed or pasted text. parse builds the tree outline
// and writes nothing, like "jq empty". parse and validate-pretty open the file as the editor
// does (read and decoded in parts on several threads); validate-pretty is what opening a file and
// pressing Format costs, the like of "jq .": the tree parse that validates, then the editor's
// Format of that text (its UTF-8 laid out, and the result decoded into the new text), whose
// UTF-8 is written. pretty alone never validates, as Format does not.
#include "Extensions/JSONUtf8Layout.h"
#include "Extensions/StringExtensions.h"
#include "Modules/Data/JSON/JSONFormatting.h"
#include "Modules/Data/JSON/JSONTreeSourceParser.h"
#include "Platform/LargeReads.h"
#include "support/WholeProcess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QThread>

#include <cstdio>
#include <cstring>

namespace {

// The editor's read of a large file: the bytes in parts, then decoded in parts.
int openAsTheEditor(const char *path, QByteArray &bytes, QString &text)
{
    const int parts = std::max(2, QThread::idealThreadCount() - 2);
    QFile file(QString::fromLocal8Bit(path));
    QString error;
    std::optional<QByteArray> read;
    if (file.open(QIODevice::ReadOnly))
        read = LargeReads::readWholeFile(file, parts, &error);
    if (!read) {
        std::fprintf(stderr, "%s: %s\n", path, qPrintable(error.isEmpty() ? file.errorString() : error));
        return 1;
    }
    bytes = std::move(*read);
    std::optional<QString> decoded = StringExtensions::decodeUtf8InParts(bytes, parts);
    if (!decoded) {
        std::fprintf(stderr, "%s: the file is not valid UTF-8 text\n", path);
        return 1;
    }
    text = std::move(*decoded);
    return 0;
}

int openParseAndFormat(const char *path, bool format)
{
    QElapsedTimer clock;
    clock.start();
    QByteArray bytes;
    QString text;
    if (const int failed = openAsTheEditor(path, bytes, text))
        return failed;
    bytes = {}; // the editor keeps only the text
    const qint64 opened = clock.elapsed();
    const auto parsed = JSONTreeSourceParser::parse(text);
    if (!parsed) {
        std::fprintf(stderr, "%s\n", qPrintable(parsed.error().description()));
        return 1;
    }
    const qint64 validated = clock.elapsed();
    if (!format) {
        std::fprintf(stderr, "open %lld ms, tree %lld ms\n", opened, validated - opened);
        return 0;
    }
    // Format: the text's UTF-8 laid out as bytes, the result decoded into the editor's text.
    const int parts = std::max(2, QThread::idealThreadCount() - 2);
    const std::optional<QByteArray> laidOut = JSONUtf8Layout::formatted(text.toUtf8());
    if (!laidOut)
        return 1;
    const std::optional<QString> formatted = laidOut->size() >= (qsizetype(4) << 20)
        ? StringExtensions::decodeUtf8InParts(*laidOut, parts)
        : StringExtensions::decodeUtf8(*laidOut);
    if (!formatted)
        return 1;
    std::fprintf(stderr, "open %lld ms, tree %lld ms, format %lld ms\n", opened, validated - opened,
                 clock.elapsed() - validated);
    return bench_support::writeOutput({laidOut->constData(), std::size_t(laidOut->size())}) ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s parse|validate-pretty|pretty|smart|minify|pretty-text|minify-text FILE\n",
                     argv[0]);
        return 2;
    }
    const char *mode = argv[1];
    if (std::strcmp(mode, "parse") == 0 || std::strcmp(mode, "validate-pretty") == 0)
        return openParseAndFormat(argv[2], std::strcmp(mode, "validate-pretty") == 0);
    const bool pretty = std::strcmp(mode, "pretty") == 0;
    if (pretty || std::strcmp(mode, "minify") == 0) {
        // The editor holds the bytes it read; here they are the file's mapped pages.
        bench_support::MappedFile file;
        if (!file.map(argv[2]))
            return 1;
        const auto sink = [](std::string_view piece) { return bench_support::writeOutput(piece); };
        const JSONUtf8Layout::Outcome outcome = pretty ? JSONUtf8Layout::format(file.view(), sink)
                                                       : JSONUtf8Layout::minify(file.view(), sink);
        if (outcome == JSONUtf8Layout::Outcome::invalidUtf8)
            std::fprintf(stderr, "%s: the file is not valid UTF-8 text\n", argv[0]);
        return outcome == JSONUtf8Layout::Outcome::done ? 0 : 1;
    }
    bench_support::FileBytes bytes;
    if (!bench_support::readWholeFile(argv[2], bytes))
        return 1;
    // Decoded as the editor decodes an opened file.
    const std::optional<QString> decoded
        = StringExtensions::decodeUtf8(QByteArrayView(bytes.data.get(), qsizetype(bytes.size)));
    if (!decoded) {
        std::fprintf(stderr, "%s: the file is not valid UTF-8 text\n", argv[0]);
        return 1;
    }
    const QString &text = *decoded;
    bytes = {}; // the editor keeps only the text
    QString out;
    if (std::strcmp(mode, "pretty-text") == 0)
        out = StringExtensions::formattedJSON(text);
    else if (std::strcmp(mode, "smart") == 0)
        out = JSONFormatting::smartFormatJSON(text);
    else if (std::strcmp(mode, "minify-text") == 0)
        out = JSONFormatting::minifyJSON(text);
    else {
        std::fprintf(stderr, "%s: unknown operation '%s'\n", argv[0], mode);
        return 2;
    }
    const QByteArray utf8 = out.toUtf8();
    return bench_support::writeOutput(std::string_view(utf8.constData(), std::size_t(utf8.size())))
        ? 0
        : 1;
}
