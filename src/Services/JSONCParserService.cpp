#include "Services/JSONCParserService.h"

#include "Platform/ScriptEngine.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>
#include <cstdint>

namespace {

// The module loader's part inside the context: the module map, `require` and registration.
// The map lives in the context, so a retried load keeps the modules loaded so far.
constexpr char16_t kLoaderScript[] = uR"js(
(function (g) {
    'use strict';
    var modules = Object.create(null);
    var has = function (name) { return Object.prototype.hasOwnProperty.call(modules, name); };
    var normalizeModuleId = function (id) {
        id = String(id);
        return id.indexOf('./') === 0 ? id.slice(2) : id;
    };
    g.__brindlexModuleMap = modules;
    g.require = function (id) {
        var name = normalizeModuleId(id);
        if (has(name))
            return modules[name];
        if (name.indexOf('/') < 0 && has('impl/' + name))
            return modules['impl/' + name];
        return undefined;
    };
    g.__brindlexRegisterModule = function (name, exportsGlobal) {
        var exported;
        if (exportsGlobal)
            exported = g[exportsGlobal];
        else if (typeof g.module === 'object' && g.module !== null)
            exported = g.module.exports;
        if (exported === undefined || exported === null)
            return false;
        modules[name] = exported;
        return true;
    };
    g.__brindlexHasModule = has;
})(this);
)js";

constexpr char16_t kModulePrelude[]
    = u"var module = { exports: {} }; var exports = module.exports;";

constexpr char16_t kFirstErrorScript[] = uR"js(
var jsonc = __brindlexModuleMap['main'];
function __jsonc_first_error(text) {
    var errors = [];
    try {
        jsonc.parse(text, errors);
    } catch (e) {
        return { message: String(e), offset: 0, code: 0 };
    }
    if (errors.length === 0)
        return null;
    var first = errors[0];
    return { message: jsonc.printParseErrorCode(first.error), offset: first.offset,
             code: first.error };
}
)js";

// ECMAScript ToInt32 of a number.
int toInt32(double number)
{
    if (!std::isfinite(number))
        return 0;
    double truncated = std::trunc(number);
    double modulo = std::fmod(truncated, 4294967296.0);
    if (modulo < 0)
        modulo += 4294967296.0;
    const auto bits = static_cast<std::uint32_t>(modulo);
    return static_cast<int>(static_cast<std::int32_t>(bits));
}

int int32Member(const QJsonObject &object, const QString &name)
{
    const QJsonValue value = object.value(name);
    if (value.isDouble())
        return toInt32(value.toDouble());
    if (value.isBool())
        return value.toBool() ? 1 : 0;
    return 0;
}

std::optional<QString> stringMember(const QJsonObject &object, const QString &name)
{
    const QJsonValue value = object.value(name);
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        return QString::number(value.toDouble(), 'g', 17);
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Null:
        return QStringLiteral("null");
    default:
        return std::nullopt;
    }
}

JSONCParserError scriptMissing()
{
    return {JSONCParserError::Kind::ScriptMissing, {}};
}

JSONCParserError moduleLoadFailed(QString text)
{
    return {JSONCParserError::Kind::ModuleLoadFailed, std::move(text)};
}

} // namespace

QString JSONCParserError::description() const
{
    switch (kind) {
    case Kind::ScriptMissing:
        return QStringLiteral("jsonc-parser script not found.");
    case Kind::ModuleLoadFailed:
        return text;
    }
    return text;
}

JSONCParserService::Configuration JSONCParserService::bundledConfiguration()
{
    Configuration configuration;
    // The bundle carries the library's scanner, string-intern, format, edit and parser modules.
    configuration.main = {QStringLiteral("main"),
                          {QStringLiteral(":/scripts/jsonc-parser.js")},
                          QStringLiteral("jsonc")};
    return configuration;
}

JSONCParserService &JSONCParserService::shared()
{
    // Never destroyed: the engine may live until the process ends.
    static auto *service = new JSONCParserService();
    return *service;
}

JSONCParserService::JSONCParserService(Configuration configuration)
    : m_configuration(std::move(configuration))
{ }

JSONCParserService::~JSONCParserService() = default;

QString JSONCParserService::normalizeModuleId(const QString &id)
{
    return id.startsWith(QLatin1String("./")) ? id.mid(2) : id;
}

QString JSONCParserService::friendlyMessage(int code, const QString &fallback)
{
    switch (code) {
    case 1:
        return QStringLiteral("Unexpected character.");
    case 2:
        return QStringLiteral("Invalid number format.");
    case 3:
        return QStringLiteral("Property name expected.");
    case 4:
        return QStringLiteral("Value expected.");
    case 5:
        return QStringLiteral("Missing colon between key and value.");
    case 6:
        return QStringLiteral("Missing comma between items.");
    case 7:
        return QStringLiteral("Missing closing brace '}'.");
    case 8:
        return QStringLiteral("Missing closing bracket ']'.");
    case 9:
        return QStringLiteral("Unexpected content after the end of the JSON value.");
    case 10:
        return QStringLiteral("Invalid comment token.");
    case 11:
        return QStringLiteral("Unexpected end of comment.");
    case 12:
        return QStringLiteral("Unexpected end of string.");
    case 13:
        return QStringLiteral("Unexpected end of number.");
    case 14:
        return QStringLiteral("Invalid unicode escape sequence.");
    case 15:
        return QStringLiteral("Invalid escape character.");
    case 16:
        return QStringLiteral("Invalid character.");
    default:
        return fallback;
    }
}

std::optional<JSONCParserError> JSONCParserService::loadModule(const QString &path,
                                                               const Module &module)
{
    if (!m_context) {
        m_context = std::make_unique<ScriptEngine>(
            QString::fromLatin1(kQueueLabel),
            script_service::engineOptions(m_configuration.timeLimit));
        if (ScriptStatus status = m_context->evaluate(QString::fromUtf16(kLoaderScript),
                                                      QStringLiteral("module-loader.js"));
            !status) {
            m_context.reset();
            return moduleLoadFailed(script_service::failureText(status.error()));
        }
    }
    if (ScriptStatus status = m_context->evaluate(QString::fromUtf16(kModulePrelude),
                                                  QStringLiteral("module-prelude.js"));
        !status)
        return moduleLoadFailed(script_service::failureText(status.error()));
    if (ScriptStatus status = m_context->evaluateResource(path); !status)
        return moduleLoadFailed(script_service::failureText(status.error()));

    const auto registered = m_context->callForJson(QStringLiteral("__brindlexRegisterModule"),
                                                   {module.id, module.exportsGlobal});
    if (!registered)
        return moduleLoadFailed(script_service::failureText(registered.error()));
    if (!registered.value().toBool())
        return moduleLoadFailed(QStringLiteral("Module exports not found for %1.").arg(module.id));
    return std::nullopt;
}

std::optional<JSONCParserError> JSONCParserService::loadIfNeeded()
{
    if (m_isLoaded)
        return std::nullopt;
    for (const Module &module : m_configuration.libraryModules) {
        const std::optional<QString> path = script_service::firstExisting(module.candidates);
        if (!path)
            return scriptMissing();
        if (auto failure = loadModule(*path, module))
            return failure;
    }
    const std::optional<QString> mainPath
        = script_service::firstExisting(m_configuration.main.candidates);
    if (!mainPath)
        return scriptMissing();
    if (auto failure = loadModule(*mainPath, m_configuration.main))
        return failure;

    const auto hasMain
        = m_context->callForJson(QStringLiteral("__brindlexHasModule"), {QStringLiteral("main")});
    if (!hasMain || !hasMain.value().toBool())
        return moduleLoadFailed(QStringLiteral("jsonc-parser main module not loaded."));
    if (ScriptStatus status = m_context->evaluate(QString::fromUtf16(kFirstErrorScript),
                                                  QStringLiteral("jsonc-first-error.js"));
        !status)
        return moduleLoadFailed(script_service::failureText(status.error()));
    m_isLoaded = true;
    return std::nullopt;
}

std::optional<JSONCParserService::ParseErrorInfo>
JSONCParserService::firstError(const QString &text)
{
    std::lock_guard lock(m_mutex);
    if (auto failure = loadIfNeeded())
        return ParseErrorInfo {failure->description(), 0, 0};
    if (!m_context || !m_context->hasFunction(QStringLiteral("__jsonc_first_error")))
        return std::nullopt;

    const auto result = m_context->callForJson(QStringLiteral("__jsonc_first_error"), {text});
    if (!result) // stopped by the time limit, or the library threw past its own guard
        return ParseErrorInfo {script_service::failureText(result.error()), 0, 0};
    const QJsonValue &value = result.value();
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const int code = int32Member(object, QStringLiteral("code"));
    const QString message
        = stringMember(object, QStringLiteral("message")).value_or(QStringLiteral("Invalid JSON"));
    const int offset = int32Member(object, QStringLiteral("offset"));
    return ParseErrorInfo {friendlyMessage(code, message), offset, code};
}
