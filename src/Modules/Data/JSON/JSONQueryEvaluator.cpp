#include "Modules/Data/JSON/JSONQueryEvaluator.h"

#include "Platform/ScriptEngine.h"

#include <QJsonArray>

namespace {

// Kept in the engine's global: documents parsed once and searched many times.
constexpr auto kHelperScript = R"JS(
var brindlexJSONQuery = (function () {
    var documents = Object.create(null);
    return {
        checkJSONPath: function (path) {
            jsonpath.JSONPath.toPathArray(path);
            return true;
        },
        jsonPath: function (path, text) {
            var result = jsonpath.query(JSON.parse(text), path);
            return Array.isArray(result) ? result : null;
        },
        parse: function (id, text) {
            documents[id] = JSON.parse(text);
            return true;
        },
        drop: function (ids) {
            for (var i = 0; i < ids.length; i++)
                delete documents[ids[i]];
            return true;
        },
        compile: function (expression) {
            jmespath.compile(expression);
            return true;
        },
        search: function (id, expression) {
            if (!(id in documents))
                throw new Error("The parsed document is no longer available.");
            var result = jmespath.search(documents[id], expression);
            return result === undefined ? null : result;
        }
    };
})();
)JS";

JSONQueryError errorFrom(const ScriptError &error)
{
    if (error.kind == ScriptError::Kind::Exception || error.kind == ScriptError::Kind::SyntaxError)
        return {error.message};
    return {error.description()};
}

// Quotes, brackets and parentheses of a JSONPath expression must pair up.
std::optional<QString> structuralProblem(const QString &path)
{
    if (path.trimmed().isEmpty())
        return QStringLiteral("The JSONPath expression is empty.");
    if (!path.trimmed().startsWith(u'$'))
        return QStringLiteral("A JSONPath expression starts with $.");
    QString open;
    QChar quote;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const QChar ch = path[i];
        if (!quote.isNull()) {
            if (ch == u'\\')
                ++i;
            else if (ch == quote)
                quote = QChar();
            continue;
        }
        if (ch == u'\'' || ch == u'"') {
            quote = ch;
        } else if (ch == u'[' || ch == u'(') {
            open.append(ch);
        } else if (ch == u']' || ch == u')') {
            const QChar expected = ch == u']' ? u'[' : u'(';
            if (open.isEmpty() || open.back() != expected)
                return QStringLiteral("Unexpected \"%1\" at character %2.").arg(ch).arg(i + 1);
            open.chop(1);
        }
    }
    if (!quote.isNull())
        return QStringLiteral("A quoted name is not closed.");
    if (!open.isEmpty())
        return QStringLiteral("\"%1\" is not closed.").arg(open.back());
    return std::nullopt;
}

} // namespace

JMESPathDocument::~JMESPathDocument()
{
    m_owner->scheduleDrop(m_id);
}

JSONQueryEvaluator &JSONQueryEvaluator::shared()
{
    // Never destroyed: the engine may live until the process ends.
    static auto *evaluator = new JSONQueryEvaluator();
    return *evaluator;
}

JSONQueryEvaluator::JSONQueryEvaluator()
{
    ScriptEngine::Options options;
    // Large documents take a while to parse and need room on the script heap.
    options.timeLimit = std::chrono::seconds(60);
    options.heapLimitBytes = std::size_t(3) << 30;
    m_engine = std::make_unique<ScriptEngine>(QString::fromLatin1(kQueueLabel), options);
}

JSONQueryEvaluator::~JSONQueryEvaluator() = default;

std::optional<JSONQueryError> JSONQueryEvaluator::loadIfNeeded()
{
    std::lock_guard lock(m_mutex);
    if (m_isLoaded)
        return std::nullopt;
    for (const char *resource : {":/scripts/jmespath.js", ":/scripts/jsonpath-plus.js"}) {
        if (const auto status = m_engine->evaluateResource(QString::fromLatin1(resource)); !status)
            return errorFrom(status.error());
    }
    if (const auto status = m_engine->evaluate(QString::fromUtf8(kHelperScript), QStringLiteral("query.js"));
        !status)
        return errorFrom(status.error());
    m_isLoaded = true;
    return std::nullopt;
}

void JSONQueryEvaluator::scheduleDrop(quint64 id)
{
    std::lock_guard lock(m_mutex);
    m_pendingDrops.push_back(id);
}

void JSONQueryEvaluator::dropPendingDocuments()
{
    std::vector<quint64> drops;
    {
        std::lock_guard lock(m_mutex);
        drops.swap(m_pendingDrops);
    }
    if (drops.empty())
        return;
    QJsonArray ids;
    for (const quint64 id : drops)
        ids.append(QString::number(id));
    (void)m_engine->callForJson(QStringLiteral("brindlexJSONQuery.drop"), {ids});
    m_engine->collectGarbage();
}

std::optional<QString> JSONQueryEvaluator::validateJSONPath(const QString &path)
{
    if (auto problem = structuralProblem(path))
        return problem;
    if (auto error = loadIfNeeded())
        return error->message;
    const auto checked = m_engine->callForJson(QStringLiteral("brindlexJSONQuery.checkJSONPath"), {path});
    if (!checked)
        return errorFrom(checked.error()).message;
    return std::nullopt;
}

ServiceResult<QList<QJsonValue>, JSONQueryError> JSONQueryEvaluator::evaluateJSONPath(const QString &path,
                                                                                     const QString &text)
{
    if (auto error = loadIfNeeded())
        return *error;
    dropPendingDocuments();
    const auto result = m_engine->callForJson(QStringLiteral("brindlexJSONQuery.jsonPath"), {path, text});
    if (!result)
        return errorFrom(result.error());
    if (!result.value().isArray())
        return JSONQueryError{QStringLiteral("JSONPath evaluation failed.")};
    const QJsonArray array = result.value().toArray();
    QList<QJsonValue> values;
    values.reserve(array.size());
    for (const QJsonValue &value : array)
        values.append(value);
    return values;
}

ServiceResult<std::shared_ptr<const JMESPathDocument>, JSONQueryError>
JSONQueryEvaluator::parseDocument(const QString &text)
{
    if (auto error = loadIfNeeded())
        return *error;
    dropPendingDocuments();
    quint64 id = 0;
    {
        std::lock_guard lock(m_mutex);
        id = m_nextDocumentID++;
    }
    const auto result = m_engine->callForJson(QStringLiteral("brindlexJSONQuery.parse"),
                                              {QString::number(id), text});
    if (!result)
        return errorFrom(result.error());
    return std::shared_ptr<const JMESPathDocument>(new JMESPathDocument(id, this));
}

ServiceResult<JMESPathExpression, JSONQueryError> JSONQueryEvaluator::compile(const QString &expression)
{
    if (auto error = loadIfNeeded())
        return *error;
    const auto result = m_engine->callForJson(QStringLiteral("brindlexJSONQuery.compile"), {expression});
    if (!result)
        return errorFrom(result.error());
    return JMESPathExpression{expression};
}

ServiceResult<QJsonValue, JSONQueryError> JSONQueryEvaluator::search(const JMESPathExpression &expression,
                                                                    const JMESPathDocument &document)
{
    if (auto error = loadIfNeeded())
        return *error;
    const auto result = m_engine->callForJson(QStringLiteral("brindlexJSONQuery.search"),
                                              {QString::number(document.id()), expression.text});
    if (!result)
        return errorFrom(result.error());
    if (result.value().isUndefined())
        return QJsonValue(QJsonValue::Null);
    return result.value();
}
