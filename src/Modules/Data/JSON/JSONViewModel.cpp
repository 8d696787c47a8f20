#include "Modules/Data/JSON/JSONViewModel.h"

#include "Platform/AtomicFile.h"
#include "Components/FileState/ExternalFileMonitor.h"
#include "Components/FileState/ExternalSaveConflictCoordinator.h"
#include "Components/FileState/UnsavedChangesCoordinator.h"
#include "Extensions/FileManagerStorage.h"
#include "Extensions/NotificationNames.h"
#include "Components/CodeEditor/DocumentTextMirror.h"
#include "Extensions/JSONUtf8Layout.h"
#include "Extensions/StringExtensions.h"
#include "Modules/Data/JSON/JSONDocumentSession.h"
#include "Modules/Data/JSON/JSONEditorTextLimits.h"
#include "Platform/LargeReads.h"
#include "Platform/NotificationCenter.h"
#include "Platform/SerialQueue.h"
#include "Platform/UserDefaults.h"
#include "Services/JSONCParserService.h"
#include "Services/JSONRepairService.h"

#include <QDebug>
#include <QDir>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStringDecoder>
#include <QThread>
#include <QThreadPool>
#include <QUrl>

#include <cstdio>
#include <future>
#include <thread>
#include <vector>

namespace JSONSidebarTabs {

QString rawValue(JSONSidebarTab tab)
{
    return tab == JSONSidebarTab::query ? QStringLiteral("Query") : QStringLiteral("Tree");
}

std::optional<JSONSidebarTab> fromRawValue(const QString &text)
{
    if (text == u"Tree")
        return JSONSidebarTab::tree;
    if (text == u"Query")
        return JSONSidebarTab::query;
    return std::nullopt;
}

} // namespace JSONSidebarTabs

namespace {

const QString kDidLoadDemo = QStringLiteral("json.didLoadDemo");
const QString kDemoResource = QStringLiteral(":/JSON/demo-json.json");

bool isBlank(const QString &text)
{
    for (const QChar ch : text) {
        if (!ch.isSpace())
            return false;
    }
    return true;
}

struct ReadOutcome
{
    std::optional<QString> text;
    QString error;
    // TEXT with the editor's line breaks, the same string when it has none to change.
    std::optional<QString> editorText;
};

// From this size on a read decodes and checks on several threads.
constexpr qsizetype kReadInPartsSize = qsizetype(4) << 20;

int readParts()
{
    // The bracket check takes a thread of its own meanwhile.
    return std::max(2, QThread::idealThreadCount() - 2);
}

// TEXT with the editor's line breaks (DocumentTextMirror::normalizedForDocument), the same
// string when there is nothing to change; a long text is searched in parts at once.
QString editorFormOf(const QString &text)
{
    const int parts = readParts();
    if (text.size() < kReadInPartsSize)
        return DocumentTextMirror::normalizedForDocument(text);
    std::vector<char> found(std::size_t(parts), 0);
    const auto search = [&text, &found, parts](int part) {
        const qsizetype from = text.size() / parts * part;
        const qsizetype to = part + 1 == parts ? text.size() : text.size() / parts * (part + 1);
        const QString slice = QString::fromRawData(text.constData() + from, to - from);
        found[std::size_t(part)] = DocumentTextMirror::normalizedForDocument(slice).constData() != slice.constData();
    };
    std::vector<std::thread> threads;
    for (int part = 1; part < parts; ++part)
        threads.emplace_back(search, part);
    search(0);
    for (std::thread &thread : threads)
        thread.join();
    if (std::find(found.begin(), found.end(), 1) == found.end())
        return text;
    return DocumentTextMirror::normalizedForDocument(text);
}

// A document file as strict UTF-8; a file that is not UTF-8 is refused, not altered.
ReadOutcome readDocument(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, file.errorString()};
    if (file.size() > JSONViewModel::maximumFileSize)
        return {std::nullopt, QStringLiteral("The file is larger than %1 MB.")
                                  .arg(JSONViewModel::maximumFileSize >> 20)};
    QString readError;
    std::optional<QByteArray> read = LargeReads::readWholeFile(file, readParts(), &readError);
    if (!read)
        return {std::nullopt, readError};
    const QByteArray bytes = std::move(*read);
    // The bracket check and the decode both only read the bytes: a large file has them side by
    // side, the decode itself in parts.
    const bool large = bytes.size() >= kReadInPartsSize;
    auto refusal = std::async(large ? std::launch::async : std::launch::deferred,
                              [&bytes] { return JSONEditorTextLimits::refusal(bytes); });
    std::optional<QString> text = large ? StringExtensions::decodeUtf8InParts(bytes, readParts())
                                        : StringExtensions::decodeUtf8(bytes);
    if (auto refused = refusal.get())
        return {std::nullopt, *refused};
    if (!text)
        return {std::nullopt, QStringLiteral("The file is not valid UTF-8 text.")};
    // Worked out here, on the reading thread, so the editor takes the text without a scan.
    QString editorText = editorFormOf(*text);
    return {std::move(*text), {}, std::move(editorText)};
}

// Writes UTF8 to PATH atomically; the error's description on failure.
std::optional<QString> writeAtomically(const QString &path, const QByteArray &utf8,
                                       const AtomicFile::Options &options = {})
{
    if (const auto error = AtomicFile::write(path, utf8, options))
        return error->reason;
    return std::nullopt;
}

std::optional<QString> writeAtomically(const QString &path, const QString &text,
                                       const AtomicFile::Options &options = {})
{
    if (const auto error = AtomicFile::writeText(path, text, options))
        return error->reason;
    return std::nullopt;
}

bool sameText(const QString &a, const QString &b)
{
    return a.size() == b.size() && (a.constData() == b.constData() || a == b);
}

// A draft's bytes as the text that was written: invalid UTF-8 replaced, and a leading U+FEFF
// kept, since it was the text's own first character.
QString draftText(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

// A window's draft: its text (invalid UTF-8 replaced), or why there is none to use.
struct DraftRead
{
    std::optional<QString> text;
    QString problem;
};

DraftRead readDraft(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return {std::nullopt, QStringLiteral("it is missing")};
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, QStringLiteral("it could not be read: ") + file.errorString()};
    if (file.size() > JSONViewModel::maximumFileSize)
        return {std::nullopt, QStringLiteral("it is too large")};
    QString readError;
    std::optional<QByteArray> read = LargeReads::readWholeFile(file, readParts(), &readError);
    if (!read)
        return {std::nullopt, QStringLiteral("it could not be read: ") + readError};
    const QByteArray bytes = std::move(*read);
    if (bytes.isEmpty())
        return {std::nullopt, QStringLiteral("it is empty")};
    if (auto refused = JSONEditorTextLimits::refusal(bytes))
        return {std::nullopt, *refused};
    return {draftText(bytes), {}};
}

} // namespace

JSONViewModel::JSONViewModel(QString windowID, JSONDocumentHost *host, QObject *parent)
    : JSONViewModel(std::move(windowID), host, UserDefaults::standard(), parent)
{
}

const DocumentDescription &JSONViewModel::description()
{
    static const DocumentDescription described = [] {
        DocumentDescription d = DocumentDescription::forTool(Module::json, QStringLiteral("json"),
                                                             QStringLiteral("JSON"), QStringLiteral("json"),
                                                             RecentList::JSONEditor);
        d.maximumFileSize = maximumFileSize;
        d.untitledTitleShowsEdits = false;
        // Opening a file never waits for the list's synced write.
        d.recentListWritesInBackground = true;
        d.openFilters = {QStringLiteral("JSON files (*.json)"), QStringLiteral("All files (*)")};
        d.saveFilters = {QStringLiteral("JSON files (*.json)")};
        d.defaultSuffix = QStringLiteral("json");
        return d;
    }();
    return described;
}

JSONViewModel::JSONViewModel(QString windowID, JSONDocumentHost *host, UserDefaults &defaults,
                             QObject *parent)
    : QObject(parent), m_defaults(defaults), m_session(new JSONDocumentSession(QString(), this))
{
    // The text, its draft, its reads and its writes are the tool's own; the road around them is shared.
    DocumentHooks hooks;
    hooks.liveText = [this] { return m_session->currentSnapshot(); };
    hooks.isDirty = [this] { return m_session->isDirty(); };
    hooks.holdsNothingToLose = [this] { return !m_session->isDirty(); };
    hooks.takePendingEdits = [this] { commitPendingEditorText(); };
    hooks.takeText = [this](const QString &text) { takeNewText(text); };
    hooks.load = [this](const QString &path, const std::optional<QByteArray> &bookmark,
                        const std::optional<QUuid> &replacing) { return loadFile(path, bookmark, replacing); };
    hooks.write = [this](const QString &path, bool recordAsRecent, std::function<void(bool)> completion) {
        writeFile(path, recordAsRecent, std::move(completion));
    };
    m_document = new DocumentSession(description(), std::move(windowID), host, defaults, std::move(hooks), this);
    connect(m_document, &DocumentSession::changed, this, &JSONViewModel::changed);
    connect(m_document, &DocumentSession::findCommandIssued, this, &JSONViewModel::findCommandIssued);
    m_validationTimer.setSingleShot(true);
    m_validationTimer.setInterval(validationDelayMs);
    connect(&m_validationTimer, &QTimer::timeout, this, &JSONViewModel::validateCommittedText);
    connect(m_session, &JSONDocumentSession::snapshotVersionChanged, this,
            &JSONViewModel::scheduleValidation);
    connect(m_session, &JSONDocumentSession::isDirtyChanged, this, &JSONViewModel::changed);
    connect(m_session, &JSONDocumentSession::documentVersionChanged, this, &JSONViewModel::changed);
    // Bytes of a text that is no longer the document's are let go at once.
    connect(m_session, &JSONDocumentSession::documentVersionChanged, this, [this] {
        if (!m_utf8Text.isNull() && !sameText(m_session->committedText(), m_utf8Text))
            m_utf8Text = QString();
    });
}

JSONViewModel::~JSONViewModel() = default;

SerialQueue &JSONViewModel::textStorageSaveQueue()
{
    // One queue for every window, made on first use and kept until the process ends.
    static auto *queue = new SerialQueue(QStringLiteral("com.brindlex.json.textstorage.save"),
                                         SerialQueue::QualityOfService::Utility);
    return *queue;
}

void JSONViewModel::drainDraftWrites()
{
    fileSaveQueue().drain();
    textStorageSaveQueue().drain();
    RecentURLStore::drainBackgroundWrites();
}

bool JSONViewModel::hasWindowState() const
{
    return m_document->keepsWindowState();
}

// Settings -----------------------------------------------------------------------------------

std::optional<QString> JSONViewModel::currentFilePath() const
{
    return m_document->currentFilePath();
}

bool JSONViewModel::didLoadDemo() const
{
    return m_defaults.boolValue(kDidLoadDemo, false);
}

JSONSidebarTab JSONViewModel::selectedSidebarTab() const
{
    const QString stored = m_defaults.string(key("sidebar.selectedTab")).value_or(QStringLiteral("Tree"));
    return JSONSidebarTabs::fromRawValue(stored).value_or(JSONSidebarTab::tree);
}

void JSONViewModel::setSelectedSidebarTab(JSONSidebarTab tab)
{
    if (!hasWindowState())
        return;
    m_defaults.setString(key("sidebar.selectedTab"), JSONSidebarTabs::rawValue(tab));
    Q_EMIT changed();
}

JSONQueryEngine JSONViewModel::selectedQueryEngine() const
{
    const QString stored = m_defaults.string(key("query.selectedEngine")).value_or(QStringLiteral("JSONPath"));
    return JSONQueryEngines::fromRawValue(stored).value_or(JSONQueryEngine::jsonPath);
}

void JSONViewModel::setSelectedQueryEngine(JSONQueryEngine engine)
{
    if (!hasWindowState())
        return;
    m_defaults.setString(key("query.selectedEngine"), JSONQueryEngines::rawValue(engine));
}

QString JSONViewModel::query(JSONQueryEngine engine) const
{
    return m_defaults.string(key(engine == JSONQueryEngine::jmesPath ? "query.jmesPath" : "query.jsonPath"))
        .value_or(QString());
}

void JSONViewModel::setQuery(JSONQueryEngine engine, const QString &text)
{
    if (!hasWindowState())
        return;
    m_defaults.setString(key(engine == JSONQueryEngine::jmesPath ? "query.jmesPath" : "query.jsonPath"), text);
}

bool JSONViewModel::showLineNumbers() const
{
    return m_defaults.boolValue(key("showLineNumbers"), true);
}

void JSONViewModel::setShowLineNumbers(bool show)
{
    if (!hasWindowState())
        return;
    m_defaults.setBool(key("showLineNumbers"), show);
    Q_EMIT changed();
}

bool JSONViewModel::wordWrap() const
{
    return m_defaults.boolValue(key("wordWrap"), true);
}

void JSONViewModel::setWordWrap(bool wrap)
{
    if (!hasWindowState())
        return;
    m_defaults.setBool(key("wordWrap"), wrap);
    Q_EMIT changed();
}

bool JSONViewModel::showToolsPanel() const
{
    return m_defaults.boolValue(key("showToolsPanel"), true);
}

void JSONViewModel::setShowToolsPanel(bool show)
{
    if (!hasWindowState())
        return;
    m_defaults.setBool(key("showToolsPanel"), show);
    Q_EMIT changed();
}

JSONQueryTabModel::Bindings JSONViewModel::queryBindings()
{
    QPointer<JSONViewModel> self(this);
    return {
        [self] { return self ? self->selectedQueryEngine() : JSONQueryEngine::jsonPath; },
        [self](JSONQueryEngine engine) {
            if (self)
                self->setSelectedQueryEngine(engine);
        },
        [self](JSONQueryEngine engine) { return self ? self->query(engine) : QString(); },
        [self](JSONQueryEngine engine, const QString &text) {
            if (self)
                self->setQuery(engine, text);
        },
    };
}

QString JSONViewModel::viewTitle() const
{
    return m_document->title();
}

// Restore ------------------------------------------------------------------------------------

struct JSONViewModel::RestoreRead
{
    QString text;
    // TEXT with the editor's line breaks.
    QString editorText;
    bool dirty = false;
    // The file could be read neither as the draft nor as itself: the window forgets it.
    bool fileGone = false;
    std::optional<QString> notice;
};

// Pure: any thread.
JSONViewModel::RestoreRead JSONViewModel::readForRestore(const QString &draftPath,
                                                         const std::optional<QString> &path)
{
    RestoreRead result;
    DraftRead draft = readDraft(draftPath);
    // A draft that its file does not hold is a set of unsaved edits: it is restored dirty so that
    // it is not discarded without the question. A draft that cannot be used never stands in for
    // the file (saving it would empty the file): the file's own text is opened instead.
    result.text = draft.text.value_or(QString());
    if (path) {
        const ReadOutcome file = readDocument(*path);
        const QString name = QFileInfo(*path).fileName();
        if (draft.text) {
            result.dirty = !file.text || *file.text != result.text;
        } else if (file.text) {
            result.text = *file.text;
            // An empty draft of an empty file is no loss worth a word.
            if (!result.text.isEmpty() || !draft.problem.endsWith(QStringLiteral("empty")))
                result.notice = QStringLiteral("The window’s draft was not used (%1); “%2” was "
                                               "opened as it is saved.")
                                    .arg(draft.problem, name);
        } else {
            result.fileGone = true;
            result.notice = QStringLiteral("“%1” could not be opened again (%2), and the window’s "
                                           "draft was not used (%3).")
                                .arg(name, file.error, draft.problem);
        }
    } else if (!draft.text && !draft.problem.startsWith(QStringLiteral("it is "))) {
        result.notice = QStringLiteral("The window’s draft was not used (%1).").arg(draft.problem);
    }
    result.editorText = editorFormOf(result.text);
    return result;
}

void JSONViewModel::restore()
{
    m_document->loadRecentFiles();
    // A window without an identifier yet has no state of its own to restore (its tool view is
    // replaced as soon as the identifier is given).
    if (!hasWindowState()) {
        Q_EMIT changed();
        return;
    }
    const auto path = currentFilePath();
    if (path) {
        m_document->watchFile(*path);
        m_document->noteChangesWhileClosed(*path);
    }
    const QString draftPath = textStorageURL();
    const qint64 size = QFileInfo(draftPath).size() + (path ? QFileInfo(*path).size() : 0);
    const quint64 generation = beginDocumentChange();
    if (size < backgroundReadSize) {
        applyRestore(readForRestore(draftPath, path));
        return;
    }
    startLoading(path ? QStringLiteral("Opening “%1”…").arg(QFileInfo(*path).fileName())
                      : QStringLiteral("Opening the window’s draft…"));
    const qint64 editVersion = m_session->editVersion();
    QPointer<JSONViewModel> self(this);
    // Read on the draft queue: typing meanwhile writes its draft after this read, never over the
    // draft before it is read.
    textStorageSaveQueue().async([self, generation, editVersion, draftPath, path] {
        auto read = std::make_shared<RestoreRead>(readForRestore(draftPath, path));
        runOnMainThread([self, generation, editVersion, read, path] {
            if (!self)
                return;
            // Typing into the window while it was restored is not the file's text: it stays
            // unbound unless the restored document replaces it.
            const auto detach = [self] {
                self->m_document->detach();
                Q_EMIT self->changed();
            };
            self->finishBackgroundRead(generation, editVersion, [self, read, path] {
                if (path && !self->currentFilePath())
                    self->m_document->bindFile(*path, std::nullopt, std::nullopt, false);
                self->applyRestore(std::move(*read));
            }, detach);
        });
    });
}

void JSONViewModel::applyRestore(RestoreRead read)
{
    if (read.fileGone) {
        m_document->detach();
        Q_EMIT changed();
    }
    m_restoreNotice = std::move(read.notice);
    if (m_restoreNotice)
        qWarning().noquote() << *m_restoreNotice;
    m_session->restoreCommittedText(read.text, read.dirty, read.editorText);
    finishRestore();
}

void JSONViewModel::finishRestore()
{
    if (!didLoadDemo() && m_session->committedText().isEmpty()) {
        const QString demo = QFile::exists(kDemoResource) ? loadText(kDemoResource) : QString();
        if (!demo.isEmpty()) {
            const QString formatted = StringExtensions::formattedJSON(demo);
            m_session->replaceCommittedText(formatted);
            saveText(formatted, textStorageURL());
            m_defaults.setBool(kDidLoadDemo, true);
        }
    }
    Q_EMIT changed();
}

// Background reads ---------------------------------------------------------------------------

quint64 JSONViewModel::beginDocumentChange()
{
    dropBackgroundFormat();
    if (m_loadingMessage) {
        m_loadingMessage.reset();
        Q_EMIT changed();
    }
    return ++m_documentGeneration;
}

void JSONViewModel::startLoading(const QString &message)
{
    m_loadingMessage = message;
    Q_EMIT changed();
}

void JSONViewModel::finishBackgroundRead(quint64 generation, qint64 editVersionAtStart,
                                         std::function<void()> apply, std::function<void()> editedMeanwhile)
{
    // A newer document (or another read) has taken over: this result is stale.
    if (generation != m_documentGeneration)
        return;
    m_loadingMessage.reset();
    // The loading banner goes before the text comes in.
    Q_EMIT changed();
    commitPendingEditorText();
    if (m_session->editVersion() == editVersionAtStart) {
        apply();
        return;
    }
    // The document was edited while the file was read: those edits are not dropped unasked.
    if (editedMeanwhile)
        editedMeanwhile();
    QPointer<JSONViewModel> self(this);
    Q_EMIT changed();
    m_document->unsavedChanges()->request(m_session->isDirty(), [self, generation, apply = std::move(apply)] {
        if (self && generation == self->m_documentGeneration)
            apply();
    });
}

bool JSONViewModel::holdsCommittedText(const QString &editorText) const
{
    // The editor holds a loaded text with its line breaks normalised: that is no edit.
    if (const auto &normalized = m_session->committedEditorText(); normalized && sameText(editorText, *normalized))
        return true;
    return sameText(editorText, m_session->committedText());
}

bool JSONViewModel::holdsCommittedText(const TextSnapshot &editorText) const
{
    if (const auto &normalized = m_session->committedEditorText(); normalized && editorText.equals(*normalized))
        return true;
    return editorText.equals(m_session->committedText());
}

void JSONViewModel::commitPendingEditorText()
{
    // Typing the editor has not handed over yet (it reports after a quiet second) is an edit.
    if (m_session->editorBridge()) {
        const QString live = m_session->currentTextSnapshot();
        if (!holdsCommittedText(live))
            commitEditorText(live);
    }
}

// Files --------------------------------------------------------------------------------------

void JSONViewModel::requestDiscardingChanges(std::function<void()> action)
{
    m_document->requestDiscardingChanges(std::move(action));
}

void JSONViewModel::openFile()
{
    m_document->openFile();
}

void JSONViewModel::presentOpenPanel()
{
    m_document->presentOpenPanel();
}

bool JSONViewModel::loadFile(const QString &path, const std::optional<QByteArray> &bookmarkData,
                             const std::optional<QUuid> &replacing)
{
    const QString cleanPath = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const quint64 generation = beginDocumentChange();
    const auto read = [cleanPath] {
        return RecentURLStore::withSecurityScopedAccess(cleanPath, [&] { return readDocument(cleanPath); });
    };
    if (QFileInfo(cleanPath).size() < backgroundReadSize)
    {
        ReadOutcome outcome = read();
        return applyLoadedFile(cleanPath, std::move(outcome.text), outcome.error,
                               bookmarkData, replacing, std::move(outcome.editorText));
    }

    startLoading(QStringLiteral("Opening “%1”…").arg(QFileInfo(cleanPath).fileName()));
    const qint64 editVersion = m_session->editVersion();
    QPointer<JSONViewModel> self(this);
    QThreadPool::globalInstance()->start([=] {
        auto outcome = std::make_shared<ReadOutcome>(read());
        runOnMainThread([=] {
            if (self)
                self->finishBackgroundRead(generation, editVersion, [=] {
                    self->applyLoadedFile(cleanPath, std::move(outcome->text), outcome->error, bookmarkData, replacing,
                                          std::move(outcome->editorText));
                });
        });
    });
    return true;
}

bool JSONViewModel::applyLoadedFile(const QString &cleanPath, std::optional<QString> text,
                                    const QString &error, const std::optional<QByteArray> &bookmarkData,
                                    const std::optional<QUuid> &replacing, std::optional<QString> editorText)
{
    if (!text) {
        m_document->reportFailure(QStringLiteral("Could Not Open File"), QStringLiteral("Failed to read file: "), error);
        Q_EMIT changed();
        return false;
    }
    std::optional<QByteArray> bookmark = RecentURLStore::withSecurityScopedAccess(
        cleanPath, [&] { return RecentURLStore::makeBookmark(cleanPath); });
    if (!bookmark)
        bookmark = bookmarkData;
    m_restoreNotice.reset();
    m_session->replaceCommittedText(*text, editorText);
    m_utf8Text = *text;
    // The file's bytes again (the text came from well-formed UTF-8), made as they are written.
    saveText(*text, textStorageURL());
    m_document->bindFile(cleanPath, bookmark, replacing, true);
    return true;
}

void JSONViewModel::saveFile(std::function<void(bool)> completion)
{
    m_document->saveFile(std::move(completion));
}

bool JSONViewModel::writeFile(const QString &path, bool recordAsRecent)
{
    const QString cleanPath = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const TextSnapshot saved = m_session->currentSnapshot();
    const QString text = saved.toString();
    std::optional<QByteArray> bookmark;
    const auto failure = RecentURLStore::withSecurityScopedAccess(cleanPath, [&] {
        auto error = writeAtomically(cleanPath, text);
        if (!error && recordAsRecent)
            bookmark = RecentURLStore::makeBookmark(cleanPath);
        return error;
    });
    return finishWrite(cleanPath, text, saved, failure, bookmark, recordAsRecent);
}

SerialQueue &JSONViewModel::fileSaveQueue()
{
    // One queue for every window, so two saves of one file land in the order they were made.
    static auto *queue = new SerialQueue(QStringLiteral("com.brindlex.json.file.save"),
                                         SerialQueue::QualityOfService::UserInitiated);
    return *queue;
}

void JSONViewModel::writeFile(const QString &path, bool recordAsRecent, std::function<void(bool)> completion)
{
    const TextSnapshot saved = m_session->currentSnapshot();
    if (saved.length() < backgroundSaveLength) {
        completion(writeFile(path, recordAsRecent));
        return;
    }
    const QString cleanPath = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    ++m_savesInFlight;
    Q_EMIT changed();
    QPointer<JSONViewModel> self(this);
    fileSaveQueue().async([self, saved, cleanPath, recordAsRecent, completion] {
        const QString text = saved.toString();
        const auto failure = RecentURLStore::withSecurityScopedAccess(
            cleanPath, [&] { return writeAtomically(cleanPath, text); });
        runOnMainThread([self, saved, text, cleanPath, recordAsRecent, completion, failure] {
            if (!self) {
                completion(!failure);
                return;
            }
            --self->m_savesInFlight;
            std::optional<QByteArray> bookmark;
            if (!failure && recordAsRecent)
                bookmark = RecentURLStore::makeBookmark(cleanPath);
            completion(self->finishWrite(cleanPath, text, saved, failure, bookmark, recordAsRecent));
        });
    });
}

bool JSONViewModel::finishWrite(const QString &cleanPath, const QString &text, const TextSnapshot &saved,
                                const std::optional<QString> &failure, const std::optional<QByteArray> &bookmark,
                                bool recordAsRecent)
{
    if (failure) {
        m_document->reportFailure(QStringLiteral("Could Not Save File"), QStringLiteral("Failed to save file: "), *failure);
        Q_EMIT changed();
        return false;
    }
    m_session->commitSavedText(text, saved);
    saveText(text, textStorageURL());
    m_document->bindFile(cleanPath, bookmark, std::nullopt, recordAsRecent);
    return true;
}

void JSONViewModel::saveAsFile(std::function<void(bool)> completion)
{
    m_document->saveAsFile(std::move(completion));
}

void JSONViewModel::openRecentFile(const RecentURLItem &item)
{
    m_document->openRecentFile(item);
}

void JSONViewModel::openRecentFileWithoutConfirmation(const RecentURLItem &item)
{
    m_document->openRecentFileWithoutConfirmation(item);
}

QString JSONViewModel::recentFileTitle(const RecentURLItem &item) const
{
    return m_document->recentFileTitle(item);
}

void JSONViewModel::clearRecentFiles()
{
    m_document->clearRecentFiles();
}

void JSONViewModel::startNewDocument()
{
    m_document->startNewDocument();
}

void JSONViewModel::createNewDocument()
{
    m_document->createNewDocument();
}

void JSONViewModel::setInput(const QString &text)
{
    m_document->detach();
    takeNewText(text);
}

void JSONViewModel::takeNewText(const QString &text)
{
    beginDocumentChange();
    m_restoreNotice.reset();
    m_session->replaceCommittedText(text);
    // The draft follows, so that a relaunch does not bring the replaced text back.
    saveText(text, textStorageURL());
    Q_EMIT changed();
}

QString JSONViewModel::textStorageURL() const
{
    if (!hasWindowState())
        return {};
    return FileManager::storageURL(QStringLiteral("jsonEditor.") + windowID() + QStringLiteral(".txt"));
}

void JSONViewModel::saveText(const QString &text, const QString &path)
{
    // Encoded on the queue as it is written: a draft of tens of megabytes costs the main thread
    // nothing, and never has a second whole copy in memory.
    queueDraftWrite(path, [text](const QString &to) { return writeAtomically(to, text, AtomicFile::ownerOnly()); });
}

void JSONViewModel::saveText(const QByteArray &text, const QString &path)
{
    queueDraftWrite(path, [text](const QString &to) { return writeAtomically(to, text, AtomicFile::ownerOnly()); });
}

void JSONViewModel::queueDraftWrite(const QString &path, DraftWrite write)
{
    if (path.isEmpty())
        return;
    const quint64 generation = ++m_draftWriteGeneration;
    QPointer<JSONViewModel> self(this);
    textStorageSaveQueue().async([self, write = std::move(write), path, generation] {
        const auto failure = write(path);
        runOnMainThread([self, failure, generation] {
            // Only the newest write's outcome is shown.
            if (!self || generation != self->m_draftWriteGeneration)
                return;
            const auto message = failure ? std::optional<QString>(QStringLiteral("The draft could not be saved: ") + *failure)
                                         : std::nullopt;
            if (message != self->m_draftSaveError) {
                self->m_draftSaveError = message;
                Q_EMIT self->changed();
            }
        });
    });
}

QString JSONViewModel::loadText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return draftText(file.readAll());
}

// Validation and repair ----------------------------------------------------------------------

void JSONViewModel::commitEditorText(const QString &text)
{
    // The idle report of a text that was saved (or loaded) meanwhile is no edit.
    if (!m_session->isDirty() && holdsCommittedText(text))
        return;
    saveText(text, textStorageURL());
    if (text.size() <= validationLimit)
        m_session->commitFromEditor(text);
    else
        m_session->markEditorEdited();
}

void JSONViewModel::commitEditorSnapshot(const TextSnapshot &snapshot)
{
    if (snapshot.length() <= validationLimit) {
        commitEditorText(snapshot.toString());
        return;
    }
    if (!m_session->isDirty() && holdsCommittedText(snapshot))
        return;
    queueDraftWrite(textStorageURL(), [snapshot](const QString &to) {
        return writeAtomically(to, snapshot.toString(), AtomicFile::ownerOnly());
    });
    m_session->markEditorEdited();
}

void JSONViewModel::scheduleValidation()
{
    m_validationTimer.start();
}

void JSONViewModel::validateCommittedText()
{
    const QString text = m_session->committedText();
    if (text.size() > validationLimit) {
        m_jsoncErrorMessage.reset();
        m_jsoncErrorOffset.reset();
        m_repairCheckError.reset();
        m_canRepair = false;
        m_isJSONValid = true;
        Q_EMIT changed();
        return;
    }
    const auto error = JSONCParserService::shared().firstError(text);
    m_jsoncErrorMessage = error ? std::optional<QString>(error->message) : std::nullopt;
    m_jsoncErrorOffset = error ? std::optional<qsizetype>(error->offset) : std::nullopt;
    m_isJSONValid = !error;
    if (!error) {
        m_repairCheckError.reset();
        m_canRepair = false;
    } else if (isBlank(text)) {
        m_isJSONValid = true;
        m_jsoncErrorMessage.reset();
        m_jsoncErrorOffset.reset();
        m_canRepair = false;
        m_repairCheckError.reset();
    } else {
        const QUuid checkID = QUuid::createUuid();
        m_repairCheckID = checkID;
        QPointer<JSONViewModel> self(this);
        QThreadPool::globalInstance()->start([self, checkID, text] {
            const auto check = JSONRepairService::shared().canRepair(text);
            runOnMainThread([self, checkID, check] {
                if (self)
                    self->receiveRepairCheck(checkID, check.repairable, check.errorMessage);
            });
        });
    }
    Q_EMIT changed();
}

void JSONViewModel::receiveRepairCheck(const QUuid &checkID, bool repairable,
                                       const std::optional<QString> &message)
{
    if (checkID != m_repairCheckID)
        return;
    m_canRepair = repairable;
    m_repairCheckError = stripErrorPrefix(message);
    Q_EMIT changed();
}

bool JSONViewModel::shouldShowErrorBanner() const
{
    return !m_isJSONValid && !isBlank(m_session->committedText());
}

std::optional<QString> JSONViewModel::stripErrorPrefix(const std::optional<QString> &message)
{
    if (message && message->startsWith(QStringLiteral("Error: ")))
        return message->mid(7);
    return message;
}

JSONLineColumn JSONViewModel::offsetToLineColumn(qsizetype offset, const QString &text)
{
    return JSONTextPosition::lineColumn(text, offset);
}

QString JSONViewModel::footerMessage() const
{
    QString message = m_repairCheckError ? *m_repairCheckError
                                         : m_jsoncErrorMessage.value_or(QStringLiteral("Invalid JSON"));
    if (m_jsoncErrorOffset) {
        const JSONLineColumn position = offsetToLineColumn(*m_jsoncErrorOffset, m_session->committedText());
        message += QStringLiteral(" (Line %1, Column %2)").arg(position.line).arg(position.column);
    }
    return message;
}

void JSONViewModel::bannerAction()
{
    if (m_canRepair)
        repairJSON();
    else
        showParseErrorLocation();
}

void JSONViewModel::showParseErrorLocation()
{
    Q_EMIT focusEditorRequested();
    if (!m_jsoncErrorOffset)
        return;
    const JSONLineColumn position = offsetToLineColumn(*m_jsoncErrorOffset, m_session->committedText());
    m_jumpRequest = TextJumpRequest{QUuid::createUuid(), int(position.line), int(position.column)};
    Q_EMIT changed();
}

void JSONViewModel::repairJSON()
{
    const auto repaired = JSONRepairService::shared().repair(m_session->committedText());
    if (!repaired) {
        const QString message = repaired.error().description();
        if (m_document->host())
            m_document->host()->showAlert(QStringLiteral("Auto\u2011repair failed"),
                              message.isEmpty() ? QStringLiteral("Auto-repair failed.") : message);
        return;
    }
    replaceWithToolText(repaired.value());
}

void JSONViewModel::replaceWithToolText(const QString &text, const std::optional<QByteArray> &utf8,
                                        const std::optional<QString> &editorText)
{
    m_session->replaceCommittedTextAsEdit(text, editorText);
    if (utf8) {
        m_utf8Text = text;
        saveText(*utf8, textStorageURL());
    } else {
        saveText(text, textStorageURL());
    }
}

// Copy, format and find ----------------------------------------------------------------------

void JSONViewModel::copyJSON(JSONCopyMode mode)
{
    if (m_document->host())
        m_document->host()->copyToClipboard(JSONFormatting::copyText(mode, m_session->committedText()));
}

struct JSONViewModel::FormatOutcome
{
    QString text;
    // The result's UTF-8 when it was laid out as bytes.
    std::optional<QByteArray> utf8;
    // TEXT with the editor's line breaks, when worked out off the main thread.
    std::optional<QString> editorText;
    // The result would be too long: TEXT is the input, kept.
    bool refused = false;
};

JSONViewModel::FormatOutcome JSONViewModel::formatOutcome(const QString &text, FormatCommand command, bool fromUtf8)
{
    using Command = FormatCommand;
    static const QByteArray byteOrderMark("\xEF\xBB\xBF");
    if (fromUtf8) {
        // Its UTF-8 is exact: laid out as bytes, the same result without the UTF-16 round trip.
        const QByteArray utf8 = text.toUtf8();
        std::optional<QByteArray> laidOut = command == Command::pretty ? JSONUtf8Layout::formatted(utf8)
                                                                       : JSONUtf8Layout::minified(utf8);
        if (laidOut && !laidOut->startsWith(byteOrderMark)) {
            // A large result is decoded in parts side by side, as a large file is read.
            std::optional<QString> result = laidOut->size() >= kReadInPartsSize
                ? StringExtensions::decodeUtf8InParts(*laidOut, readParts())
                : StringExtensions::decodeUtf8(*laidOut);
            if (result)
                return {std::move(*result), std::move(laidOut), std::nullopt};
        }
    }
    switch (command) {
    case Command::pretty:
        if (std::optional<QString> formatted = StringExtensions::formattedJSONWithinLimit(text))
            return {std::move(*formatted), std::nullopt, std::nullopt};
        return {text, std::nullopt, std::nullopt, true};
    case Command::smart: return {JSONFormatting::smartFormatJSON(text), std::nullopt, std::nullopt};
    case Command::minify: return {JSONFormatting::minifyJSON(text), std::nullopt, std::nullopt};
    }
    return {text, std::nullopt, std::nullopt};
}

void JSONViewModel::format(FormatCommand command)
{
    const TextSnapshot snapshot = m_session->currentSnapshot();
    const quint64 formatID = ++m_formatCount;
    if (snapshot.length() < backgroundFormatLength) {
        dropBackgroundFormat();
        const QString text = snapshot.toString();
        const FormatOutcome outcome = formatOutcome(text, command, formatsAsUtf8(text, m_utf8Text, command));
        if (outcome.refused)
            return reportFormatRefused(text.size());
        replaceWithToolText(outcome.text, outcome.utf8);
        return;
    }
    // The live text's snapshot goes to the thread pool; the main thread copies nothing.
    m_formatGeneration = formatID;
    Q_EMIT changed();
    const QString utf8Text = m_utf8Text;
    const quint64 generation = m_documentGeneration;
    QPointer<JSONViewModel> self(this);
    QThreadPool::globalInstance()->start([=] {
        auto outcome = [&] {
            // The flattened text is let go here, not on the main thread.
            const QString text = snapshot.toString();
            FormatOutcome formatted = formatOutcome(text, command, formatsAsUtf8(text, utf8Text, command));
            if (!formatted.refused)
                formatted.editorText = DocumentTextMirror::normalizedForDocument(formatted.text);
            return std::make_shared<FormatOutcome>(std::move(formatted));
        }();
        runOnMainThread([=] {
            if (!self || self->m_formatGeneration != formatID)
                return;
            self->m_formatGeneration.reset();
            Q_EMIT self->changed();
            // A new document, or an edit, since the format began: the result is of an older
            // text, and the edit wins.
            if (generation != self->m_documentGeneration)
                return;
            if (!self->m_session->currentSnapshot().equals(snapshot))
                return;
            if (outcome->refused)
                return self->reportFormatRefused(outcome->text.size());
            self->replaceWithToolText(outcome->text, outcome->utf8, outcome->editorText);
        });
    });
}

void JSONViewModel::reportFormatRefused(qsizetype inputLength)
{
    if (m_document->host())
        m_document->host()->showAlert(QStringLiteral("The text could not be formatted"),
                          QStringLiteral("Formatted, it would be longer than %1 million characters: it is "
                                         "nested too deeply. The text is kept as it is.")
                              .arg(StringExtensions::formattedJSONLimit(inputLength) / 1000000));
}

std::optional<QString> JSONViewModel::busyMessage() const
{
    if (m_loadingMessage)
        return m_loadingMessage;
    if (isFormatting())
        return QStringLiteral("Formatting…");
    if (isSaving())
        return QStringLiteral("Saving…");
    return std::nullopt;
}

void JSONViewModel::dropBackgroundFormat()
{
    if (!m_formatGeneration)
        return;
    m_formatGeneration.reset();
    Q_EMIT changed();
}

bool JSONViewModel::formatsAsUtf8(const QString &text, const QString &utf8Text, FormatCommand command)
{
    // The byte layout drops a leading byte-order mark as a file's decoding does; a text that
    // starts with U+FEFF keeps it, so it takes the UTF-16 path.
    return command != FormatCommand::smart && !utf8Text.isNull() && !text.startsWith(QChar(0xFEFF))
           && sameText(text, utf8Text);
}

void JSONViewModel::showFind()
{
    m_document->showFind();
}

void JSONViewModel::openFind()
{
    m_document->openFind();
}

void JSONViewModel::findNext()
{
    m_document->findNext();
}

void JSONViewModel::findPrevious()
{
    m_document->findPrevious();
}

void JSONViewModel::closeFind()
{
    m_document->closeFind();
}

void JSONViewModel::selectFindMatch(const std::optional<TextRange> &range)
{
    m_document->selectFindMatch(range);
}

std::optional<TextRange> JSONViewModel::currentFindHighlight() const
{
    return m_document->currentFindHighlight();
}

std::optional<TextJumpRequest> JSONViewModel::editorJumpRequest() const
{
    return m_document->findJumpRequest() ? m_document->findJumpRequest() : m_jumpRequest;
}

// Notifications ------------------------------------------------------------------------------
