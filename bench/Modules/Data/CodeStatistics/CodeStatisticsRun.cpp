// code_statistics_run FOLDER: scans FOLDER as the Code Statistics tool does and prints one line
// per language ("language files code comments blank"), then the skipped count.
#include "Modules/Data/CodeStatistics/CodeStatisticsScanner.h"

#include <QCoreApplication>

#include <atomic>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: code_statistics_run FOLDER\n");
        return 2;
    }
    std::atomic<bool> cancelled{false};
    const auto outcome = CodeStatisticsScanner::scan(QString::fromLocal8Bit(argv[1]), cancelled);
    if (!outcome.result) {
        std::fprintf(stderr, "%s\n", qPrintable(CodeStatisticsScanner::description(*outcome.error)));
        return 1;
    }
    for (const CodeLanguageStatistics &row : outcome.result->languages)
        std::printf("%s %lld %lld %lld %lld\n", qPrintable(row.language), row.files, row.codeLines,
                    row.commentLines, row.blankLines);
    std::printf("skipped %lld\n", outcome.result->skippedFiles);
    return 0;
}
