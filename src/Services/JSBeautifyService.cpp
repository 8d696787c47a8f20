#include "Services/JSBeautifyService.h"

#include "Platform/ScriptEngine.h"

namespace {

constexpr char16_t kBundleExports[] = uR"js(
if (typeof jsBeautify === 'object' && jsBeautify !== null) {
    ['html_beautify', 'css_beautify', 'js_beautify'].forEach(function (name) {
        if (typeof globalThis[name] === 'undefined')
            globalThis[name] = jsBeautify[name];
    });
}
)js";

JSBeautifyError failure(JSBeautifyError::Kind kind, QString text)
{
    return {kind, std::move(text)};
}

} // namespace

QString JSBeautifyError::description() const
{
    switch (kind) {
    case Kind::ScriptMissing:
        return text + QStringLiteral(" script not found.");
    case Kind::FunctionMissing:
        return text + QStringLiteral(" function not available.");
    case Kind::ExecutionFailed:
    case Kind::ReadFailed:
        return text;
    }
    return text;
}

JSBeautifyService::Configuration JSBeautifyService::bundledConfiguration()
{
    Configuration configuration;
    configuration.scripts
        = {{QStringLiteral("js-beautify"), {QStringLiteral(":/scripts/js-beautify.js")}}};
    configuration.exportsScript = QString::fromUtf16(kBundleExports);
    return configuration;
}

JSBeautifyService &JSBeautifyService::shared()
{
    static auto *service = new JSBeautifyService(); // lives until the process ends
    return *service;
}

QJsonObject JSBeautifyService::beautifierOptions()
{
    return QJsonObject {
        {QStringLiteral("indent_size"), 4},
        {QStringLiteral("indent_char"), QStringLiteral(" ")},
        {QStringLiteral("preserve_newlines"), true},
        {QStringLiteral("end_with_newline"), false},
        {QStringLiteral("wrap_line_length"), 0},
    };
}

JSBeautifyService::JSBeautifyService(Configuration configuration)
    : m_configuration(std::move(configuration))
{ }

JSBeautifyService::~JSBeautifyService() = default;

std::optional<JSBeautifyError> JSBeautifyService::loadIfNeeded()
{
    if (m_isLoaded)
        return std::nullopt;
    // A new context for every attempt, so a retry starts again from the first script.
    auto context = std::make_unique<ScriptEngine>(
        QString::fromLatin1(kQueueLabel), script_service::engineOptions(m_configuration.timeLimit));
    if (ScriptStatus status
        = context->evaluate(QStringLiteral("var global = this; var window = this;"));
        !status)
        return failure(JSBeautifyError::Kind::ExecutionFailed,
                       script_service::failureText(status.error()));
    for (const Script &script : m_configuration.scripts) {
        const std::optional<QString> path = script_service::firstExisting(script.candidates);
        if (!path)
            return failure(JSBeautifyError::Kind::ScriptMissing, script.name);
        if (ScriptStatus status = context->evaluateResource(*path); !status) {
            if (script_service::isReadFailure(status.error()))
                return failure(JSBeautifyError::Kind::ReadFailed, status.error().description());
            return failure(JSBeautifyError::Kind::ExecutionFailed,
                           script_service::failureText(status.error()));
        }
    }
    if (!m_configuration.exportsScript.isEmpty()) {
        if (ScriptStatus status = context->evaluate(m_configuration.exportsScript,
                                                    QStringLiteral("js-beautify-exports.js"));
            !status)
            return failure(JSBeautifyError::Kind::ExecutionFailed,
                           script_service::failureText(status.error()));
    }
    m_context = std::move(context);
    m_isLoaded = true;
    return std::nullopt;
}

ServiceResult<QString, JSBeautifyError> JSBeautifyService::call(const QString &function,
                                                                const QString &input)
{
    if (auto loadFailure = loadIfNeeded())
        return *loadFailure;
    if (!m_context || !m_context->hasFunction(function))
        return failure(JSBeautifyError::Kind::FunctionMissing, function);
    auto result = m_context->callForText(function, {input, beautifierOptions()});
    if (!result)
        return failure(JSBeautifyError::Kind::ExecutionFailed,
                       script_service::failureText(result.error()));
    if (!result.value())
        return failure(JSBeautifyError::Kind::ExecutionFailed,
                       QStringLiteral("Unknown js-beautify error."));
    return *std::move(result).value();
}

ServiceResult<QString, JSBeautifyError> JSBeautifyService::formatHTML(const QString &html)
{
    std::lock_guard lock(m_mutex);
    return call(QStringLiteral("html_beautify"), html);
}
