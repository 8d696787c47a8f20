#pragma once

#include "Platform/ProcessRunner.h"

#include <QString>

#include <chrono>

// The system whois program as the Whois tool runs it: its path is a setting (tests point it at
// a script that answers like a registry), the query always follows "--" so that a query
// starting with "-" is never read as an option, the locale is fixed to C.UTF-8, and every run
// has a time limit after which it is stopped.
namespace WhoisProgram {

inline constexpr const char *kProgramPathKey = "whois.programPath";
inline constexpr const char *kDefaultProgramPath = "/usr/bin/whois";
inline constexpr std::chrono::seconds kTimeLimit {30};

// The setting, or the default when it is missing or empty.
[[nodiscard]] QString programPath();
// One run for QUERY, standard error merged into standard output.
[[nodiscard]] ProcessRequest request(const QString &query,
                                     std::chrono::milliseconds timeLimit = kTimeLimit);

// What a finished run gives the single lookup: the output as text, "No data available" when
// it is not UTF-8, or "Error running WHOIS command: " and the reason when the program could
// not start, did not answer within the time limit or printed too much.
[[nodiscard]] QString lookupText(const ProcessResult &result);

} // namespace WhoisProgram
