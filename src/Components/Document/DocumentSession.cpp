#include "Components/Document/DocumentSession.h"

#include "Components/FileState/DocumentCommandObservers.h"
#include "Components/FileState/ExternalFileMonitor.h"
#include "Components/FileState/ExternalSaveConflictCoordinator.h"
#include "Components/FileState/UnsavedChangesCoordinator.h"
#include "Extensions/StringExtensions.h"
#include "Platform/AtomicFile.h"
#include "Platform/UserDefaults.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>


namespace {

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

QString cleanAbsolute(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

DocumentSession::DocumentSession(DocumentDescription description, QString windowID, DocumentHost *host,
                                 UserDefaults &defaults, DocumentHooks hooks, QObject *parent)
    : QObject(parent), m_description(std::move(description)), m_windowID(std::move(windowID)), m_host(host),
      m_defaults(defaults), m_hooks(std::move(hooks)), m_unsavedChanges(new UnsavedChangesCoordinator(this)),
      m_saveConflict(new ExternalSaveConflictCoordinator(this)),
      m_externalFileMonitor(new ExternalFileMonitor(this)),
      m_recentFiles(m_description.recentList, m_description.recentListWritesInBackground)
{
    if (keepsWindowState())
        m_text = m_defaults.string(key("input")).value_or(QString());
    observeNotifications();
}

DocumentSession::~DocumentSession() = default;

QString DocumentSession::key(const char *field) const
{
    return m_description.keyPrefix + u'.' + m_windowID + u'.' + QLatin1StringView(field);
}

DocumentRead DocumentSession::readDocument(const QString &path, qint64 maximumSize)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, file.errorString()};
    if (file.size() > maximumSize)
        return {std::nullopt, QStringLiteral("The file is larger than %1 MB.").arg(maximumSize >> 20)};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {std::nullopt, file.errorString()};
    std::optional<QString> text = StringExtensions::decodeUtf8(bytes);
    if (!text)
        return {std::nullopt, QStringLiteral("The file is not valid UTF-8 text.")};
    return {std::move(*text), {}};
}

// Window state -----------------------------------------------------------------------------------

void DocumentSession::setStoredText(const QString &text)
{
    m_text = text;
    if (keepsWindowState())
        m_defaults.setString(key("input"), text);
}

bool DocumentSession::storeText(const QString &text)
{
    if (text == m_text)
        return false;
    setStoredText(text);
    Q_EMIT inputRevisionChanged(++m_inputRevision);
    return true;
}

TextSnapshot DocumentSession::currentSnapshot() const
{
    if (m_hooks.liveText)
        return m_hooks.liveText();
    return TextSnapshot(m_text);
}

void DocumentSession::replaceText(const QString &text, bool dirty, bool asEdit)
{
    if (m_hooks.willReplaceText)
        m_hooks.willReplaceText();
    setStoredText(text);
    m_isDirty = dirty;
    m_lastReplacementIsEdit = asEdit;
    Q_EMIT editorTextReplaced(++m_editorTextVersion);
    Q_EMIT inputRevisionChanged(++m_inputRevision);
    if (m_hooks.didReplaceText)
        m_hooks.didReplaceText(text);
    Q_EMIT changed();
}

std::optional<QString> DocumentSession::currentFilePath() const
{
    if (!keepsWindowState())
        return std::nullopt;
    return pathFromStoredURL(m_defaults.string(key("currentFileUrl")).value_or(QString()));
}

void DocumentSession::setCurrentFilePath(const std::optional<QString> &path)
{
    if (!keepsWindowState())
        return;
    if (path) {
        m_defaults.setString(key("currentFileUrl"), QUrl::fromLocalFile(*path).toString());
    } else {
        m_defaults.remove(key("currentFileUrl"));
        m_defaults.remove(key("fileVersion"));
    }
}

void DocumentSession::setDirty(bool dirty)
{
    if (m_isDirty == dirty)
        return;
    m_isDirty = dirty;
    Q_EMIT changed();
}

bool DocumentSession::hasUnsavedChanges() const
{
    if (m_hooks.holdsNothingToLose)
        return !m_hooks.holdsNothingToLose();
    if (currentFilePath())
        return isDirty();
    return !currentSnapshot().isEmpty();
}

QString DocumentSession::title() const
{
    const std::optional<QString> path = currentFilePath();
    if (!path && !m_description.untitledTitleShowsEdits)
        return m_description.untitledTitle;
    QString title = path ? QFileInfo(*path).fileName() : m_description.untitledTitle;
    if (isDirty())
        title += QStringLiteral(" \u2022");
    return title;
}

bool DocumentSession::isChangedOnDisk() const
{
    return m_changedWhileClosed || m_externalFileMonitor->hasUnacknowledgedChanges();
}

void DocumentSession::appear()
{
    m_recentFiles.load();
    if (keepsWindowState())
        m_text = m_defaults.string(key("input")).value_or(QString());
    const std::optional<QString> path = currentFilePath();
    if (!path)
        return;
    const bool alreadyWatched = m_externalFileMonitor->isMonitoring()
                                && m_externalFileMonitor->monitoredPath()
                                       == ExternalFileMonitor::standardizedPath(*path);
    if (alreadyWatched)
        return;
    startMonitoringFile(*path);
    noteChangesWhileClosed(*path);
    // A tool that keeps its own dirty state knows it without reading the file again.
    if (m_hooks.isDirty)
        return;
    // Edits the window held when it closed are still unsaved edits.
    const DocumentRead file = readDocument(*path, m_description.maximumFileSize);
    m_isDirty = !file.text || *file.text != m_text;
}

void DocumentSession::noteChangesWhileClosed(const QString &path)
{
    // A change made while no window watched the file is no less a change: the next Save asks
    // instead of writing over it.
    const std::optional<QString> known = m_defaults.string(key("fileVersion"));
    if (known && *known != ExternalFileMonitor::versionText(ExternalFileMonitor::snapshot(path))) {
        m_changedWhileClosed = true;
        m_wasModifiedExternally = true;
    }
}

// Documents --------------------------------------------------------------------------------------

void DocumentSession::requestDiscardingChanges(std::function<void()> action)
{
    if (m_hooks.takePendingEdits)
        m_hooks.takePendingEdits();
    m_unsavedChanges->request(hasUnsavedChanges(), std::move(action));
}

void DocumentSession::startNewDocument()
{
    QPointer<DocumentSession> self(this);
    requestDiscardingChanges([self] {
        if (self)
            self->createNewDocument();
    });
}

void DocumentSession::detach()
{
    m_externalFileMonitor->stopMonitoring();
    m_wasModifiedExternally = false;
    m_changedWhileClosed = false;
    setCurrentFilePath(std::nullopt);
}

void DocumentSession::createNewDocument()
{
    detach();
    const QString text = m_hooks.newDocumentText ? m_hooks.newDocumentText() : QString();
    if (m_hooks.takeText)
        m_hooks.takeText(text);
    else
        replaceText(text, false);
}

void DocumentSession::receiveText(const QString &text)
{
    QPointer<DocumentSession> self(this);
    // Any web page can send such a link: unsaved work is asked about first.
    requestDiscardingChanges([self, text] {
        if (!self)
            return;
        self->detach();
        if (self->m_hooks.takeText)
            self->m_hooks.takeText(text);
        else
            self->replaceText(text, false);
    });
}

void DocumentSession::openFile()
{
    QPointer<DocumentSession> self(this);
    requestDiscardingChanges([self] {
        if (self)
            self->presentOpenPanel();
    });
}

void DocumentSession::presentOpenPanel()
{
    if (!m_host || !m_host->hasKeyWindow())
        return;
    QPointer<DocumentSession> self(this);
    m_host->presentOpenPanel([self](std::optional<QString> path) {
        if (self && path)
            self->loadFile(*path);
    });
}

void DocumentSession::openRecentFile(const RecentURLItem &item)
{
    QPointer<DocumentSession> self(this);
    requestDiscardingChanges([self, item] {
        if (self)
            self->openRecentFileWithoutConfirmation(item);
    });
}

void DocumentSession::openRecentFileWithoutConfirmation(const RecentURLItem &item)
{
    if (const std::optional<QString> path = resolveRecentFile(item)) {
        loadFile(*path, item.bookmarkData, item.id);
        return;
    }
    presentOpenPanel();
}

std::optional<QString> DocumentSession::resolveRecentFile(const RecentURLItem &item)
{
    std::optional<QString> path = m_recentFiles.resolveOrForget(item);
    if (!path)
        Q_EMIT changed();
    return path;
}

QString DocumentSession::recentFileTitle(const RecentURLItem &item) const
{
    return m_recentFiles.title(item);
}

void DocumentSession::clearRecentFiles()
{
    m_recentFiles.clear();
    Q_EMIT changed();
}

void DocumentSession::loadFromOutside(const QString &path)
{
    QPointer<DocumentSession> self(this);
    requestDiscardingChanges([self, path] {
        if (self)
            self->loadFile(path);
    });
}

void DocumentSession::reportFailure(const QString &title, const QString &line, const QString &description)
{
    // Failures the user is also shown go to the log, never to standard output.
    m_lastFailureLine = line + description;
    qWarning().noquote() << m_lastFailureLine;
    if (m_host)
        m_host->showAlert(title, description);
}

bool DocumentSession::loadFile(const QString &path, const std::optional<QByteArray> &bookmarkData,
                               const std::optional<QUuid> &replacing)
{
    if (m_hooks.load)
        return m_hooks.load(path, bookmarkData, replacing);
    const QString cleanPath = cleanAbsolute(path);
    std::optional<QByteArray> bookmark;
    const qint64 bound = m_description.maximumFileSize;
    const DocumentRead read = RecentURLStore::withSecurityScopedAccess(cleanPath, [&] {
        DocumentRead outcome = readDocument(cleanPath, bound);
        if (outcome.text)
            bookmark = RecentURLStore::makeBookmark(cleanPath);
        return outcome;
    });
    if (!read.text) {
        reportFailure(QStringLiteral("Could Not Open File"), QStringLiteral("Failed to read file: "), read.error);
        return false;
    }
    if (!bookmark)
        bookmark = bookmarkData;
    setCurrentFilePath(cleanPath);
    replaceText(*read.text, false);
    bindFile(cleanPath, bookmark, replacing, true);
    return true;
}

void DocumentSession::recordRecentFile(const QString &path, const std::optional<QByteArray> &bookmark,
                                       const std::optional<QUuid> &replacing)
{
    m_recentFiles.record(path, bookmark, replacing);
    Q_EMIT changed();
}

void DocumentSession::bindFile(const QString &path, const std::optional<QByteArray> &bookmark,
                               const std::optional<QUuid> &replacing, bool recordAsRecent)
{
    setCurrentFilePath(path);
    m_wasModifiedExternally = false;
    if (!m_externalFileMonitor->isMonitoring()
        || m_externalFileMonitor->monitoredPath() != ExternalFileMonitor::standardizedPath(path))
        startMonitoringFile(path);
    acknowledgeFile();
    if (recordAsRecent)
        m_recentFiles.record(path, bookmark, replacing);
    Q_EMIT changed();
}

void DocumentSession::reloadCurrentFile()
{
    if (const std::optional<QString> path = currentFilePath())
        loadFile(*path);
}

void DocumentSession::startMonitoringFile(const QString &path)
{
    QPointer<DocumentSession> self(this);
    m_externalFileMonitor->startMonitoring(path, [self] {
        if (!self)
            return;
        self->m_wasModifiedExternally = true;
        if (self->m_hooks.changedOutside)
            self->m_hooks.changedOutside();
        Q_EMIT self->changed();
    });
}

void DocumentSession::acknowledgeFile()
{
    m_externalFileMonitor->acknowledgeCurrentVersion();
    m_changedWhileClosed = false;
    if (const std::optional<QString> path = currentFilePath(); path && keepsWindowState())
        m_defaults.setString(key("fileVersion"),
                             ExternalFileMonitor::versionText(ExternalFileMonitor::snapshot(*path)));
}

void DocumentSession::saveFile(std::function<void(bool)> completion)
{
    if (!completion)
        completion = [](bool) {};
    if (m_description.readOnly || (m_hooks.prepareSave && !m_hooks.prepareSave())) {
        completion(false);
        return;
    }
    const std::optional<QString> path = currentFilePath();
    if (!path) {
        saveAsFile(std::move(completion));
        return;
    }
    // Asked first, so a change within the last second is caught too.
    const bool changedOutside = m_externalFileMonitor->hasChangesSinceAcknowledgedVersion();
    if (changedOutside || m_changedWhileClosed) {
        QPointer<DocumentSession> self(this);
        const QString file = *path;
        m_saveConflict->present(
            [self, file, completion] {
                if (self)
                    self->write(file, false, completion);
                else
                    completion(false);
            },
            [self, file, completion] {
                if (self)
                    self->loadFile(file);
                completion(false);
            },
            [completion] { completion(false); });
        return;
    }
    write(*path, false, std::move(completion));
}

void DocumentSession::write(const QString &path, bool recordAsRecent, std::function<void(bool)> completion)
{
    if (m_hooks.write)
        m_hooks.write(path, recordAsRecent, std::move(completion));
    else
        completion(writeFile(path, recordAsRecent));
}

void DocumentSession::saveAsFile(std::function<void(bool)> completion)
{
    if (!completion)
        completion = [](bool) {};
    if (m_description.readOnly || !m_host || !m_host->hasKeyWindow()
        || (m_hooks.prepareSave && !m_hooks.prepareSave())) {
        completion(false);
        return;
    }
    const std::optional<QString> path = currentFilePath();
    const QString proposed = path ? QFileInfo(*path).fileName() : m_description.untitledFileName;
    QPointer<DocumentSession> self(this);
    m_host->presentSavePanel(proposed, [self, completion](std::optional<QString> chosen) {
        if (!self || !chosen) {
            completion(false);
            return;
        }
        self->write(*chosen, true, completion);
    });
}

bool DocumentSession::writeFile(const QString &path, bool recordAsRecent)
{
    const QString cleanPath = cleanAbsolute(path);
    const QString text = currentText();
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
        reportFailure(QStringLiteral("Could Not Save File"), QStringLiteral("Failed to save file: "), *failure);
        return false;
    }
    storeText(text);
    m_isDirty = false;
    if (m_hooks.didSave)
        m_hooks.didSave(text);
    bindFile(cleanPath, bookmark, std::nullopt, recordAsRecent);
    return true;
}

// Find -------------------------------------------------------------------------------------------

void DocumentSession::issueFind(TextFindAction action)
{
    m_isFindVisible = true;
    m_findCommand = TextFindCommand::make(action);
    Q_EMIT changed();
    Q_EMIT findCommandIssued();
}

void DocumentSession::showFind()
{
    if (m_isFindVisible)
        closeFind();
    else
        openFind();
}

void DocumentSession::openFind()
{
    issueFind(TextFindAction::focus);
}

void DocumentSession::findNext()
{
    issueFind(TextFindAction::next);
}

void DocumentSession::findPrevious()
{
    issueFind(TextFindAction::previous);
}

void DocumentSession::closeFind()
{
    m_isFindVisible = false;
    m_currentFindMatch.reset();
    m_findJumpRequest.reset();
    m_findCommand.reset();
    Q_EMIT changed();
}

void DocumentSession::selectFindMatch(const std::optional<TextRange> &range)
{
    m_currentFindMatch = range;
    if (!range)
        m_findJumpRequest.reset();
    else if (m_hooks.findJump)
        m_findJumpRequest = m_hooks.findJump(*range);
    else // Found in the editor's own text: the editor goes to the offset, with no count of lines.
        m_findJumpRequest = TextJumpRequest{QUuid::createUuid(), 1, 1, range->location};
    Q_EMIT changed();
}

std::optional<TextRange> DocumentSession::currentFindHighlight() const
{
    if (!m_isFindVisible || !m_currentFindMatch)
        return std::nullopt;
    return m_currentFindMatch;
}

// Notifications ----------------------------------------------------------------------------------

void DocumentSession::observeNotifications()
{
    DocumentCommandObservers observers;
    observers.newDocument = m_description.newDocumentNotification;
    observers.openFile = m_description.openFileNotification;
    observers.saveFile = m_description.saveFileNotification;
    observers.saveAsFile = m_description.saveAsFileNotification;
    observers.loadFromFile = m_description.loadFromFileNotification;
    observers.setInput = m_description.setInputNotification;
    // Every view on screen answers the file commands; find acts only in the key window.
    observers.isOnScreen = [this] { return !m_host || m_host->isOnScreen(); };
    observers.isKeyWindow = [this] { return m_host && m_host->isKeyWindow(); };
    observers.onNewDocument = [this] { startNewDocument(); };
    observers.onOpenFile = [this] { openFile(); };
    observers.onSaveFile = [this] { saveFile(); };
    observers.onSaveAsFile = [this] { saveAsFile(); };
    observers.onLoadFromFile = [this](const QString &path) { loadFromOutside(path); };
    observers.onSetInput = [this](const QString &text) { receiveText(text); };
    observers.onShowFind = [this] { openFind(); };
    observers.onFindNext = [this] { findNext(); };
    observers.onFindPrevious = [this] { findPrevious(); };
    observers.install(this);
}
