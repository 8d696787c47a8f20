#include "Services/JSONRepairService.h"

#include "Platform/ScriptEngine.h"

QString JSONRepairError::description() const
{
    switch (kind) {
    case Kind::ScriptMissing:
        return QStringLiteral("Repair script not found.");
    case Kind::FunctionMissing:
        return QStringLiteral("Repair function not available.");
    case Kind::ExecutionFailed:
    case Kind::ReadFailed:
        return text;
    }
    return text;
}

JSONRepairService::Configuration JSONRepairService::bundledConfiguration()
{
    return {{QStringLiteral(":/scripts/jsonrepair.js")}, script_service::kDefaultTimeLimit};
}

JSONRepairService &JSONRepairService::shared()
{
    static auto *service = new JSONRepairService(); // lives until the process ends
    return *service;
}

JSONRepairService::JSONRepairService(Configuration configuration)
    : m_configuration(std::move(configuration))
{ }

JSONRepairService::~JSONRepairService() = default;

std::optional<JSONRepairError> JSONRepairService::loadIfNeeded()
{
    if (m_isLoaded)
        return std::nullopt;
    const std::optional<QString> path
        = script_service::firstExisting(m_configuration.scriptCandidates);
    if (!path)
        return JSONRepairError {JSONRepairError::Kind::ScriptMissing, {}};
    auto context = std::make_unique<ScriptEngine>(
        QString::fromLatin1(kQueueLabel), script_service::engineOptions(m_configuration.timeLimit));
    // What the script throws while it loads is not examined: the function it should have
    // defined is looked up at each call instead.
    if (ScriptStatus status = context->evaluateResource(*path);
        !status && script_service::isReadFailure(status.error()))
        return JSONRepairError {JSONRepairError::Kind::ReadFailed, status.error().description()};
    m_context = std::move(context);
    m_isLoaded = true;
    return std::nullopt;
}

ServiceResult<QString, JSONRepairError> JSONRepairService::repairUnlocked(const QString &text)
{
    QString function;
    if (m_context) {
        if (m_context->hasFunction(QStringLiteral("jsonrepair")))
            function = QStringLiteral("jsonrepair");
        else if (m_context->hasFunction(QStringLiteral("JSONRepair.jsonrepair")))
            function = QStringLiteral("JSONRepair.jsonrepair");
    }
    if (function.isEmpty())
        return JSONRepairError {JSONRepairError::Kind::FunctionMissing, {}};

    auto result = m_context->callForText(function, {text});
    if (!result)
        return JSONRepairError {JSONRepairError::Kind::ExecutionFailed,
                                script_service::failureText(result.error())};
    if (!result.value())
        return JSONRepairError {JSONRepairError::Kind::ExecutionFailed,
                                QStringLiteral("Unknown repair error.")};
    return *std::move(result).value();
}

ServiceResult<QString, JSONRepairError> JSONRepairService::repair(const QString &text)
{
    std::lock_guard lock(m_mutex);
    if (auto failure = loadIfNeeded())
        return *failure;
    return repairUnlocked(text);
}

JSONRepairService::RepairCheck JSONRepairService::canRepair(const QString &text)
{
    std::lock_guard lock(m_mutex);
    if (auto failure = loadIfNeeded())
        return {false, failure->description()};
    const auto result = repairUnlocked(text);
    if (!result)
        return {false, result.error().description()};
    return {true, std::nullopt};
}
