#pragma once

#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcIndexNow)

// The tool's diagnostics go to the log; the screen shows none of them.
inline void printIndexNowDiagnostic(const QString &line)
{
    qCWarning(lcIndexNow).noquote() << line;
}
