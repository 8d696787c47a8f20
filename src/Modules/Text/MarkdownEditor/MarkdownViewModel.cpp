#include "Modules/Text/MarkdownEditor/MarkdownViewModel.h"

#include "Components/FileState/DocumentCommandObservers.h"
#include "Components/FileState/ExternalFileMonitor.h"
#include "Components/FileState/ExternalSaveConflictCoordinator.h"
#include "Components/FileState/UnsavedChangesCoordinator.h"
#include "Extensions/NotificationNames.h"
#include "Extensions/StringExtensions.h"
#include "Modules/Text/MarkdownEditor/MarkdownFrontmatter.h"
#include "Platform/AtomicFile.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <cstdio>

namespace {

const QString kDidLoadDemo = QStringLiteral("markdown.didLoadDemo");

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

QString cleanAbsolute(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

MarkdownViewModel::MarkdownViewModel(QString windowID, MarkdownDocumentHost *host, QObject *parent)
    : MarkdownViewModel(std::move(windowID), host, UserDefaults::standard(), parent)
{
}

MarkdownViewModel::MarkdownViewModel(QString windowID, MarkdownDocumentHost *host, UserDefaults &defaults,
                                     QObject *parent)
    : QObject(parent), m_windowID(std::move(windowID)), m_host(host), m_defaults(defaults),
      m_unsavedChanges(new UnsavedChangesCoordinator(this)),
      m_saveConflict(new ExternalSaveConflictCoordinator(this)),
      m_externalFileMonitor(new ExternalFileMonitor(this)),
      m_recentFiles(RecentList::MarkdownEditor)
{
    if (!m_windowID.isEmpty())
        m_input = m_defaults.string(key("input")).value_or(QString());
    observeNotifications();
}

MarkdownViewModel::~MarkdownViewModel() = default;

QString MarkdownViewModel::demoText()
{
    static const QString text = [] {
        QFile file(QString::fromLatin1(demoResource));
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        return StringExtensions::decodeUtf8(file.readAll()).value_or(QString());
    }();
    return text;
}

QString MarkdownViewModel::key(const char *field) const
{
    return QStringLiteral("markdown.") + m_windowID + u'.' + QLatin1StringView(field);
}

// Settings -----------------------------------------------------------------------------------

QString MarkdownViewModel::input() const
{
    return m_input;
}

void MarkdownViewModel::setInputValue(const QString &text)
{
    m_input = text;
    if (!m_windowID.isEmpty())
        m_defaults.setString(key("input"), text);
}

std::optional<QString> MarkdownViewModel::currentFilePath() const
{
    if (m_windowID.isEmpty())
        return std::nullopt;
    return pathFromStoredURL(m_defaults.string(key("currentFileUrl")).value_or(QString()));
}

void MarkdownViewModel::setCurrentFilePath(const std::optional<QString> &path)
{
    if (m_windowID.isEmpty())
        return;
    if (path) {
        m_defaults.setString(key("currentFileUrl"), QUrl::fromLocalFile(*path).toString());
    } else {
        m_defaults.remove(key("currentFileUrl"));
        m_defaults.remove(key("fileVersion"));
    }
}

bool MarkdownViewModel::showLineNumbers() const
{
    return m_defaults.boolValue(key("showLineNumbers"), true);
}

void MarkdownViewModel::setShowLineNumbers(bool show)
{
    if (m_windowID.isEmpty())
        return;
    m_defaults.setBool(key("showLineNumbers"), show);
    Q_EMIT changed();
}

bool MarkdownViewModel::wordWrap() const
{
    return m_defaults.boolValue(key("wordWrap"), true);
}

void MarkdownViewModel::setWordWrap(bool wrap)
{
    if (m_windowID.isEmpty())
        return;
    m_defaults.setBool(key("wordWrap"), wrap);
    Q_EMIT changed();
}

bool MarkdownViewModel::showPreview() const
{
    return m_defaults.boolValue(key("showPreview"), true);
}

void MarkdownViewModel::setShowPreview(bool show)
{
    if (m_windowID.isEmpty())
        return;
    m_defaults.setBool(key("showPreview"), show);
    Q_EMIT changed();
}

bool MarkdownViewModel::synchronizeScrolling() const
{
    return m_defaults.boolValue(key("synchronizeScrolling"), false);
}

void MarkdownViewModel::setSynchronizeScrolling(bool on)
{
    if (m_windowID.isEmpty())
        return;
    m_defaults.setBool(key("synchronizeScrolling"), on);
    Q_EMIT changed();
}

bool MarkdownViewModel::didLoadDemo() const
{
    return m_defaults.boolValue(kDidLoadDemo, false);
}

// Derived state --------------------------------------------------------------------------------

MarkdownDocumentState MarkdownViewModel::documentState() const
{
    if (!currentFilePath())
        return MarkdownDocumentState::draft;
    return m_isDirty ? MarkdownDocumentState::dirty : MarkdownDocumentState::clean;
}

QString MarkdownViewModel::viewTitle() const
{
    const auto path = currentFilePath();
    if (!path)
        return QStringLiteral("Markdown Editor (Untitled Draft)");
    const QString name = QFileInfo(*path).fileName();
    return m_isDirty ? name + QStringLiteral(" \u2022") : name;
}

bool MarkdownViewModel::isUnsavedDraft() const
{
    if (currentFilePath())
        return false;
    const QString text = currentEditorText();
    return !text.isEmpty() && text != demoText();
}

QString MarkdownViewModel::previewMarkdown() const
{
    return MarkdownFrontmatter::body(m_input);
}

// Appearance -----------------------------------------------------------------------------------

void MarkdownViewModel::appear()
{
    m_recentFiles.load();
    if (const auto path = currentFilePath()) {
        const bool alreadyWatched = m_externalFileMonitor->isMonitoring()
                                    && m_externalFileMonitor->monitoredPath()
                                           == ExternalFileMonitor::standardizedPath(*path);
        startMonitoringFile(*path);
        if (!alreadyWatched && !m_windowID.isEmpty()) {
            // A change made while no window watched the file is no less a change: the pill shows
            // and the next Save asks instead of writing over it.
            const auto stored = m_defaults.string(key("fileVersion"));
            const QString now = ExternalFileMonitor::versionText(ExternalFileMonitor::snapshot(*path));
            if (stored && *stored != now) {
                m_changedWhileClosed = true;
                m_wasModifiedExternally = true;
            }
            // Edits the window held when it closed are still unsaved edits.
            const ReadOutcome file = readDocument(*path);
            if (!file.text || *file.text != m_input)
                m_isDirty = true;
        }
    }
    if (!didLoadDemo() && m_input.isEmpty()) {
        const QString demo = demoText();
        if (!demo.isEmpty()) {
            replaceInput(demo, false);
            m_defaults.setBool(kDidLoadDemo, true);
        }
    }
    Q_EMIT changed();
}

// Text hand-over -------------------------------------------------------------------------------

QString MarkdownViewModel::currentEditorText() const
{
    if (const auto bridge = m_editorBridge.lock())
        return bridge->currentText();
    return m_input;
}

TextSnapshot MarkdownViewModel::currentEditorSnapshot() const
{
    if (const auto bridge = m_editorBridge.lock())
        return bridge->currentSnapshot();
    return TextSnapshot(m_input);
}

void MarkdownViewModel::clearUpdatingNextTurn()
{
    const int generation = ++m_updatingGeneration;
    QPointer<MarkdownViewModel> self(this);
    QTimer::singleShot(0, this, [self, generation] {
        if (self && self->m_updatingGeneration == generation)
            self->m_isUpdatingInput = false;
    });
}

void MarkdownViewModel::persistEditorText(const QString &text)
{
    if (text == m_input)
        return;
    m_isUpdatingInput = true;
    setInputValue(text);
    clearUpdatingNextTurn();
    // The change handler on the stored text: the tool made this change, so the editor keeps
    // its text, and find searches the new one.
    Q_EMIT inputRevisionChanged(++m_inputRevision);
}

void MarkdownViewModel::replaceInput(const QString &text, bool isDirty)
{
    m_isUpdatingInput = true;
    setInputValue(text);
    m_isDirty = isDirty;
    Q_EMIT editorTextVersionChanged(++m_editorTextVersion);
    Q_EMIT inputRevisionChanged(++m_inputRevision);
    clearUpdatingNextTurn();
    Q_EMIT changed();
}

void MarkdownViewModel::editorTextChanged(const QString &text)
{
    const bool wasUpdating = m_isUpdatingInput;
    persistEditorText(text);
    if (!wasUpdating && currentFilePath() && !m_isDirty) {
        m_isDirty = true;
        Q_EMIT changed();
    }
}

// Synchronised scrolling -----------------------------------------------------------------------

void MarkdownViewModel::editorScrolled(double progress)
{
    if (!synchronizeScrolling() || !showPreview())
        return;
    if (const auto bridge = m_previewBridge.lock())
        bridge->applyScrollProgress(progress);
}

void MarkdownViewModel::previewScrolled(double progress)
{
    if (!synchronizeScrolling() || !showPreview())
        return;
    if (const auto bridge = m_editorBridge.lock())
        bridge->applyScrollProgress(progress);
}

// Documents ------------------------------------------------------------------------------------

void MarkdownViewModel::requestDiscardingChanges(std::function<void()> action)
{
    m_unsavedChanges->request(hasUnsavedChanges(), std::move(action));
}

void MarkdownViewModel::startNewDocument()
{
    requestDiscardingChanges([this] { createNewDocument(); });
}

void MarkdownViewModel::createNewDocument()
{
    setCurrentFilePath(std::nullopt);
    m_externalFileMonitor->stopMonitoring();
    m_wasModifiedExternally = false;
    m_changedWhileClosed = false;
    replaceInput(QString(), false);
}

void MarkdownViewModel::openFile()
{
    requestDiscardingChanges([this] { presentOpenPanel(); });
}

void MarkdownViewModel::presentOpenPanel()
{
    if (!m_host || !m_host->hasKeyWindow())
        return;
    QPointer<MarkdownViewModel> self(this);
    m_host->presentOpenPanel([self](std::optional<QString> path) {
        if (self && path)
            self->loadFile(*path);
    });
}

void MarkdownViewModel::reportFailure(const QString &title, const QString &line, const QString &description)
{
    m_lastFailureLine = line + description;
    std::fputs((m_lastFailureLine + u'\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
    if (m_host)
        m_host->showAlert(title, description);
}

bool MarkdownViewModel::loadFile(const QString &path, const std::optional<QByteArray> &bookmarkData,
                                 const std::optional<QUuid> &replacing)
{
    const QString cleanPath = cleanAbsolute(path);
    std::optional<QByteArray> bookmark;
    const ReadOutcome read = RecentURLStore::withSecurityScopedAccess(cleanPath, [&] {
        ReadOutcome outcome = readDocument(cleanPath);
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
    replaceInput(*read.text, false);
    m_wasModifiedExternally = false;
    startMonitoringFile(cleanPath);
    acknowledgeFile();
    m_recentFiles.record(cleanPath, bookmark, replacing);
    Q_EMIT changed();
    return true;
}

void MarkdownViewModel::startMonitoringFile(const QString &path)
{
    QPointer<MarkdownViewModel> self(this);
    m_externalFileMonitor->startMonitoring(path, [self] {
        if (!self)
            return;
        self->m_wasModifiedExternally = true;
        Q_EMIT self->changed();
    });
}

void MarkdownViewModel::acknowledgeFile()
{
    m_externalFileMonitor->acknowledgeCurrentVersion();
    m_changedWhileClosed = false;
    if (const auto path = currentFilePath(); path && !m_windowID.isEmpty())
        m_defaults.setString(key("fileVersion"),
                             ExternalFileMonitor::versionText(ExternalFileMonitor::snapshot(*path)));
}

void MarkdownViewModel::saveFile(std::function<void(bool)> completion)
{
    if (!completion)
        completion = [](bool) {};
    const auto path = currentFilePath();
    if (!path) {
        saveAsFile(std::move(completion));
        return;
    }
    const bool changed = m_externalFileMonitor->hasChangesSinceAcknowledgedVersion() || m_changedWhileClosed;
    if (changed) {
        QPointer<MarkdownViewModel> self(this);
        const QString file = *path;
        m_saveConflict->present(
            [self, file, completion] { completion(self && self->writeCurrentFile(file)); },
            [self, completion] {
                if (self)
                    self->reloadCurrentFile();
                completion(false);
            },
            [completion] { completion(false); });
        return;
    }
    completion(writeCurrentFile(*path));
}

bool MarkdownViewModel::writeCurrentFile(const QString &path)
{
    const QString cleanPath = cleanAbsolute(path);
    const QString text = currentEditorText();
    const auto failure = RecentURLStore::withSecurityScopedAccess(cleanPath, [&] {
        return AtomicFile::write(cleanPath, text.toUtf8());
    });
    if (failure) {
        reportFailure(QStringLiteral("Could Not Save File"), QStringLiteral("Failed to save file: "), failure->reason);
        return false;
    }
    persistEditorText(text);
    m_isDirty = false;
    m_wasModifiedExternally = false;
    acknowledgeFile();
    Q_EMIT changed();
    return true;
}

void MarkdownViewModel::saveAsFile(std::function<void(bool)> completion)
{
    if (!completion)
        completion = [](bool) {};
    if (!m_host || !m_host->hasKeyWindow()) {
        completion(false);
        return;
    }
    QPointer<MarkdownViewModel> self(this);
    m_host->presentSavePanel(QStringLiteral("Untitled.md"), [self, completion](std::optional<QString> chosen) {
        if (!self || !chosen) {
            completion(false);
            return;
        }
        const QString cleanPath = cleanAbsolute(*chosen);
        const QString text = self->currentEditorText();
        std::optional<QByteArray> bookmark;
        const auto failure = RecentURLStore::withSecurityScopedAccess(cleanPath, [&] {
            auto error = AtomicFile::write(cleanPath, text.toUtf8());
            if (!error)
                bookmark = RecentURLStore::makeBookmark(cleanPath);
            return error;
        });
        if (failure) {
            self->reportFailure(QStringLiteral("Could Not Save File"), QStringLiteral("Failed to save file: "),
                                failure->reason);
            completion(false);
            return;
        }
        self->persistEditorText(text);
        self->setCurrentFilePath(cleanPath);
        self->m_isDirty = false;
        self->m_wasModifiedExternally = false;
        self->startMonitoringFile(cleanPath);
        self->acknowledgeFile();
        self->m_recentFiles.record(cleanPath, bookmark);
        Q_EMIT self->changed();
        completion(true);
    });
}

void MarkdownViewModel::reloadCurrentFile()
{
    if (const auto path = currentFilePath())
        loadFile(*path);
}

void MarkdownViewModel::requestReload()
{
    if (!currentFilePath())
        return;
    if (m_isDirty) {
        m_isReloadConfirmationPresented = true;
        Q_EMIT changed();
        return;
    }
    reloadCurrentFile();
}

void MarkdownViewModel::confirmReload()
{
    m_isReloadConfirmationPresented = false;
    reloadCurrentFile();
    Q_EMIT changed();
}

void MarkdownViewModel::cancelReload()
{
    m_isReloadConfirmationPresented = false;
    Q_EMIT changed();
}

void MarkdownViewModel::openRecentFile(const RecentURLItem &item)
{
    requestDiscardingChanges([this, item] { openRecentFileWithoutConfirmation(item); });
}

void MarkdownViewModel::openRecentFileWithoutConfirmation(const RecentURLItem &item)
{
    const auto path = m_recentFiles.resolveOrForget(item);
    if (!path) {
        Q_EMIT changed();
        presentOpenPanel();
        return;
    }
    loadFile(*path, item.bookmarkData, item.id);
}

QString MarkdownViewModel::recentFileTitle(const RecentURLItem &item) const
{
    return m_recentFiles.title(item);
}

void MarkdownViewModel::clearRecentFiles()
{
    m_recentFiles.clear();
    Q_EMIT changed();
}

void MarkdownViewModel::loadFromOutside(const QString &path)
{
    requestDiscardingChanges([this, path] { loadFile(path); });
}

void MarkdownViewModel::setInputFromLink(const QString &text)
{
    // Any web page can send such a link: it replaces unsaved work only after the question.
    requestDiscardingChanges([this, text] {
        setCurrentFilePath(std::nullopt);
        m_externalFileMonitor->stopMonitoring();
        m_wasModifiedExternally = false;
        m_changedWhileClosed = false;
        replaceInput(text, false);
    });
}

// Find -----------------------------------------------------------------------------------------

void MarkdownViewModel::openFind()
{
    m_isFindVisible = true;
    m_findCommand = TextFindCommand::make(TextFindAction::focus);
    Q_EMIT changed();
    Q_EMIT findCommandIssued();
}

void MarkdownViewModel::findNext()
{
    m_isFindVisible = true;
    m_findCommand = TextFindCommand::make(TextFindAction::next);
    Q_EMIT changed();
    Q_EMIT findCommandIssued();
}

void MarkdownViewModel::findPrevious()
{
    m_isFindVisible = true;
    m_findCommand = TextFindCommand::make(TextFindAction::previous);
    Q_EMIT changed();
    Q_EMIT findCommandIssued();
}

void MarkdownViewModel::showFind()
{
    if (m_isFindVisible)
        closeFind();
    else
        openFind();
}

void MarkdownViewModel::closeFind()
{
    m_isFindVisible = false;
    m_currentFindMatch.reset();
    m_findJumpRequest.reset();
    m_findCommand.reset();
    Q_EMIT changed();
}

void MarkdownViewModel::selectFindMatch(const std::optional<TextRange> &range)
{
    m_currentFindMatch = range;
    if (!range) {
        m_findJumpRequest.reset();
    } else {
        // Found in the editor's own text: the editor goes to the offset, with no count of lines.
        m_findJumpRequest = TextJumpRequest{QUuid::createUuid(), 1, 1, range->location};
    }
    Q_EMIT changed();
}

std::optional<TextRange> MarkdownViewModel::currentFindHighlight() const
{
    if (m_isFindVisible && m_currentFindMatch)
        return m_currentFindMatch;
    return std::nullopt;
}

// Notifications --------------------------------------------------------------------------------

void MarkdownViewModel::observeNotifications()
{
    DocumentCommandObservers observers;
    observers.newDocument = Notifications::markdownNewDocument;
    observers.openFile = Notifications::markdownOpenFile;
    observers.saveFile = Notifications::markdownSaveFile;
    observers.saveAsFile = Notifications::markdownSaveAsFile;
    observers.loadFromFile = Notifications::markdownLoadFromFile;
    observers.setInput = Notifications::markdownSetInput;
    // Every view on screen answers the file commands; find acts only in the key window.
    observers.isOnScreen = [this] { return !m_host || m_host->isOnScreen(); };
    observers.isKeyWindow = [this] { return m_host && m_host->isKeyWindow(); };
    observers.onNewDocument = [this] { startNewDocument(); };
    observers.onOpenFile = [this] { openFile(); };
    observers.onSaveFile = [this] { saveFile(); };
    observers.onSaveAsFile = [this] { saveAsFile(); };
    observers.onLoadFromFile = [this](const QString &path) { loadFromOutside(path); };
    observers.onSetInput = [this](const QString &text) { setInputFromLink(text); };
    observers.onShowFind = [this] { openFind(); };
    observers.onFindNext = [this] { findNext(); };
    observers.onFindPrevious = [this] { findPrevious(); };
    observers.install(this);
}
