#include "Modules/Data/JSON/JSONTreeTabModel.h"

#include "Modules/Data/JSON/JSONDocumentSession.h"
#include "Modules/Data/JSON/JSONTreeSourceParser.h"
#include "Platform/SerialQueue.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QThreadPool>

#include <charconv>
#include <cmath>

namespace {

// Parse failures while the user types are routine; shown only when this category is enabled.
Q_LOGGING_CATEGORY(lcJSONTree, "brindlex.json.tree", QtWarningMsg)


bool isBlank(const QString &text)
{
    for (const QChar ch : text) {
        if (!ch.isSpace())
            return false;
    }
    return true;
}

// One step from a container to a child: an array position, or a member name with the count of
// earlier members of the same name (duplicate keys stay apart).
struct PathStep
{
    bool isIndex = false;
    qint64 index = 0;
    QString key;
    qint64 occurrence = 0;
};

std::vector<PathStep> stepsTo(const JSONTreeDocument &document, qint64 id)
{
    std::vector<PathStep> steps;
    qint64 current = id;
    while (const auto parent = document.parentID(current)) {
        PathStep step;
        if (document.type(*parent) == JSONType::array) {
            step.isIndex = true;
            step.index = document.arrayIndex(current).value_or(0);
        } else {
            step.key = document.key(current).value_or(QString());
            document.forEachChild(*parent, [&](qint64 sibling) {
                if (sibling < current && document.key(sibling) == step.key)
                    ++step.occurrence;
            });
        }
        steps.push_back(std::move(step));
        current = *parent;
    }
    return {steps.rbegin(), steps.rend()};
}

std::optional<qint64> follow(const JSONTreeDocument &document, const std::vector<PathStep> &steps)
{
    qint64 current = JSONTreeDocument::rootID;
    for (const PathStep &step : steps) {
        std::optional<qint64> next;
        const JSONType type = document.type(current);
        if (step.isIndex && type == JSONType::array) {
            document.forEachChild(current, [&](qint64 child) {
                if (!next && document.arrayIndex(child) == step.index)
                    next = child;
            });
        } else if (!step.isIndex && type == JSONType::object) {
            qint64 seen = 0;
            document.forEachChild(current, [&](qint64 child) {
                if (!next && document.key(child) == step.key && seen++ == step.occurrence)
                    next = child;
            });
        }
        if (!next)
            return std::nullopt;
        current = *next;
    }
    return current;
}

} // namespace

JSONTreeTabModel::JSONTreeTabModel(JSONDocumentSession *session,
                                   std::function<void(const QString &)> onPersistText, QObject *parent)
    : QObject(parent), m_session(session), m_onPersistText(std::move(onPersistText))
{
    m_editQuietTimer.setSingleShot(true);
    m_editQuietTimer.setInterval(editQuietPeriodMs);
    connect(&m_editQuietTimer, &QTimer::timeout, this, &JSONTreeTabModel::editVersionQuiet);
    if (session) {
        connect(session, &JSONDocumentSession::documentVersionChanged, this,
                &JSONTreeTabModel::documentVersionChanged);
        connect(session, &JSONDocumentSession::isDirtyChanged, this, &JSONTreeTabModel::dirtyChanged);
        connect(session, &JSONDocumentSession::editVersionChanged, this,
                [this] { m_editQuietTimer.start(); });
    }
}

JSONTreeTabModel::~JSONTreeTabModel() = default;

double JSONTreeTabModel::mediaClock()
{
    static const QElapsedTimer clock = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return double(clock.nsecsElapsed()) / 1e9;
}

void JSONTreeTabModel::appear()
{
    const QString text = initialSourceText();
    if (shouldAutoPreview(text))
        syncTreePreview(text);
}

void JSONTreeTabModel::disappear()
{
    ++m_parseRequestID;
    m_isLoading = false;
    m_showLoadingIndicator = false;
    m_isPreviewStale = false;
    m_loadingIndicatorShownAt.reset();
    m_treeDocument.reset();
    m_parseError.reset();
    m_inspectedEntry.reset();
    m_selection.reset();
    m_suppressedPreviewEditVersion.reset();
    m_collapsedNodes.clear();
    m_editQuietTimer.stop();
    Q_EMIT changed();
}

void JSONTreeTabModel::setSelection(std::optional<qint64> selection)
{
    if (m_selection == selection)
        return;
    m_selection = selection;
    Q_EMIT changed();
}

void JSONTreeTabModel::setCollapsedNodes(const QSet<qint64> &nodes)
{
    if (m_collapsedNodes == nodes)
        return;
    m_collapsedNodes = nodes;
    Q_EMIT changed();
}

JSONTreeTabModel::Overlay JSONTreeTabModel::overlay() const
{
    if (m_parseError)
        return Overlay::invalidJSON;
    if (m_isLoading && m_showLoadingIndicator)
        return Overlay::loading;
    if (!m_treeDocument && isAutoPreviewDisabled() && !m_isLoading)
        return Overlay::largeDocument;
    return Overlay::none;
}

bool JSONTreeTabModel::isAutoPreviewDisabled() const
{
    return m_session && m_session->committedText().size() > autoPreviewLimit;
}

bool JSONTreeTabModel::shouldAutoPreview(const QString &text)
{
    return text.size() <= autoPreviewLimit;
}

QString JSONTreeTabModel::currentSourceText() const
{
    return m_session ? m_session->currentTextSnapshot() : QString();
}

QString JSONTreeTabModel::initialSourceText() const
{
    if (!m_session)
        return {};
    return m_session->isDirty() ? currentSourceText() : m_session->committedText();
}

void JSONTreeTabModel::closeInspector()
{
    if (!m_inspectedEntry && !m_selection)
        return;
    m_inspectedEntry.reset();
    m_selection.reset();
    Q_EMIT changed();
}

void JSONTreeTabModel::syncTreePreview(const QString &text)
{
    closeInspector();
    m_isPreviewStale = false;
    parseJSON(text);
}

void JSONTreeTabModel::refreshPreview()
{
    closeInspector();
    syncTreePreview(initialSourceText());
}

void JSONTreeTabModel::cancelPreviewLoad()
{
    ++m_parseRequestID;
    m_isLoading = false;
    m_showLoadingIndicator = false;
    m_loadingIndicatorShownAt.reset();
    m_parseError.reset();
    Q_EMIT changed();
}

void JSONTreeTabModel::parseJSON(const QString &text)
{
    m_parsedText = text;
    if (isBlank(text)) {
        ++m_parseRequestID;
        m_isLoading = false;
        m_showLoadingIndicator = false;
        m_isPreviewStale = false;
        m_treeDocument.reset();
        m_parseError.reset();
        Q_EMIT changed();
        return;
    }
    const qint64 requestID = ++m_parseRequestID;
    m_isLoading = true;
    m_showLoadingIndicator = false;
    const bool hadCollapsedNodes = !m_collapsedNodes.isEmpty();
    const qint64 revision = m_session ? m_session->snapshotVersion() : -1;
    Q_EMIT changed();

    QTimer::singleShot(loadingIndicatorDelayMs, this, [this, requestID] {
        if (m_parseRequestID == requestID && m_isLoading) {
            m_showLoadingIndicator = true;
            m_loadingIndicatorShownAt = mediaClock();
            Q_EMIT changed();
        }
    });

    QPointer<JSONTreeTabModel> guard(this);
    QThreadPool::globalInstance()->start([guard, text, requestID, hadCollapsedNodes, revision] {
        ParseOutcome outcome;
        auto result = JSONTreeSourceParser::parse(text);
        if (result) {
            outcome.document = std::move(result).value();
            if (hadCollapsedNodes)
                outcome.survivingIDs = outcome.document->collectNodeIds(JSONTreeDocument::rootID);
        } else {
            const QString description = result.error().description();
            const auto offset = parseFailureOffset(description);
            const QString context = offset ? makeParseFailureContext(text, *offset)
                                           : QStringLiteral("offset unavailable");
            qCDebug(lcJSONTree).noquote() << QStringLiteral("JSONTreeTabView.parseJSON failed requestID=%1 "
                                                "length=%2 revision=%3 error=%4 context=%5")
                                     .arg(requestID)
                                     .arg(text.size())
                                     .arg(revision)
                                     .arg(description, context);
            outcome.failure = description;
        }
        runOnMainThread([guard, requestID, outcome = std::move(outcome)]() mutable {
            if (guard)
                guard->receiveParse(requestID, std::move(outcome));
        });
    });
}

void JSONTreeTabModel::receiveParse(qint64 requestID, ParseOutcome outcome)
{
    if (m_parseRequestID != requestID)
        return;
    if (m_showLoadingIndicator && m_loadingIndicatorShownAt) {
        const double remaining = *m_loadingIndicatorShownAt + loadingIndicatorMinimumSeconds - mediaClock();
        if (remaining > 0) {
            QTimer::singleShot(int(std::ceil(remaining * 1000.0)), this,
                               [this, requestID, outcome = std::move(outcome)]() mutable {
                                   if (m_parseRequestID == requestID)
                                       applyParse(std::move(outcome));
                               });
            return;
        }
    }
    applyParse(std::move(outcome));
}

void JSONTreeTabModel::applyParse(ParseOutcome outcome)
{
    m_isLoading = false;
    m_showLoadingIndicator = false;
    m_loadingIndicatorShownAt.reset();
    const bool succeeded = outcome.document.has_value();
    m_treeDocument = std::move(outcome.document);
    ++m_treeVersion;
    m_isPreviewStale = false;
    m_parseError = outcome.failure;
    if (!succeeded)
        m_collapsedNodes.clear();
    else if (!m_collapsedNodes.isEmpty())
        m_collapsedNodes.intersect(outcome.survivingIDs);
    Q_EMIT changed();
}

void JSONTreeTabModel::documentVersionChanged()
{
    const QString text = m_session ? m_session->committedText() : QString();
    closeInspector();
    if (shouldAutoPreview(text)) {
        syncTreePreview(text);
    } else {
        cancelPreviewLoad();
        m_treeDocument.reset();
        m_isPreviewStale = false;
        Q_EMIT changed();
    }
}

void JSONTreeTabModel::dirtyChanged()
{
    if (!m_session)
        return;
    if (m_suppressedPreviewEditVersion && *m_suppressedPreviewEditVersion == m_session->editVersion())
        return;
    if (m_session->isDirty() && isAutoPreviewDisabled() && m_treeDocument) {
        m_isPreviewStale = true;
        Q_EMIT changed();
    }
}

void JSONTreeTabModel::editVersionQuiet()
{
    if (!m_session)
        return;
    // A save within the quiet time leaves the document clean before this runs: the tree still
    // has to catch up with the text that was saved.
    const bool clean = !m_session->isDirty();
    const QString &committed = m_session->committedText();
    const bool treeShowsCommitted = committed.size() == m_parsedText.size()
                                    && (committed.constData() == m_parsedText.constData() || committed == m_parsedText);
    if (clean && (m_parsedText.isNull() || treeShowsCommitted))
        return;
    if (m_suppressedPreviewEditVersion && *m_suppressedPreviewEditVersion == m_session->editVersion()) {
        m_suppressedPreviewEditVersion.reset();
        Q_EMIT changed();
        return;
    }
    if (!isAutoPreviewDisabled()) {
        syncTreePreview(clean ? committed : currentSourceText());
    } else if (m_treeDocument) {
        m_isPreviewStale = true;
        Q_EMIT changed();
    }
}

void JSONTreeTabModel::inspectNode(qint64 id)
{
    if (!m_treeDocument || !m_treeDocument->isValidID(id))
        return;
    m_inspectedEntry = JSONInspectorEntry::make(id, *m_treeDocument);
    Q_EMIT changed();
}

void JSONTreeTabModel::handleSaveStringEdit(const JSONInspectorEntry &entry, const QString &text)
{
    applyValueEdit(entry, u'"' + escapeJSONString(text) + u'"', JSONType::string);
}

void JSONTreeTabModel::handleSaveNumberEdit(const JSONInspectorEntry &entry, double value)
{
    // Infinity and not-a-number have no JSON text; the inspector does not offer them.
    if (!std::isfinite(value))
        return;
    applyValueEdit(entry, numberText(value), JSONType::number);
}

void JSONTreeTabModel::handleSaveBoolEdit(const JSONInspectorEntry &entry, bool value)
{
    applyValueEdit(entry, value ? QStringLiteral("true") : QStringLiteral("false"), JSONType::boolean);
}

void JSONTreeTabModel::handleSaveNullEdit(const JSONInspectorEntry &entry)
{
    applyValueEdit(entry, QStringLiteral("null"), JSONType::null);
}

void JSONTreeTabModel::applyValueEdit(const JSONInspectorEntry &requested, const QString &replacement,
                                      JSONType newType)
{
    if (!requested.valueRange)
        return;
    JSONInspectorEntry entry = requested;
    const auto bridge = m_session ? m_session->editorBridge() : nullptr;
    QString liveText;
    if (m_session)
        liveText = bridge ? m_session->currentTextSnapshot() : m_session->committedText();

    // The range was taken from the preview; it may be written only while the document is still
    // the text the preview was parsed from. Otherwise the value is looked up afresh.
    if (m_session && m_treeDocument && liveText != m_treeDocument->source()) {
        const auto refreshed = reparseForEdit(entry, liveText);
        if (!refreshed)
            return;
        entry = *refreshed;
    }
    const TextRange oldRange = *entry.valueRange;

    m_suppressedPreviewEditVersion = m_session ? m_session->editVersion() + 1 : 1;
    if (bridge) {
        bridge->applyTextEdit(oldRange, replacement);
    } else if (m_session && m_onPersistText && oldRange.end() <= liveText.size()) {
        // Without a live editor the document itself takes the edit.
        QString edited = liveText;
        edited.replace(oldRange.location, oldRange.length, replacement);
        m_onPersistText(edited);
    }
    patchPreviewValue(entry, oldRange, replacement, {oldRange.location, replacement.size()}, newType);
}

std::optional<JSONInspectorEntry> JSONTreeTabModel::reparseForEdit(const JSONInspectorEntry &entry,
                                                                   const QString &liveText)
{
    const std::vector<PathStep> steps = m_treeDocument && m_treeDocument->isValidID(entry.id)
                                            ? stepsTo(*m_treeDocument, entry.id)
                                            : std::vector<PathStep>{};
    auto parsed = JSONTreeSourceParser::parse(liveText);
    ++m_parseRequestID; // a parse in flight would bring an older text
    m_isLoading = false;
    m_showLoadingIndicator = false;
    m_loadingIndicatorShownAt.reset();
    if (!parsed) {
        // The document no longer parses: nothing is written, and the outline says it is old.
        m_isPreviewStale = true;
        Q_EMIT changed();
        return std::nullopt;
    }
    JSONTreeDocument document = std::move(parsed).value();
    const auto found = follow(document, steps);
    m_treeDocument = document;
    ++m_treeVersion;
    m_isPreviewStale = false;
    m_parseError.reset();
    if (!m_collapsedNodes.isEmpty())
        m_collapsedNodes.intersect(document.collectNodeIds(JSONTreeDocument::rootID));
    if (!found || document.hasChildren(*found)) {
        m_inspectedEntry.reset();
        m_selection.reset();
        Q_EMIT changed();
        return std::nullopt;
    }
    JSONInspectorEntry refreshed = JSONInspectorEntry::make(*found, document);
    if (m_inspectedEntry && m_inspectedEntry->id == entry.id) {
        m_inspectedEntry = refreshed;
        m_selection = *found;
    }
    Q_EMIT changed();
    return refreshed;
}

void JSONTreeTabModel::patchPreviewValue(const JSONInspectorEntry &entry, TextRange oldRange,
                                         const QString &replacement, TextRange newRange, JSONType newType)
{
    if (!m_treeDocument)
        return;
    auto patched = m_treeDocument->replacingValue(entry.id, oldRange, replacement, newRange, newType);
    if (!patched)
        return;
    m_treeDocument = std::move(*patched);
    ++m_treeVersion;
    m_isPreviewStale = false;
    if (m_inspectedEntry && m_inspectedEntry->id == entry.id)
        m_inspectedEntry = JSONInspectorEntry::make(entry.id, *m_treeDocument);
    Q_EMIT changed();
}

QString JSONTreeTabModel::escapeJSONString(const QString &text)
{
    static constexpr char16_t hex[] = u"0123456789abcdef";
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar ch : text) {
        switch (ch.unicode()) {
        case u'\\': out.append(u"\\\\"); break;
        case u'"': out.append(u"\\\""); break;
        case u'\n': out.append(u"\\n"); break;
        case u'\r': out.append(u"\\r"); break;
        case u'\t': out.append(u"\\t"); break;
        default:
            if (ch.unicode() < 0x20) {
                out.append(u"\\u00");
                out.append(QChar(hex[ch.unicode() >> 4]));
                out.append(QChar(hex[ch.unicode() & 0xF]));
            } else {
                out.append(ch);
            }
        }
    }
    return out;
}

QString JSONTreeTabModel::numberText(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

std::optional<qint64> JSONTreeTabModel::parseFailureOffset(const QString &description)
{
    const qsizetype open = description.lastIndexOf(u'(');
    const qsizetype close = description.lastIndexOf(u')');
    if (open < 0 || close < 0 || open >= close)
        return std::nullopt;
    const QStringList pieces = description.mid(open + 1, close - open - 1).split(u',', Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    QString last = pieces.last();
    // Trim spaces and tabs but not line ends.
    while (!last.isEmpty() && last.front().isSpace() && last.front() != u'\n' && last.front() != u'\r')
        last.remove(0, 1);
    while (!last.isEmpty() && last.back().isSpace() && last.back() != u'\n' && last.back() != u'\r')
        last.chop(1);
    if (last.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 value = last.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

QString JSONTreeTabModel::makeParseFailureContext(const QString &text, qsizetype offset)
{
    const qsizetype clamped = std::clamp<qsizetype>(offset, 0, text.size());
    const qsizetype snippetStart = std::max<qsizetype>(0, clamped - 120);
    QString snippet = text.mid(snippetStart, 240);
    snippet.replace(u'\n', QStringLiteral("\\n"));
    QString character;
    if (clamped >= text.size()) {
        character = QStringLiteral("<eof>");
    } else if (text.at(clamped) == u'\n') {
        character = QStringLiteral("\\n");
    } else if (text.at(clamped) == u'\t') {
        character = QStringLiteral("\\t");
    } else {
        character = text.at(clamped);
    }
    const JSONLineColumn position = JSONTextPosition::lineColumn(text, clamped);
    return QStringLiteral("offset=%1 line=%2 column=%3 char=%4 snippet=%5")
        .arg(clamped)
        .arg(position.line)
        .arg(position.column)
        .arg(character, snippet);
}
