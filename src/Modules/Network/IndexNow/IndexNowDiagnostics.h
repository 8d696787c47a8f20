#pragma once

#include <QString>

#include <cstdio>

// The tool's diagnostics are plain lines on standard output; the screen shows none of them.
inline void printIndexNowDiagnostic(const QString &line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
