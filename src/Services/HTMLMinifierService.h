#pragma once

#include "Services/ScriptServiceSupport.h"
#include "Services/ServiceResult.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

class ScriptEngine;

// Why minifying failed. description() is the user's text.
struct HTMLMinifierError
{
    enum class Kind { ExecutionFailed, ScriptMissing, FunctionMissing, ReadFailed };
    Kind kind = Kind::ExecutionFailed;
    QString text; // for ExecutionFailed and ReadFailed

    [[nodiscard]] QString description() const;
};

// Minifies HTML with the html-minifier-terser library, run in a private script context on the
// serial queue "com.brindlex.htmlminifier" (one shared instance, callers wait). The library's
// promise is settled inside each call; a failed load is retried afresh at the next call.
class HTMLMinifierService final
{
public:
    struct Configuration
    {
        QStringList scriptCandidates;
        std::chrono::milliseconds timeLimit = script_service::kDefaultTimeLimit;
    };

    [[nodiscard]] static Configuration bundledConfiguration();
    [[nodiscard]] static HTMLMinifierService &shared();
    // The fixed options of every call: whitespace collapsed, comments and redundant attributes
    // removed, scripts minified without compression and with semicolons kept, styles untouched.
    [[nodiscard]] static QJsonObject minifierOptions();

    explicit HTMLMinifierService(Configuration configuration = bundledConfiguration());
    ~HTMLMinifierService();
    HTMLMinifierService(const HTMLMinifierService &) = delete;
    HTMLMinifierService &operator=(const HTMLMinifierService &) = delete;

    [[nodiscard]] ServiceResult<QString, HTMLMinifierError> minifyHTML(const QString &html);

    static constexpr const char *kQueueLabel = "com.brindlex.htmlminifier";

private:
    std::optional<HTMLMinifierError> loadIfNeeded();

    const Configuration m_configuration;
    std::mutex m_mutex;
    std::unique_ptr<ScriptEngine> m_context;
    bool m_isLoaded = false;
};
