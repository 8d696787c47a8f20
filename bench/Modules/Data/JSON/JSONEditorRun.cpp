// One JSON editor operation as a whole process, timed beside jq and simdjson by compare.py and
// bench/beside.py; the result goes to standard output.
//   json_editor_run parse|pretty|smart|minify|pretty-text|minify-text FILE
// pretty and minify are the editor's Format and Minify of a text that came from a file: the
// file's UTF-8 bytes (mapped) checked and laid out as they stand (JSONUtf8Layout), written out
// piece by piece. The others read FILE into the document's text as the editor opens a file (UTF-8
// decoded), run the operation on that text and write the result encoded as UTF-8; pretty-text
// and minify-text are the formatters of a typed or pasted text. parse builds the tree outline
// and writes nothing, like "jq empty".
#include "Extensions/JSONUtf8Layout.h"
#include "Extensions/StringExtensions.h"
#include "Modules/Data/JSON/JSONFormatting.h"
#include "Modules/Data/JSON/JSONTreeSourceParser.h"
#include "support/WholeProcess.h"

#include <QString>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s parse|pretty|smart|minify|pretty-text|minify-text FILE\n",
                     argv[0]);
        return 2;
    }
    const char *mode = argv[1];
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
    if (std::strcmp(mode, "parse") == 0) {
        const auto parsed = JSONTreeSourceParser::parse(text);
        if (!parsed) {
            std::fprintf(stderr, "%s\n", qPrintable(parsed.error().description()));
            return 1;
        }
        return 0;
    }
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
