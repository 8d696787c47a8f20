#pragma once

#include "Modules/Data/CodeStatistics/CodeStatisticsResult.h"

#include <QString>

#include <atomic>
#include <optional>
#include <string_view>

// Counts the files and the code, comment and blank lines per language of a source folder. The
// walk runs on the caller's thread and hands each file to a few reader threads (as many as the
// process may run on, at most eight), which read it with read() (never a memory map: a file
// truncated under us must not crash the scan) and count it. Keeps no state between calls.
namespace CodeStatisticsScanner {

enum class ScannerError { folderUnavailable, cancelled };

// "The selected folder could not be opened." (nothing is shown for a cancelled scan).
[[nodiscard]] QString description(ScannerError error);

struct Outcome
{
    std::optional<CodeStatisticsResult> result;
    std::optional<ScannerError> error;
};

struct Options
{
    // Reader threads; 0 picks the number of processors the process may use (at most 8).
    int threads = 0;
};

// Scans FOLDERPATH. CANCELLED is polled for every item of the walk and by the readers before
// every file, so a scan stops within one file's read.
[[nodiscard]] Outcome scan(const QString &folderPath, const std::atomic<bool> &cancelled,
                           const Options &options = {});

// The counting rules, for tests and benchmarks.
namespace Testing {
struct LineCounts
{
    qint64 code = 0;
    qint64 comments = 0;
    qint64 blanks = 0;
    friend bool operator==(const LineCounts &, const LineCounts &) = default;
};
// The language FILENAME (a last path component) belongs to; empty for none.
[[nodiscard]] QString languageName(const QString &fileName);
// The language names in table order.
[[nodiscard]] QStringList languageNames();
// Counts UTF8 as a file of LANGUAGE (a name from the table).
[[nodiscard]] LineCounts countLines(std::string_view utf8, const QString &language);
} // namespace Testing

} // namespace CodeStatisticsScanner
