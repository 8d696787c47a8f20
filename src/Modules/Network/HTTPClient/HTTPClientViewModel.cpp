#include "Modules/Network/HTTPClient/HTTPClientViewModel.h"

#include "Components/TextPatterns/TextLines.h"
#include "Modules/Network/HTTPClient/HTTPClient.h"
#include "Modules/Network/HTTPClient/HTTPRequestParser.h"
#include "Platform/UserDefaults.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThreadPool>
#include <QTimer>

#include <cstdio>

namespace {

const QString kDidLoadDemo = QStringLiteral("http.didLoadDemo");
const QString kRecentEnvs = QStringLiteral("http.recentEnvs");

} // namespace

const DocumentDescription &HTTPClientViewModel::description()
{
    static const DocumentDescription described = [] {
        DocumentDescription d = DocumentDescription::forTool(Module::httpClient, QStringLiteral("http"),
                                                             QStringLiteral("HTTP"), QStringLiteral("http"),
                                                             RecentList::HTTPClient);
        d.untitledTitle = QStringLiteral("HTTP Client (Untitled Draft)");
        // An untitled text is a scratch pad: its edits are never marked.
        d.untitledTitleShowsEdits = false;
        // The window menus offer no find for request files.
        d.offersFind = false;
        d.openPanelTitle = QStringLiteral("Open HTTP Request File");
        d.savePanelTitle = QStringLiteral("Save HTTP Request File");
        d.openFilters = {QStringLiteral("HTTP request files (*.http *.rest *.txt)")};
        d.saveFilters = {QStringLiteral("All files (*)")};
        return d;
    }();
    return described;
}

QString HTTPClientViewModel::demoText()
{
    static const QString text = DocumentSession::readDocument(QString::fromLatin1(demoResource),
                                                              DocumentDescription::standardMaximumFileSize)
                                    .text.value_or(QString());
    return text;
}

HTTPClientViewModel::HTTPClientViewModel(QString windowID, DocumentHost *host, QObject *parent)
    : HTTPClientViewModel(std::move(windowID), host, UserDefaults::standard(), HTTPClient::shared(),
                          parent)
{
}

HTTPClientViewModel::HTTPClientViewModel(QString windowID, DocumentHost *host, UserDefaults &defaults,
                                         HTTPClient &client, QObject *parent)
    : QObject(parent), m_defaults(defaults), m_client(client)
{
    DocumentHooks hooks;
    hooks.liveText = [this] { return m_liveText ? m_liveText() : TextSnapshot(m_session->storedText()); };
    // Only edits of an open file are worth a question; an untitled text is replaced without one.
    hooks.holdsNothingToLose = [this] { return !(m_session->currentFilePath() && m_session->isDirty()); };
    hooks.willReplaceText = [this] { m_isReplacingText = true; };
    hooks.didReplaceText = [this](const QString &) {
        m_isReplacingText = false;
        // A new document or file: earlier responses belong to the old one.
        m_currentRequest.reset();
        m_currentResponse.reset();
        m_responseCache.clear();
        present();
    };
    m_session = new DocumentSession(description(), std::move(windowID), host, defaults, std::move(hooks), this);
    connect(m_session, &DocumentSession::changed, this, &HTTPClientViewModel::changed);
    connect(m_session, &DocumentSession::editorTextReplaced, this, &HTTPClientViewModel::editorTextReplaced);
}

HTTPClientViewModel::~HTTPClientViewModel()
{
    delete m_currentRun.data();
}

void HTTPClientViewModel::appear()
{
    m_session->appear();
    if (!didLoadDemo() && m_session->storedText().isEmpty()) {
        const QString demo = demoText();
        if (!demo.isEmpty()) {
            m_session->replaceText(demo, false);
            m_defaults.setBool(kDidLoadDemo, true);
        }
    }
    const std::optional<QByteArray> stored = m_defaults.data(kRecentEnvs);
    const QJsonDocument document = QJsonDocument::fromJson(stored.value_or(QByteArray()));
    if (document.isArray()) {
        QStringList paths;
        for (const QJsonValue &value : document.array())
            if (value.isString())
                paths.append(value.toString());
        m_recentEnvs = paths;
        if (m_selectedEnvPath == QLatin1String(noEnvironment) && !m_recentEnvs.isEmpty())
            selectEnvironment(m_recentEnvs.front());
    }
    Q_EMIT changed();
}

bool HTTPClientViewModel::didLoadDemo() const
{
    return m_defaults.boolValue(kDidLoadDemo, false);
}

HTTPLayoutMode HTTPClientViewModel::layoutMode() const
{
    return m_defaults.string(key("layoutMode")) == QStringLiteral("vertical") ? HTTPLayoutMode::vertical
                                                                               : HTTPLayoutMode::horizontal;
}

void HTTPClientViewModel::setLayoutMode(HTTPLayoutMode mode)
{
    if (mode == layoutMode() && m_defaults.contains(key("layoutMode")))
        return;
    m_defaults.setString(key("layoutMode"),
                         mode == HTTPLayoutMode::vertical ? QStringLiteral("vertical") : QStringLiteral("horizontal"));
    Q_EMIT changed();
}

void HTTPClientViewModel::editorTextChanged(const QString &text)
{
    if (!m_session->storeText(text))
        return;
    if (!m_isReplacingText && m_session->currentFilePath())
        m_session->setDirty(true);
}

// Runs -----------------------------------------------------------------------------------------

QList<int> HTTPClientViewModel::requestLines(QStringView text)
{
    QList<int> lines;
    const QList<QStringView> all = HTTPRequestParser::splitLines(text);
    for (qsizetype i = 0; i < all.size(); ++i)
        if (HTTPRequestParser::requestLineMethod(TextLines::trimmed(all[i])))
            lines.append(int(i + 1));
    return lines;
}

std::optional<std::pair<HTTPRequest, int>> HTTPClientViewModel::findRequestAtLine(int line) const
{
    const QString text = currentEditorText();
    const QList<HTTPRequest> requests = HTTPRequestParser::parse(text, m_responseCache, m_envVariables);
    const QList<QStringView> lines = HTTPRequestParser::splitLines(text);
    int requestLine = 0;
    for (int n = line; n >= 1; --n) {
        if (n > lines.size())
            continue;
        const QStringView trimmed = TextLines::trimmed(lines[n - 1]);
        if (HTTPRequestParser::requestLineMethod(trimmed)) {
            requestLine = n;
            break;
        }
        if (trimmed.startsWith(u"###"))
            return std::nullopt;
    }
    for (const HTTPRequest &request : requests)
        if (std::abs(request.lineNumber - requestLine) <= 1)
            return std::pair {request, requestLine};
    return std::nullopt;
}

void HTTPClientViewModel::play(int line, const QString &text)
{
    const QList<HTTPRequest> requests = HTTPRequestParser::parse(text, m_responseCache, m_envVariables);
    for (const HTTPRequest &request : requests) {
        if (std::abs(request.lineNumber - line) <= 1) {
            executeHTTPRequest(request, line);
            return;
        }
    }
}

void HTTPClientViewModel::runAtLine(int line)
{
    if (const auto found = findRequestAtLine(line))
        executeHTTPRequest(found->first, found->second);
}

void HTTPClientViewModel::stop(int line)
{
    // The transfer ends now; its outcome, a cancellation, is still this run's.
    if (m_currentRun) {
        delete m_currentRun.data();
        const quint64 generation = m_runGeneration;
        const std::optional<HTTPRequest> request = m_currentRequest;
        const int runLine = m_currentRunLine.value_or(line);
        QTimer::singleShot(0, this, [this, generation, runLine, request] {
            if (request)
                finishRun(generation, runLine, *request, std::nullopt,
                          HTTPClientError::cancelled().description());
        });
    }
    m_isLoading = false;
    m_runningRequestLine.reset();
    Q_EMIT gutterLineChanged(line, false);
    Q_EMIT changed();
}

void HTTPClientViewModel::executeHTTPRequest(const HTTPRequest &request, int line)
{
    if (m_currentRun) {
        delete m_currentRun.data();
        // The overtaken run only gets its own play button back.
        if (m_currentRunLine && *m_currentRunLine != line)
            Q_EMIT gutterLineChanged(*m_currentRunLine, false);
    }
    const quint64 generation = ++m_runGeneration;
    m_currentRequest = request;
    m_runningRequestLine = line;
    m_currentRunLine = line;
    m_currentResponse.reset();
    m_isLoading = true;
    Q_EMIT gutterLineChanged(line, true);
    present();
    Q_EMIT changed();

    auto *run = new QObject(this);
    m_currentRun = run;
    m_client.send(request, run, [this, generation, line, request](HTTPClient::Result result) {
        if (result.ok())
            finishRun(generation, line, request, std::move(result).value(), QString());
        else
            finishRun(generation, line, request, std::nullopt, result.error().description());
    });
}

void HTTPClientViewModel::finishRun(quint64 generation, int line, const HTTPRequest &request,
                                    std::optional<HTTPResponse> response, const QString &error)
{
    if (generation != m_runGeneration)
        return;
    if (m_currentRun)
        m_currentRun->deleteLater();
    m_currentRun.clear();
    m_currentRunLine.reset();
    m_isLoading = false;
    m_runningRequestLine.reset();
    Q_EMIT gutterLineChanged(line, false);
    if (response) {
        if (request.name)
            m_responseCache.insert(*request.name, *response);
        m_currentResponse = std::move(response);
    } else {
        m_currentResponse = HTTPResponse::failure(error);
    }
    present();
    Q_EMIT changed();
}

void HTTPClientViewModel::present()
{
    const quint64 generation = ++m_presentationGeneration;
    QPointer<HTTPClientViewModel> self(this);
    const std::optional<HTTPRequest> request = m_currentRequest;
    const std::optional<HTTPResponse> response = m_currentResponse;
    // Without a body there is nothing heavy to make.
    if (!response || !response->body || response->body->size() < 64 * 1024) {
        m_presentation = HTTPResponsePresentation::make(request, response);
        Q_EMIT presentationChanged();
        return;
    }
    QThreadPool::globalInstance()->start([self, generation, request, response] {
        HTTPResponsePresentation made = HTTPResponsePresentation::make(request, response);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, generation, made = std::move(made)]() mutable {
                if (!self || generation != self->m_presentationGeneration)
                    return;
                self->m_presentation = std::move(made);
                Q_EMIT self->presentationChanged();
            },
            Qt::QueuedConnection);
    });
}

// Environments ---------------------------------------------------------------------------------

QMap<QString, QString> HTTPClientViewModel::parseEnvironmentFile(const QString &text)
{
    QMap<QString, QString> variables;
    for (const QStringView rawLine : HTTPRequestParser::splitLines(text)) {
        const QStringView line = TextLines::trimmed(rawLine);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            continue;
        const QString name = TextLines::trimmed(line.left(equals)).toString();
        QString value = TextLines::trimmed(line.mid(equals + 1)).toString();
        if (value == u"\"" || value == u"'")
            value.clear();
        else if (value.size() >= 2
                 && ((value.startsWith(u'"') && value.endsWith(u'"'))
                     || (value.startsWith(u'\'') && value.endsWith(u'\''))))
            value = value.mid(1, value.size() - 2);
        variables.insert(name, value);
    }
    return variables;
}

void HTTPClientViewModel::selectEnvironment(const QString &pathOrMarker)
{
    if (pathOrMarker == m_selectedEnvPath)
        return;
    m_selectedEnvPath = pathOrMarker;
    loadEnvironmentFile(pathOrMarker);
    Q_EMIT changed();
}

void HTTPClientViewModel::loadEnvironmentFile(const QString &pathOrMarker)
{
    if (pathOrMarker == QLatin1String(noEnvironment)) {
        m_envVariables.clear();
        return;
    }
    const DocumentRead read = DocumentSession::readDocument(pathOrMarker, DocumentDescription::standardMaximumFileSize);
    if (!read.text) {
        m_lastEnvironmentFailure = QStringLiteral("Failed to load environment file: ") + read.error;
        std::fprintf(stdout, "%s\n", qPrintable(m_lastEnvironmentFailure));
        std::fflush(stdout);
        m_envVariables.clear();
        return;
    }
    m_envVariables = parseEnvironmentFile(*read.text);
}

void HTTPClientViewModel::storeRecentEnvs()
{
    m_defaults.set(kRecentEnvs, QJsonDocument(QJsonArray::fromStringList(m_recentEnvs)).toJson(QJsonDocument::Compact));
}

void HTTPClientViewModel::addEnvironment(const QString &path)
{
    if (!m_recentEnvs.contains(path)) {
        m_recentEnvs.prepend(path);
        storeRecentEnvs();
    }
    selectEnvironment(path);
    Q_EMIT changed();
}

void HTTPClientViewModel::removeEnv(const QString &path)
{
    if (!m_recentEnvs.removeOne(path))
        return;
    storeRecentEnvs();
    if (m_selectedEnvPath == path) {
        QPointer<HTTPClientViewModel> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->selectEnvironment(self->m_recentEnvs.isEmpty() ? QString::fromLatin1(noEnvironment)
                                                                     : self->m_recentEnvs.front());
        });
    }
    Q_EMIT changed();
}

QString HTTPClientViewModel::envDisplayName(const QString &path) const
{
    const QString fileName = QFileInfo(path).fileName();
    qsizetype same = 0;
    for (const QString &entry : m_recentEnvs)
        if (QFileInfo(entry).fileName() == fileName)
            ++same;
    if (same < 2)
        return fileName;
    return QFileInfo(QFileInfo(path).path()).fileName() + u'/' + fileName;
}

QString HTTPClientViewModel::selectedEnvPathLabel() const
{
    if (m_selectedEnvPath == QLatin1String(noEnvironment))
        return QStringLiteral("No environment");
    return envDisplayName(m_selectedEnvPath);
}
