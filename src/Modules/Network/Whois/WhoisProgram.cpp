#include "Modules/Network/Whois/WhoisProgram.h"

#include "Platform/UserDefaults.h"
#include "Services/HTTPTransport.h"

namespace WhoisProgram {

QString programPath()
{
    const QString path = UserDefaults::standard()
                             .string(QString::fromLatin1(kProgramPathKey))
                             .value_or(QString());
    return path.isEmpty() ? QString::fromLatin1(kDefaultProgramPath) : path;
}

ProcessRequest request(const QString &query, std::chrono::milliseconds timeLimit)
{
    ProcessRequest request;
    request.program = programPath();
    request.arguments = {QStringLiteral("--"), query};
    request.environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    request.mergeStandardError = true;
    request.timeLimit = timeLimit;
    return request;
}

QString lookupText(const ProcessResult &result)
{
    switch (result.status) {
    case ProcessExitStatus::FailedToStart:
    case ProcessExitStatus::TimedOut:
    case ProcessExitStatus::OutputLimitExceeded:
    case ProcessExitStatus::Cancelled:
        return QStringLiteral("Error running WHOIS command: ") + result.errorText;
    case ProcessExitStatus::Normal:
    case ProcessExitStatus::Crashed:
        break;
    }
    if (!http_transport::isValidUtf8(result.standardOutput))
        return QStringLiteral("No data available");
    return QString::fromUtf8(result.standardOutput);
}

} // namespace WhoisProgram
