#include "Modules/Data/JSON/JSONQueryTabModel.h"

#include "Modules/Data/JSON/JSONDocumentSession.h"
#include "Modules/Data/JSON/JSONTreeTabModel.h"
#include "Extensions/JSONValueWriter.h"
#include "Platform/SerialQueue.h"

#include <QJsonArray>
#include <QThreadPool>
#include <QTimer>

#include <cmath>

namespace JSONQueryEngines {

QString rawValue(JSONQueryEngine engine)
{
    return engine == JSONQueryEngine::jmesPath ? QStringLiteral("JMESPath") : QStringLiteral("JSONPath");
}

std::optional<JSONQueryEngine> fromRawValue(const QString &text)
{
    if (text == u"JSONPath")
        return JSONQueryEngine::jsonPath;
    if (text == u"JMESPath")
        return JSONQueryEngine::jmesPath;
    return std::nullopt;
}

} // namespace JSONQueryEngines

QString JSONQueryViewError::errorDescription() const
{
    if (kind == Kind::invalidUTF8)
        return QStringLiteral("The current document could not be read as UTF-8.");
    return message;
}

namespace {

using State = JSONQueryExecutionState;

QString trimmedText(const QString &text)
{
    return text.trimmed();
}

// A text holding an unpaired surrogate has no UTF-8 form.
bool isValidUTF16(const QString &text)
{
    const qsizetype length = text.size();
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t unit = text.at(i).unicode();
        if (QChar::isHighSurrogate(unit)) {
            if (i + 1 >= length || !QChar::isLowSurrogate(text.at(i + 1).unicode()))
                return false;
            ++i;
        } else if (QChar::isLowSurrogate(unit)) {
            return false;
        }
    }
    return true;
}

} // namespace

JSONQueryTabModel::JSONQueryTabModel(JSONDocumentSession *session, Bindings bindings, QObject *parent)
    : QObject(parent), m_session(session), m_bindings(std::move(bindings))
{
    if (session)
        connect(session, &JSONDocumentSession::snapshotVersionChanged, this,
                &JSONQueryTabModel::snapshotVersionChanged);
}

JSONQueryTabModel::~JSONQueryTabModel() = default;

JSONQueryEngine JSONQueryTabModel::selectedEngine() const
{
    return m_bindings.engine ? m_bindings.engine() : JSONQueryEngine::jsonPath;
}

void JSONQueryTabModel::setSelectedEngine(JSONQueryEngine engine)
{
    if (engine == selectedEngine())
        return;
    if (m_bindings.setEngine)
        m_bindings.setEngine(engine);
    engineChanged();
    Q_EMIT queryChanged();
}

QString JSONQueryTabModel::activeQuery() const
{
    return m_bindings.query ? m_bindings.query(selectedEngine()) : QString();
}

void JSONQueryTabModel::setActiveQuery(const QString &text)
{
    if (text == activeQuery())
        return;
    if (m_bindings.setQuery)
        m_bindings.setQuery(selectedEngine(), text);
    Q_EMIT queryChanged();
    Q_EMIT changed();
}

bool JSONQueryTabModel::canRun() const
{
    return !trimmedText(activeQuery()).isEmpty();
}

void JSONQueryTabModel::engineChanged()
{
    if (m_executionState.kind == State::Kind::running)
        return;
    m_executionState = {};
    m_result.clear();
    Q_EMIT changed();
}

void JSONQueryTabModel::snapshotVersionChanged(qint64 version)
{
    if (m_parsedDocumentRevision && *m_parsedDocumentRevision == version)
        return;
    m_parsedDocumentRevision.reset();
    m_parsedDocument.reset();
    m_compiledJMESPathQuery.clear();
    m_compiledJMESExpression.reset();
}

void JSONQueryTabModel::runQuery()
{
    const QString query = trimmedText(activeQuery());
    if (query.isEmpty())
        return;
    const QString source = m_session ? m_session->currentTextSnapshot() : QString();
    if (trimmedText(source).isEmpty()) {
        m_executionState = {State::Kind::failed, QStringLiteral("The JSON document is empty.")};
        m_result.clear();
        Q_EMIT changed();
        return;
    }
    m_executionState = {State::Kind::running, {}};
    m_result.clear();
    const QUuid taskID = QUuid::createUuid();
    m_runningTaskID = taskID;
    m_showLoadingIndicator = false;
    m_loadingIndicatorShownAt.reset();

    const qint64 revision = m_session ? m_session->snapshotVersion() : 0;
    std::shared_ptr<const JMESPathDocument> keptDocument;
    if (m_parsedDocumentRevision && *m_parsedDocumentRevision == revision)
        keptDocument = m_parsedDocument;
    const JSONQueryEngine engine = selectedEngine();
    const QString compiledQuery = m_compiledJMESPathQuery;
    const std::optional<JMESPathExpression> compiledExpression = m_compiledJMESExpression;
    Q_EMIT changed();

    QTimer::singleShot(loadingIndicatorDelayMs, this, [this, taskID] {
        if (m_runningTaskID == taskID && m_executionState.kind == State::Kind::running) {
            m_showLoadingIndicator = true;
            m_loadingIndicatorShownAt = JSONTreeTabModel::mediaClock();
            Q_EMIT changed();
        }
    });

    QPointer<JSONQueryTabModel> guard(this);
    QThreadPool::globalInstance()->start([=] {
        Outcome outcome;
        outcome.engine = engine;
        outcome.revision = revision;
        outcome.trimmedQuery = query;
        outcome.document = keptDocument;
        JSONQueryEvaluator &evaluator = JSONQueryEvaluator::shared();
        const auto fail = [&](const QString &message) {
            outcome.succeeded = false;
            outcome.failure = message;
        };
        if (engine == JSONQueryEngine::jsonPath) {
            if (const auto problem = evaluator.validateJSONPath(query)) {
                fail(JSONQueryViewError{JSONQueryViewError::Kind::invalidQuery, *problem}.errorDescription());
            } else if (auto matches = evaluator.evaluateJSONPath(query, source); !matches) {
                fail(matches.error().description());
            } else {
                outcome.succeeded = true;
                outcome.output = encodeQueryResult(matches.value());
            }
        } else {
            std::shared_ptr<const JMESPathDocument> document = keptDocument;
            if (!document) {
                if (!isValidUTF16(source)) {
                    fail(JSONQueryViewError{JSONQueryViewError::Kind::invalidUTF8, {}}.errorDescription());
                } else if (auto parsed = evaluator.parseDocument(source); !parsed) {
                    fail(parsed.error().description());
                } else {
                    document = parsed.value();
                    outcome.parsedDocument = true;
                }
            }
            std::optional<JMESPathExpression> expression;
            if (document) {
                if (compiledExpression && compiledQuery == query) {
                    expression = compiledExpression;
                } else if (auto compiled = evaluator.compile(query); !compiled) {
                    fail(compiled.error().description());
                } else {
                    expression = compiled.value();
                    outcome.compiledExpression = true;
                }
            }
            if (document && expression) {
                if (auto value = evaluator.search(*expression, *document); !value) {
                    fail(value.error().description());
                } else if (auto encoded = encodeSingleResult(value.value()); !encoded) {
                    fail(encoded.error().errorDescription());
                } else {
                    outcome.succeeded = true;
                    outcome.output = encoded.value();
                    outcome.document = document;
                    outcome.expression = expression;
                }
            }
        }
        runOnMainThread([guard, taskID, outcome = std::move(outcome)]() mutable {
            if (guard)
                guard->receive(taskID, std::move(outcome));
        });
    });
}

void JSONQueryTabModel::stopQuery()
{
    m_runningTaskID = QUuid::createUuid();
    m_executionState = {};
    m_result.clear();
    m_showLoadingIndicator = false;
    m_loadingIndicatorShownAt.reset();
    Q_EMIT changed();
}

void JSONQueryTabModel::receive(const QUuid &taskID, Outcome outcome)
{
    if (m_runningTaskID != taskID)
        return;
    finish(taskID, std::move(outcome));
}

void JSONQueryTabModel::finish(const QUuid &taskID, Outcome outcome)
{
    if (m_showLoadingIndicator && m_loadingIndicatorShownAt) {
        const double remaining = *m_loadingIndicatorShownAt + loadingIndicatorMinimumSeconds
                                 - JSONTreeTabModel::mediaClock();
        if (remaining > 0) {
            QTimer::singleShot(int(std::ceil(remaining * 1000.0)), this,
                               [this, taskID, outcome = std::move(outcome)]() mutable {
                                   if (m_runningTaskID == taskID)
                                       complete(std::move(outcome));
                               });
            return;
        }
    }
    complete(std::move(outcome));
}

void JSONQueryTabModel::complete(Outcome outcome)
{
    if (outcome.succeeded) {
        if (outcome.document) {
            m_parsedDocumentRevision = outcome.revision;
            m_parsedDocument = outcome.document;
        }
        if (outcome.engine == JSONQueryEngine::jmesPath && outcome.expression) {
            m_compiledJMESPathQuery = outcome.trimmedQuery;
            m_compiledJMESExpression = outcome.expression;
        }
        m_documentsParsed += outcome.parsedDocument ? 1 : 0;
        m_expressionsCompiled += outcome.compiledExpression ? 1 : 0;
        m_executionState = {State::Kind::succeeded, {}};
        m_result = outcome.output;
    } else {
        m_executionState = {State::Kind::failed, outcome.failure};
        m_result.clear();
    }
    m_showLoadingIndicator = false;
    m_loadingIndicatorShownAt.reset();
    Q_EMIT changed();
}

QString JSONQueryTabModel::encodeQueryResult(const QList<QJsonValue> &matches)
{
    QJsonArray array;
    for (const QJsonValue &match : matches)
        array.append(match.isUndefined() ? QJsonValue(QJsonValue::Null) : match);
    return JSONValueWriter::write(array, JSONValueWriter::Style::pretty);
}

ServiceResult<QString, JSONQueryViewError> JSONQueryTabModel::encodeSingleResult(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined: return QStringLiteral("null");
    case QJsonValue::String: return encodeJSONFragment(value);
    case QJsonValue::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: return encodeJSONFragment(value);
    case QJsonValue::Array:
    case QJsonValue::Object: return JSONValueWriter::write(value, JSONValueWriter::Style::pretty);
    }
    return JSONQueryViewError{JSONQueryViewError::Kind::executionFailed,
                              QStringLiteral("The query returned an unsupported result type.")};
}

QString JSONQueryTabModel::encodeJSONFragment(const QJsonValue &value)
{
    const QString list = JSONValueWriter::write(QJsonArray{value}, JSONValueWriter::Style::compact);
    return list.mid(1, list.size() - 2);
}
