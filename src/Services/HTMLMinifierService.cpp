#include "Services/HTMLMinifierService.h"

#include "Platform/ScriptEngine.h"

namespace {

// Each call resets the outcome globals, so an earlier call's outcome is never returned; the
// engine runs the promise reactions before the call's run ends, and the outcome is read after.
constexpr char16_t kCallScript[] = uR"js(
globalThis.__brindlexMinifyStart = function (input, options) {
    globalThis.__htmlMinifierInput = input;
    globalThis.__htmlMinifierOptions = options;
    globalThis.__htmlMinifierResult = undefined;
    globalThis.__htmlMinifierError = undefined;
    HTMLMinifier.minify(__htmlMinifierInput, __htmlMinifierOptions).then(
        function (result) { globalThis.__htmlMinifierResult = result; },
        function (error) { globalThis.__htmlMinifierError = String(error); });
};
globalThis.__brindlexMinifyOutcome = function () {
    return {
        error: __htmlMinifierError === undefined ? null : String(__htmlMinifierError),
        result: __htmlMinifierResult === undefined ? null : String(__htmlMinifierResult)
    };
};
)js";

HTMLMinifierError executionFailed(QString text)
{
    return {HTMLMinifierError::Kind::ExecutionFailed, std::move(text)};
}

} // namespace

QString HTMLMinifierError::description() const
{
    switch (kind) {
    case Kind::ScriptMissing:
        return QStringLiteral("html-minifier-terser script not found.");
    case Kind::FunctionMissing:
        return QStringLiteral("html-minifier-terser function not available.");
    case Kind::ExecutionFailed:
    case Kind::ReadFailed:
        return text;
    }
    return text;
}

HTMLMinifierService::Configuration HTMLMinifierService::bundledConfiguration()
{
    return {{QStringLiteral(":/scripts/html-minifier-terser.js")},
            script_service::kDefaultTimeLimit};
}

HTMLMinifierService &HTMLMinifierService::shared()
{
    static auto *service = new HTMLMinifierService(); // lives until the process ends
    return *service;
}

QJsonObject HTMLMinifierService::minifierOptions()
{
    return QJsonObject {
        {QStringLiteral("collapseBooleanAttributes"), true},
        {QStringLiteral("collapseWhitespace"), true},
        {QStringLiteral("decodeEntities"), true},
        {QStringLiteral("minifyCSS"), false},
        {QStringLiteral("minifyJS"),
         QJsonObject {
             {QStringLiteral("compress"), false},
             {QStringLiteral("format"), QJsonObject {{QStringLiteral("semicolons"), true}}}}},
        {QStringLiteral("removeComments"), true},
        {QStringLiteral("removeEmptyAttributes"), true},
        {QStringLiteral("removeRedundantAttributes"), true},
        {QStringLiteral("removeScriptTypeAttributes"), true},
        {QStringLiteral("removeStyleLinkTypeAttributes"), true},
        {QStringLiteral("useShortDoctype"), true},
    };
}

HTMLMinifierService::HTMLMinifierService(Configuration configuration)
    : m_configuration(std::move(configuration))
{ }

HTMLMinifierService::~HTMLMinifierService() = default;

std::optional<HTMLMinifierError> HTMLMinifierService::loadIfNeeded()
{
    if (m_isLoaded)
        return std::nullopt;
    const std::optional<QString> path
        = script_service::firstExisting(m_configuration.scriptCandidates);
    if (!path)
        return HTMLMinifierError {HTMLMinifierError::Kind::ScriptMissing, {}};
    // A new context for every attempt: a failed load leaves nothing behind. The engine's host
    // globals stand in for the browser page the library expects.
    auto context = std::make_unique<ScriptEngine>(
        QString::fromLatin1(kQueueLabel), script_service::engineOptions(m_configuration.timeLimit));
    if (ScriptStatus status = context->evaluateResource(*path); !status) {
        if (script_service::isReadFailure(status.error()))
            return HTMLMinifierError {HTMLMinifierError::Kind::ReadFailed,
                                      status.error().description()};
        return executionFailed(script_service::failureText(status.error()));
    }
    if (ScriptStatus status = context->evaluate(QString::fromUtf16(kCallScript),
                                                QStringLiteral("html-minifier-call.js"));
        !status)
        return executionFailed(script_service::failureText(status.error()));
    m_context = std::move(context);
    m_isLoaded = true;
    return std::nullopt;
}

ServiceResult<QString, HTMLMinifierError> HTMLMinifierService::minifyHTML(const QString &html)
{
    std::lock_guard lock(m_mutex);
    if (auto failure = loadIfNeeded())
        return *failure;
    if (!m_context || !m_context->hasFunction(QStringLiteral("HTMLMinifier.minify")))
        return HTMLMinifierError {HTMLMinifierError::Kind::FunctionMissing, {}};

    if (const auto started = m_context->callForText(QStringLiteral("__brindlexMinifyStart"),
                                                    {html, minifierOptions()});
        !started)
        return executionFailed(script_service::failureText(started.error()));
    const auto outcome = m_context->callForJson(QStringLiteral("__brindlexMinifyOutcome"));
    if (!outcome)
        return executionFailed(script_service::failureText(outcome.error()));
    const QJsonObject object = outcome.value().toObject();
    if (const QJsonValue error = object.value(QStringLiteral("error")); error.isString())
        return executionFailed(error.toString());
    if (const QJsonValue result = object.value(QStringLiteral("result")); result.isString())
        return result.toString();
    return executionFailed(QStringLiteral("Unknown html-minifier-terser error."));
}
