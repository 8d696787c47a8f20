#pragma once

#include "Services/ScriptServiceSupport.h"
#include "Services/ServiceResult.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

class ScriptEngine;

// Why beautifying failed. description() is the user's text.
struct JSBeautifyError
{
    enum class Kind { ScriptMissing, FunctionMissing, ExecutionFailed, ReadFailed };
    Kind kind = Kind::ExecutionFailed;
    QString text; // the script name, the function name, or the failure's text

    [[nodiscard]] QString description() const;
};

// Re-indents HTML with the js-beautify library, run in a private script context on the serial
// queue "com.brindlex.jsbeautify" (one shared instance, callers wait). The library's scripts are
// loaded in order at the first call; a failed load is retried afresh at the next call.
class JSBeautifyService final
{
public:
    struct Script
    {
        QString name; // named in the "script not found" error
        QStringList candidates;
    };

    struct Configuration
    {
        QList<Script> scripts;
        // Evaluated after the scripts, to give the library's functions their global names.
        QString exportsScript;
        std::chrono::milliseconds timeLimit = script_service::kDefaultTimeLimit;
    };

    // The bundle ":/scripts/js-beautify.js", whose functions sit on the global `jsBeautify`.
    [[nodiscard]] static Configuration bundledConfiguration();
    [[nodiscard]] static JSBeautifyService &shared();
    // Four-space indent, blank lines kept, no wrapping, no newline added at the end.
    [[nodiscard]] static QJsonObject beautifierOptions();

    explicit JSBeautifyService(Configuration configuration = bundledConfiguration());
    ~JSBeautifyService();
    JSBeautifyService(const JSBeautifyService &) = delete;
    JSBeautifyService &operator=(const JSBeautifyService &) = delete;

    [[nodiscard]] ServiceResult<QString, JSBeautifyError> formatHTML(const QString &html);

    static constexpr const char *kQueueLabel = "com.brindlex.jsbeautify";

private:
    std::optional<JSBeautifyError> loadIfNeeded();
    ServiceResult<QString, JSBeautifyError> call(const QString &function, const QString &input);

    const Configuration m_configuration;
    std::mutex m_mutex;
    std::unique_ptr<ScriptEngine> m_context;
    bool m_isLoaded = false;
};
