#include "Services/ScriptServiceSupport.h"

#include <QFileInfo>

namespace script_service {

std::optional<QString> firstExisting(const QStringList &paths)
{
    for (const QString &path : paths) {
        const QFileInfo info(path);
        if (info.exists() && info.isFile())
            return path;
    }
    return std::nullopt;
}

QString failureText(const ScriptError &error)
{
    switch (error.kind) {
    case ScriptError::Kind::Exception:
    case ScriptError::Kind::SyntaxError:
        return error.message;
    default:
        return error.description();
    }
}

bool isReadFailure(const ScriptError &error)
{
    return error.kind == ScriptError::Kind::ScriptMissing
        || error.kind == ScriptError::Kind::ScriptUnreadable;
}

ScriptEngine::Options engineOptions(std::chrono::milliseconds timeLimit)
{
    ScriptEngine::Options options;
    options.timeLimit = timeLimit;
    return options;
}

} // namespace script_service
