// One JSON editor operation as a whole process: reads FILE into the document's text as the
// editor opens a file (UTF-8 decoded), runs the operation and writes the result, encoded as
// UTF-8, to standard output. compare.py and bench/beside.py time it beside jq and simdjson.
//   json_editor_run parse|pretty|smart|minify FILE
// parse builds the tree outline and writes nothing, like "jq empty".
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
        std::fprintf(stderr, "usage: %s parse|pretty|smart|minify FILE\n", argv[0]);
        return 2;
    }
    const char *mode = argv[1];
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
    if (std::strcmp(mode, "pretty") == 0)
        out = StringExtensions::formattedJSON(text);
    else if (std::strcmp(mode, "smart") == 0)
        out = JSONFormatting::smartFormatJSON(text);
    else if (std::strcmp(mode, "minify") == 0)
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
