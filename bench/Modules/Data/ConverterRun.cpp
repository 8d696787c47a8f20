// One conversion as a whole process: reads FILE, converts it from one format to another as the
// converter does, and writes the result to standard output. converter-beside.sh times it
// beside yq and Python.   data_converter_run FROM TO FILE   (FROM, TO: JSON, YAML, XML, TOML, CSV)
#include "Modules/Data/Converter/ConverterFactory.h"
#include "support/WholeProcess.h"

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s FROM TO FILE\n", argv[0]);
        return 2;
    }
    const auto from = DataFormats::fromRawValue(QString::fromUtf8(argv[1]).toUpper());
    const auto to = DataFormats::fromRawValue(QString::fromUtf8(argv[2]).toUpper());
    if (!from || !to) {
        std::fprintf(stderr, "%s: formats are JSON, YAML, XML, TOML and CSV\n", argv[0]);
        return 2;
    }
    bench_support::FileBytes bytes;
    if (!bench_support::readWholeFile(argv[3], bytes))
        return 1;
    const auto result = ConverterFactory {*from, *to}.convertUtf8(bytes.view());
    if (!result) {
        std::fprintf(stderr, "%s\n", qPrintable(result.error().description));
        return 1;
    }
    return bench_support::writeOutput(result.value()) ? 0 : 1;
}
