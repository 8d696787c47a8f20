#include "Modules/Text/HTMLEditor/HTMLEditorViewModel.h"

#include "Components/FileState/DocumentCommandObservers.h"
#include "Components/FileState/ExternalFileMonitor.h"
#include "Components/FileState/ExternalSaveConflictCoordinator.h"
#include "Components/FileState/UnsavedChangesCoordinator.h"
#include "Extensions/NotificationNames.h"
#include "Extensions/StringExtensions.h"
#include "Modules/Text/HTMLEditor/HTMLFormatter.h"
#include "Platform/AtomicFile.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "Services/HTMLMinifierService.h"
#include "Services/JSBeautifyService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

#include <cstdio>

namespace {

const QString kDidLoadTemplate = QStringLiteral("html.didLoadTemplate");

// The document failures go to standard output as one line each.
void printLine(const QString &line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

struct ReadOutcome
{
    std::optional<QString> text;
    QString error;
};

// A document file as strict UTF-8; a file that is not UTF-8 is refused, not altered.
ReadOutcome readDocument(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, file.errorString()};
    if (file.size() > HTMLEditorViewModel::maximumFileSize)
        return {std::nullopt, QStringLiteral("The file is larger than %1 MB.")
                                  .arg(HTMLEditorViewModel::maximumFileSize >> 20)};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {std::nullopt, file.errorString()};
    std::optional<QString> text = StringExtensions::decodeUtf8(bytes);
    if (!text)
        return {std::nullopt, QStringLiteral("The file is not valid UTF-8 text.")};
    return {std::move(*text), {}};
}

std::optional<QString> pathFromStoredURL(const QString &stored)
{
    if (stored.isEmpty())
        return std::nullopt;
    const QUrl url(stored);
    if (url.isLocalFile())
        return QDir::cleanPath(url.toLocalFile());
    if (QDir::isAbsolutePath(stored))
        return QDir::cleanPath(stored);
    return std::nullopt;
}

} // namespace

HTMLTextCommandServices HTMLTextCommandServices::scriptServices()
{
    HTMLTextCommandServices services;
    services.format = [](const QString &text) -> std::optional<QString> {
        auto result = JSBeautifyService::shared().formatHTML(text);
        if (!result)
            return std::nullopt;
        return std::move(result).value();
    };
    services.minify = [](const QString &text) -> std::optional<QString> {
        auto result = HTMLMinifierService::shared().minifyHTML(text);
        if (!result)
            return std::nullopt;
        return std::move(result).value();
    };
    return services;
}

const QString &HTMLEditorViewModel::newDocumentTemplate()
{
    static const QString text = QStringLiteral(
        "<!doctype html>\n"
        "<html lang=\"en\">\n"
        "<head>\n"
        "    <meta charset=\"utf-8\">\n"
        "    <meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "    <title>Untitled</title>\n"
        "    <style>:root { color-scheme: light dark; }</style>\n"
        "</head>\n"
        "<body>\n"
        "    <h1>Hello, HTML</h1>\n"
        "</body>\n"
        "</html>");
    return text;
}

HTMLEditorViewModel::HTMLEditorViewModel(QString windowID, HTMLEditorHost *host, QObject *parent)
    : HTMLEditorViewModel(std::move(windowID), host, UserDefaults::standard(),
                          HTMLTextCommandServices::scriptServices(), parent)
{
}

HTMLEditorViewModel::HTMLEditorViewModel(QString windowID, HTMLEditorHost *host, UserDefaults &defaults,
                                         HTMLTextCommandServices services, QObject *parent)
    : QObject(parent), m_windowID(std::move(windowID)), m_host(host), m_defaults(defaults),
      m_services(std::move(services)), m_unsavedChanges(new UnsavedChangesCoordinator(this)),
      m_saveConflict(new ExternalSaveConflictCoordinator(this)),
      m_externalFileMonitor(new ExternalFileMonitor(this)),
      m_recentFiles(RecentList::HTMLEditor)
{
    observeNotifications();
}

HTMLEditorViewModel::~HTMLEditorViewModel() = default;

QString HTMLEditorViewModel::key(const char *field) const
{
    return QStringLiteral("html.") + m_windowID + u'.' + QLatin1StringView(field);
}

// Settings -------------------------------------------------------------------------------------

QString HTMLEditorViewModel::input() const
{
    return m_defaults.string(key("input")).value_or(QString());
}

void HTMLEditorViewModel::setInputValue(const QString &text)
{
    m_defaults.setString(key("input"), text);
}

std::optional<QString> HTMLEditorViewModel::currentFilePath() const
{
    return pathFromStoredURL(m_defaults.string(key("currentFileUrl")).value_or(QString()));
}

void HTMLEditorViewModel::setCurrentFilePath(const std::optional<QString> &path)
{
    if (path)
        m_defaults.setString(key("currentFileUrl"), QUrl::fromLocalFile(*path).toString());
    else
        m_defaults.remove(key("currentFileUrl"));
}

bool HTMLEditorViewModel::showPreview() const
{
    return m_defaults.boolValue(key("showPreview"), false);
}

void HTMLEditorViewModel::setShowPreview(bool show)
{
    if (show == showPreview())
        return;
    m_defaults.setBool(key("showPreview"), show);
    Q_EMIT changed();
}

bool HTMLEditorViewModel::showLineNumbers() const
{
    return m_defaults.boolValue(key("showLineNumbers"), true);
}

void HTMLEditorViewModel::setShowLineNumbers(bool show)
{
    if (show == showLineNumbers())
        return;
    m_defaults.setBool(key("showLineNumbers"), show);
    Q_EMIT changed();
}

bool HTMLEditorViewModel::wordWrap() const
{
    return m_defaults.boolValue(key("wordWrap"), true);
}

void HTMLEditorViewModel::setWordWrap(bool wrap)
{
    if (wrap == wordWrap())
        return;
    m_defaults.setBool(key("wordWrap"), wrap);
    Q_EMIT changed();
}

bool HTMLEditorViewModel::didLoadTemplate() const
{
    return m_defaults.boolValue(kDidLoadTemplate, false);
}

// State ----------------------------------------------------------------------------------------

bool HTMLEditorViewModel::hasUnsavedChanges() const
{
    if (!m_isDirty && !m_hasUnreportedEdit)
        return false;
    if (currentFilePath())
        return true;
    // An untitled draft that is empty or the untouched template holds nothing to lose.
    const QString text = m_hasUnreportedEdit ? currentEditorText() : input();
    return !text.isEmpty() && text != newDocumentTemplate();
}

QString HTMLEditorViewModel::viewTitle() const
{
    const std::optional<QString> path = currentFilePath();
    QString title = path ? QFileInfo(*path).fileName() : QStringLiteral("HTML Editor (Untitled Draft)");
    if (m_isDirty)
        title += QStringLiteral(" \u2022");
    return title;
}

std::optional<QString> HTMLEditorViewModel::previewBaseFolder() const
{
    const std::optional<QString> path = currentFilePath();
    if (!path)
        return std::nullopt;
    return QFileInfo(*path).absolutePath();
}

bool HTMLEditorViewModel::isChangedOnDisk() const
{
    return m_changedWhileClosed || m_externalFileMonitor->hasUnacknowledgedChanges();
}

void HTMLEditorViewModel::appear()
{
    m_recentFiles.load();
    const QString text = input();
    if (const std::optional<QString> path = currentFilePath()) {
        startMonitoringFile(*path);
        // The file may have changed while no window watched it: then the next Save asks.
        const std::optional<QString> known = m_defaults.string(key("fileVersion"));
        if (known && *known != ExternalFileMonitor::versionText(ExternalFileMonitor::snapshot(*path)))
            m_changedWhileClosed = true;
        // Edits kept with the window that the file does not hold are unsaved changes.
        const ReadOutcome file = readDocument(*path);
        m_isDirty = !file.text || *file.text != text;
    } else {
        // An untitled draft lives only in the window: text of the user's own stays unsaved
        // after a relaunch, so New or Open asks before replacing it.
        m_isDirty = !text.isEmpty() && text != newDocumentTemplate();
    }
    setPreviewText(text);
    if (!didLoadTemplate() && text.isEmpty()) {
        replaceInput(newDocumentTemplate(), false);
        m_defaults.setBool(kDidLoadTemplate, true);
    }
    Q_EMIT changed();
}

void HTMLEditorViewModel::setPreviewText(const QString &text)
{
    m_previewText = text;
    Q_EMIT previewTextChanged();
}

// Text hand-over -----------------------------------------------------------------------------

void HTMLEditorViewModel::setLiveTextSource(std::function<TextSnapshot()> source)
{
    m_liveText = std::move(source);
}

QString HTMLEditorViewModel::currentEditorText() const
{
    if (m_liveText)
        return m_liveText().toString();
    return m_previewText;
}

TextSnapshot HTMLEditorViewModel::currentEditorSnapshot() const
{
    if (m_liveText)
        return m_liveText();
    return TextSnapshot(m_previewText);
}

void HTMLEditorViewModel::replaceInput(const QString &text, bool isDirty)
{
    setInputValue(text);
    m_previewText = text;
    m_isDirty = isDirty;
    m_hasUnreportedEdit = false;
    ++m_editorTextVersion;
    ++m_inputRevision;
    Q_EMIT editorTextReplaced();
    Q_EMIT previewTextChanged();
    Q_EMIT changed();
}

void HTMLEditorViewModel::editorTextChanged(const QString &text)
{
    m_hasUnreportedEdit = true;
    if (text == input())
        return;
    setInputValue(text);
    ++m_inputRevision;
}

void HTMLEditorViewModel::editorBecameIdle(const QString &text)
{
    m_hasUnreportedEdit = false;
    m_isDirty = true;
    ++m_inputRevision;
    setPreviewText(text);
    Q_EMIT changed();
}

// Format and Minify ----------------------------------------------------------------------------

void HTMLEditorViewModel::formatHTML()
{
    runTextCommand(false);
}

void HTMLEditorViewModel::minifyHTML()
{
    runTextCommand(true);
}

void HTMLEditorViewModel::runTextCommand(bool minify)
{
    const QString source = currentEditorText();
    const auto service = minify ? m_services.minify : m_services.format;
    ++m_textCommandsRunning;
    QPointer<HTMLEditorViewModel> self(this);
    QThreadPool::globalInstance()->start([self, source, service, minify] {
        std::optional<QString> result = service ? service(source) : std::nullopt;
        QString text;
        if (result)
            text = minify ? HTMLFormatter::normalizeInlineCode(*result) : std::move(*result);
        else
            text = minify ? HTMLFormatter::minify(source) : HTMLFormatter::format(source);
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, source, text = std::move(text)] {
            if (!self)
                return;
            --self->m_textCommandsRunning;
            // Typing since the command started wins over its result.
            if (self->currentEditorText() == source)
                self->replaceInput(text, true);
            else
                Q_EMIT self->changed();
        }, Qt::QueuedConnection);
    });
    Q_EMIT changed();
}

// Find -----------------------------------------------------------------------------------------

void HTMLEditorViewModel::showFind()
{
    if (m_isFindVisible)
        closeFind();
    else
        openFind();
}

void HTMLEditorViewModel::openFind()
{
    m_isFindVisible = true;
    m_findCommand = TextFindCommand::make(TextFindAction::focus);
    Q_EMIT findCommandIssued();
    Q_EMIT changed();
}

void HTMLEditorViewModel::findNext()
{
    m_isFindVisible = true;
    m_findCommand = TextFindCommand::make(TextFindAction::next);
    Q_EMIT findCommandIssued();
    Q_EMIT changed();
}

void HTMLEditorViewModel::findPrevious()
{
    m_isFindVisible = true;
    m_findCommand = TextFindCommand::make(TextFindAction::previous);
    Q_EMIT findCommandIssued();
    Q_EMIT changed();
}

void HTMLEditorViewModel::closeFind()
{
    m_isFindVisible = false;
    m_currentFindMatch.reset();
    m_findJumpRequest.reset();
    m_findCommand.reset();
    Q_EMIT changed();
}

void HTMLEditorViewModel::selectFindMatch(const std::optional<TextRange> &range)
{
    if (!range) {
        m_currentFindMatch.reset();
        m_findJumpRequest.reset();
    } else {
        m_currentFindMatch = range;
        // Found in the editor's own text: the editor goes to the offset, with no count of lines.
        m_findJumpRequest = TextJumpRequest{QUuid::createUuid(), 1, 1, range->location};
    }
    Q_EMIT changed();
}

std::optional<TextRange> HTMLEditorViewModel::currentFindHighlight() const
{
    if (!m_isFindVisible || !m_currentFindMatch)
        return std::nullopt;
    return m_currentFindMatch;
}

// Documents --------------------------------------------------------------------------------------

void HTMLEditorViewModel::requestDiscardingChanges(std::function<void()> action)
{
    // Typing the editor has not reported yet counts as an edit.
    if (m_hasUnreportedEdit)
        editorBecameIdle(currentEditorText());
    m_unsavedChanges->request(hasUnsavedChanges(), std::move(action));
}

void HTMLEditorViewModel::startNewDocument()
{
    QPointer<HTMLEditorViewModel> self(this);
    requestDiscardingChanges([self] {
        if (self)
            self->createNewDocument();
    });
}

void HTMLEditorViewModel::detach()
{
    m_externalFileMonitor->stopMonitoring();
    m_changedWhileClosed = false;
    setCurrentFilePath(std::nullopt);
    rememberFileVersion(std::nullopt);
}

void HTMLEditorViewModel::createNewDocument()
{
    detach();
    replaceInput(newDocumentTemplate(), false);
}

void HTMLEditorViewModel::receiveLinkInput(const QString &text)
{
    QPointer<HTMLEditorViewModel> self(this);
    // Any web page can send such a link: unsaved work is asked about first.
    requestDiscardingChanges([self, text] {
        if (!self)
            return;
        self->detach();
        self->replaceInput(text, false);
    });
}

void HTMLEditorViewModel::openFile()
{
    QPointer<HTMLEditorViewModel> self(this);
    requestDiscardingChanges([self] {
        if (self)
            self->presentOpenPanel();
    });
}

void HTMLEditorViewModel::presentOpenPanel()
{
    if (!m_host || !m_host->hasKeyWindow())
        return;
    QPointer<HTMLEditorViewModel> self(this);
    m_host->presentOpenPanel([self](std::optional<QString> path) {
        if (self && path)
            self->loadFile(*path);
    });
}

void HTMLEditorViewModel::openRecentFile(const RecentURLItem &item)
{
    QPointer<HTMLEditorViewModel> self(this);
    requestDiscardingChanges([self, item] {
        if (self)
            self->openRecentFileWithoutConfirmation(item);
    });
}

void HTMLEditorViewModel::openRecentFileWithoutConfirmation(const RecentURLItem &item)
{
    if (const std::optional<QString> path = m_recentFiles.resolveOrForget(item)) {
        loadFile(*path, item.bookmarkData, item.id);
        return;
    }
    Q_EMIT changed();
    presentOpenPanel();
}

QString HTMLEditorViewModel::recentFileTitle(const RecentURLItem &item) const
{
    return m_recentFiles.title(item);
}

void HTMLEditorViewModel::clearRecentFiles()
{
    m_recentFiles.clear();
    Q_EMIT changed();
}

bool HTMLEditorViewModel::loadFile(const QString &path, const std::optional<QByteArray> &bookmarkData,
                                   const std::optional<QUuid> &replacing)
{
    const QString cleanPath = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    std::optional<QByteArray> bookmark;
    const ReadOutcome outcome = RecentURLStore::withSecurityScopedAccess(cleanPath, [&] {
        ReadOutcome read = readDocument(cleanPath);
        if (read.text)
            bookmark = RecentURLStore::makeBookmark(cleanPath);
        return read;
    });
    if (!outcome.text) {
        printLine(QStringLiteral("Failed to read file: ") + outcome.error);
        if (m_host)
            m_host->showAlert(QStringLiteral("Could Not Open File"), outcome.error);
        return false;
    }
    if (!bookmark)
        bookmark = bookmarkData;
    setCurrentFilePath(cleanPath);
    replaceInput(*outcome.text, false);
    startMonitoringFile(cleanPath);
    m_externalFileMonitor->acknowledgeCurrentVersion();
    m_changedWhileClosed = false;
    rememberFileVersion(cleanPath);
    m_recentFiles.record(cleanPath, bookmark, replacing);
    Q_EMIT changed();
    return true;
}

void HTMLEditorViewModel::startMonitoringFile(const QString &path)
{
    // An outside change is only consulted by Save.
    m_externalFileMonitor->startMonitoring(path, [] {});
}

void HTMLEditorViewModel::rememberFileVersion(const std::optional<QString> &path)
{
    if (path)
        m_defaults.setString(key("fileVersion"),
                             ExternalFileMonitor::versionText(ExternalFileMonitor::snapshot(*path)));
    else
        m_defaults.remove(key("fileVersion"));
}

void HTMLEditorViewModel::saveFile(std::function<void(bool)> completion)
{
    if (!completion)
        completion = [](bool) {};
    const std::optional<QString> path = currentFilePath();
    if (!path) {
        saveAsFile(std::move(completion));
        return;
    }
    // Asked first, so a change within the last second is caught too.
    const bool changedOutside = m_externalFileMonitor->hasChangesSinceAcknowledgedVersion();
    if (changedOutside || m_changedWhileClosed) {
        QPointer<HTMLEditorViewModel> self(this);
        const QString file = *path;
        m_saveConflict->present(
            [self, file, completion] { completion(self && self->writeFile(file, false)); },
            [self, file, completion] {
                if (self)
                    self->loadFile(file);
                completion(false);
            },
            [completion] { completion(false); });
        return;
    }
    completion(writeFile(*path, false));
}

void HTMLEditorViewModel::saveAsFile(std::function<void(bool)> completion)
{
    if (!completion)
        completion = [](bool) {};
    if (!m_host || !m_host->hasKeyWindow()) {
        completion(false);
        return;
    }
    const std::optional<QString> path = currentFilePath();
    const QString proposed = path ? QFileInfo(*path).fileName() : QStringLiteral("Untitled.html");
    QPointer<HTMLEditorViewModel> self(this);
    m_host->presentSavePanel(proposed, [self, completion](std::optional<QString> chosen) {
        if (!self || !chosen) {
            completion(false);
            return;
        }
        completion(self->writeFile(*chosen, true));
    });
}

bool HTMLEditorViewModel::writeFile(const QString &path, bool recordAsRecent)
{
    const QString cleanPath = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString text = currentEditorText();
    std::optional<QByteArray> bookmark;
    const std::optional<QString> failure = RecentURLStore::withSecurityScopedAccess(cleanPath, [&] {
        std::optional<QString> error;
        if (const auto failed = AtomicFile::write(cleanPath, text.toUtf8()))
            error = failed->reason;
        else if (recordAsRecent)
            bookmark = RecentURLStore::makeBookmark(cleanPath);
        return error;
    });
    if (failure) {
        printLine(QStringLiteral("Failed to save file: ") + *failure);
        if (m_host)
            m_host->showAlert(QStringLiteral("Could Not Save File"), *failure);
        return false;
    }
    setInputValue(text);
    m_previewText = text;
    setCurrentFilePath(cleanPath);
    m_isDirty = false;
    m_hasUnreportedEdit = false;
    startMonitoringFile(cleanPath);
    m_externalFileMonitor->acknowledgeCurrentVersion();
    m_changedWhileClosed = false;
    rememberFileVersion(cleanPath);
    if (recordAsRecent)
        m_recentFiles.record(cleanPath, bookmark);
    ++m_inputRevision;
    Q_EMIT previewTextChanged();
    Q_EMIT changed();
    return true;
}

// Notifications ----------------------------------------------------------------------------------

void HTMLEditorViewModel::observeNotifications()
{
    DocumentCommandObservers observers;
    observers.newDocument = Notifications::htmlNewDocument;
    observers.openFile = Notifications::htmlOpenFile;
    observers.saveFile = Notifications::htmlSaveFile;
    observers.saveAsFile = Notifications::htmlSaveAsFile;
    observers.loadFromFile = Notifications::htmlLoadFromFile;
    observers.setInput = Notifications::htmlSetInput;
    // Every view on screen answers the file commands; find acts only in the key window.
    observers.isOnScreen = [this] { return !m_host || m_host->isOnScreen(); };
    observers.isKeyWindow = [this] { return m_host && m_host->isKeyWindow(); };
    observers.onNewDocument = [this] { startNewDocument(); };
    observers.onOpenFile = [this] { openFile(); };
    observers.onSaveFile = [this] { saveFile(); };
    observers.onSaveAsFile = [this] { saveAsFile(); };
    observers.onLoadFromFile = [this](const QString &path) { QPointer<HTMLEditorViewModel> self(this);
        requestDiscardingChanges([self, path] {
            if (self)
                self->loadFile(path);
        }); };
    observers.onSetInput = [this](const QString &text) { receiveLinkInput(text); };
    observers.onShowFind = [this] { openFind(); };
    observers.onFindNext = [this] { findNext(); };
    observers.onFindPrevious = [this] { findPrevious(); };
    observers.install(this);
}
