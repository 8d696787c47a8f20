#include "Modules/Data/CSV/CSVEditorViewModel.h"

#include "Components/FileState/ExternalFileMonitor.h"
#include "Components/FileState/ExternalSaveConflictCoordinator.h"
#include "Components/FileState/UnsavedChangesCoordinator.h"
#include "Extensions/FileManagerStorage.h"
#include "Modules/Data/CSV/CSVParser.h"
#include "Modules/Data/CSV/CSVWriter.h"
#include "Platform/AtomicFile.h"
#include "Platform/SerialQueue.h"
#include "Platform/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSignalBlocker>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

namespace {

qint64 monotonicMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

// True when BYTES are well-formed UTF-8 (no overlongs, surrogates or values beyond U+10FFFF).
bool isValidUtf8(QByteArrayView bytes)
{
    const auto *s = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        // Eight ASCII bytes at a time.
        while (i + 8 <= n) {
            quint64 word;
            std::memcpy(&word, s + i, 8);
            if (word & 0x8080808080808080ULL)
                break;
            i += 8;
        }
        if (i >= n)
            break;
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra;
        unsigned lower = 0x80, upper = 0xBF;
        if (c >= 0xC2 && c <= 0xDF)
            extra = 1;
        else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            if (c == 0xE0)
                lower = 0xA0;
            if (c == 0xED)
                upper = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            if (c == 0xF0)
                lower = 0x90;
            if (c == 0xF4)
                upper = 0x8F;
        } else
            return false;
        if (i + extra >= n)
            return false;
        if (s[i + 1] < lower || s[i + 1] > upper)
            return false;
        for (int k = 2; k <= extra; ++k)
            if (s[i + k] < 0x80 || s[i + k] > 0xBF)
                return false;
        i += extra + 1;
    }
    return true;
}

// The writer queue of every window's draft, shared so writes to one file stay in order.
SerialQueue &draftQueue()
{
    static SerialQueue queue(QStringLiteral("com.brindlex.csv.draft"),
                             SerialQueue::QualityOfService::Utility);
    return queue;
}

// The newest write asked for each draft path; older queued writes find a newer number and skip.
std::mutex draftGenerationMutex;
std::map<QString, quint64> draftGenerations;
std::atomic<quint64> nextDraftGeneration {1};

std::optional<QByteArray> readWholeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

void dropByteOrderMark(QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
}

} // namespace

CSVEditorViewModel::CSVEditorViewModel(QString windowID, QObject *parent)
    : CSVEditorViewModel(std::move(windowID), nullptr, UserDefaults::standard(), parent)
{ }

CSVEditorViewModel::CSVEditorViewModel(QString windowID, DocumentHost *host, QObject *parent)
    : CSVEditorViewModel(std::move(windowID), host, UserDefaults::standard(), parent)
{ }

const DocumentDescription &CSVEditorViewModel::description()
{
    static const DocumentDescription described
        = DocumentDescription::forTool(Module::csvEditor, QStringLiteral("csv"), QStringLiteral("CSV"),
                                       QStringLiteral("csv"), RecentList::CSVEditor)
              .withFiles({QStringLiteral("CSV files (*.csv *.tsv)")}, {QStringLiteral("CSV files (*.csv)")},
                         QStringLiteral("csv"));
    return described;
}

CSVEditorViewModel::CSVEditorViewModel(QString windowID, DocumentHost *host, UserDefaults &defaults,
                                       QObject *parent)
    : QObject(parent)
{
    // The grid, its background reads, writes and drafts are the editor's own; the road around them
    // is shared.
    DocumentHooks hooks;
    hooks.liveText = [this] {
        return TextSnapshot(m_document ? QString::fromUtf8(CSVWriter::serializeUtf8(*m_document)) : QString());
    };
    hooks.isDirty = [this] { return m_isDirty; };
    hooks.holdsNothingToLose = [this] { return hasNothingToLose(); };
    hooks.takePendingEdits = [this] {
        if (m_commitPendingEdits)
            m_commitPendingEdits();
    };
    hooks.takeText = [this](const QString &) { createNewDocument(); };
    hooks.load = [this](const QString &path, const std::optional<QByteArray> &bookmark,
                        const std::optional<QUuid> &replacing) {
        loadFile(path, bookmark, replacing);
        return true;
    };
    hooks.prepareSave = [this] {
        if (m_commitPendingEdits)
            m_commitPendingEdits();
        return m_document.has_value();
    };
    hooks.write = [this](const QString &path, bool recordAsRecent, std::function<void(bool)> completion) {
        completion(writeDocument(path, recordAsRecent));
    };
    m_road = new DocumentSession(description(), std::move(windowID), host, defaults, std::move(hooks), this);
    connect(m_road, &DocumentSession::changed, this, [this] {
        Q_EMIT recentFilesChanged();
        Q_EMIT stateChanged();
    });
}

CSVEditorViewModel::~CSVEditorViewModel()
{
    // A draft still scheduled is written before the editor goes.
    writeDraftNow();
}

std::optional<QString> CSVEditorViewModel::currentFilePath() const
{
    return m_road->currentFilePath();
}

void CSVEditorViewModel::bindFile(const QString &path, const std::optional<QByteArray> &bookmark,
                                  const std::optional<QUuid> &replacing, bool recordAsRecent)
{
    // The road's own signal would refresh the screen before the grid has the new document.
    const QSignalBlocker quiet(m_road);
    m_road->bindFile(path, bookmark, replacing, recordAsRecent);
}

const CSVDocument &CSVEditorViewModel::document() const
{
    static const CSVDocument empty;
    return m_document ? *m_document : empty;
}

CSVDocument &CSVEditorViewModel::editableDocument()
{
    if (!m_document)
        m_document = CSVDocument {};
    return *m_document;
}

void CSVEditorViewModel::setDocument(CSVDocument document)
{
    m_document = std::move(document);
    documentDidChange();
}

void CSVEditorViewModel::documentDidChange()
{
    m_changedSinceRead = true;
    ++m_findRevision;
    persistCurrentState();
    Q_EMIT documentChanged();
    Q_EMIT stateChanged();
}

void CSVEditorViewModel::setDirty(bool dirty)
{
    if (m_isDirty == dirty)
        return;
    m_isDirty = dirty;
    Q_EMIT stateChanged();
}

void CSVEditorViewModel::setErrorMessage(std::optional<QString> message)
{
    m_errorMessage = std::move(message);
}

void CSVEditorViewModel::replaceDocument(std::optional<CSVDocument> document)
{
    const bool had = m_document.has_value();
    m_document = std::move(document);
    if (m_document || had) {
        // The change handler of a document: find searches again, the draft follows.
        ++m_findRevision;
        persistCurrentState();
    }
}

QString CSVEditorViewModel::viewTitle() const
{
    return m_road->title();
}

// --- Appearance, restore and loading

void CSVEditorViewModel::screenDidAppear()
{
    {
        const QSignalBlocker quiet(m_road);
        m_road->appear();
    }
    Q_EMIT recentFilesChanged();
    if (!m_document)
        restorePersistedState();
}

void CSVEditorViewModel::restorePersistedState()
{
    const QString draft = textStorageURL();
    if (QFileInfo::exists(draft)) {
        restoreDraft(draft);
        return;
    }
    if (const auto path = currentFilePath()) {
        loadFile(*path);
        return;
    }
    createNewDocument();
}

void CSVEditorViewModel::beginLoading(bool showIndicatorImmediately, QUuid requestID)
{
    m_loadRequestID = requestID;
    m_isLoading = true;
    m_preview.reset();
    if (showIndicatorImmediately) {
        m_showLoadingIndicator = true;
        m_loadingIndicatorShownAt = monotonicMs();
    } else {
        m_showLoadingIndicator = false;
        m_loadingIndicatorShownAt.reset();
        QTimer::singleShot(kIndicatorDelayMs, this, [this, requestID] {
            if (m_loadRequestID == requestID && m_isLoading) {
                m_showLoadingIndicator = true;
                m_loadingIndicatorShownAt = monotonicMs();
                Q_EMIT stateChanged();
            }
        });
    }
    Q_EMIT previewChanged();
    Q_EMIT stateChanged();
}

void CSVEditorViewModel::finishLoading(QUuid requestID, std::function<void()> install)
{
    if (m_loadRequestID != requestID)
        return;
    auto finish = [this, requestID, install = std::move(install)] {
        if (m_loadRequestID != requestID)
            return;
        m_isLoading = false;
        m_showLoadingIndicator = false;
        m_loadingIndicatorShownAt.reset();
        const bool hadPreview = m_preview.has_value();
        m_preview.reset();
        install();
        if (hadPreview)
            Q_EMIT previewChanged();
        Q_EMIT stateChanged();
    };
    if (m_showLoadingIndicator && m_loadingIndicatorShownAt) {
        // A visible indicator stays at least as long as the delay.
        const qint64 remaining = *m_loadingIndicatorShownAt + kIndicatorDelayMs - monotonicMs();
        if (remaining > 0) {
            QTimer::singleShot(int(remaining), this, finish);
            return;
        }
    }
    finish();
}

void CSVEditorViewModel::loadFile(const QString &path,
                                  const std::optional<QByteArray> &bookmarkData,
                                  const std::optional<QUuid> &replacing)
{
    std::optional<QByteArray> bookmark = RecentURLStore::withSecurityScopedAccess(
        path, [&] { return RecentURLStore::makeBookmark(path); });
    if (!bookmark)
        bookmark = bookmarkData;
    const std::optional<qint64> size
        = RecentURLStore::withSecurityScopedAccess(path, [&]() -> std::optional<qint64> {
              QFileInfo info(path);
              return info.exists() ? std::optional<qint64>(info.size()) : std::nullopt;
          });
    const QUuid requestID = QUuid::createUuid();
    beginLoading(size && *size >= kImmediateIndicatorSize, requestID);

    QPointer<CSVEditorViewModel> self(this);
    QThreadPool::globalInstance()->start([self, path, requestID, bookmark, replacing] {
        // The first rows, for a file large enough to take a while.
        QFile file(path);
        if (file.open(QIODevice::ReadOnly) && file.size() > kPreviewBytes * 2) {
            QByteArray head = file.read(kPreviewBytes);
            dropByteOrderMark(head);
            const qsizetype lastBreak = head.lastIndexOf('\n');
            if (lastBreak > 0) {
                head.truncate(lastBreak);
                if (isValidUtf8(head)) {
                    CSVDocument preview = CSVParser::parseUtf8(head);
                    QMetaObject::invokeMethod(
                        QCoreApplication::instance(),
                        [self, requestID, preview = std::move(preview)]() mutable {
                            if (!self || self->m_loadRequestID != requestID || !self->m_isLoading)
                                return;
                            self->m_preview = std::move(preview);
                            Q_EMIT self->previewChanged();
                        },
                        Qt::QueuedConnection);
                }
            }
        }
        file.close();
        std::optional<CSVDocument> document;
        std::optional<QByteArray> bytes
            = RecentURLStore::withSecurityScopedAccess(path, [&] { return readWholeFile(path); });
        if (bytes) {
            dropByteOrderMark(*bytes);
            if (isValidUtf8(*bytes))
                document = CSVParser::parseUtf8(*bytes);
        }
        bytes.reset();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, path, requestID, bookmark, replacing, document = std::move(document)]() mutable {
                if (!self)
                    return;
                self->finishLoading(
                    requestID,
                    [self, path, bookmark, replacing, document = std::move(document)]() mutable {
                        if (!document) {
                            self->replaceDocument(std::nullopt);
                            self->setErrorMessage(openFailedMessage());
                            return;
                        }
                        self->installLoadedFile(path, std::move(*document), bookmark, replacing);
                    });
            },
            Qt::QueuedConnection);
    });
}

void CSVEditorViewModel::installLoadedFile(const QString &path, CSVDocument document,
                                           const std::optional<QByteArray> &bookmark,
                                           const std::optional<QUuid> &replacing)
{
    m_tableInstanceID = QUuid::createUuid();
    m_document = std::move(document);
    if (!std::exchange(m_keepRestoreNotice, false))
        m_restoreNotice.reset();
    m_changedSinceRead = false;
    setErrorMessage(std::nullopt);
    m_isDirty = false;
    bindFile(path, bookmark, replacing, true);
    ++m_findRevision;
    persistCurrentState();
    Q_EMIT documentReplaced();
    Q_EMIT recentFilesChanged();
}

void CSVEditorViewModel::cancelActiveLoading()
{
    m_loadRequestID = QUuid::createUuid();
    m_isLoading = false;
    m_showLoadingIndicator = false;
    m_loadingIndicatorShownAt.reset();
    if (m_preview) {
        m_preview.reset();
        Q_EMIT previewChanged();
    }
    Q_EMIT stateChanged();
}

CSVDocument CSVEditorViewModel::newDocument()
{
    CSVDocument document;
    document.headers = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                        QStringLiteral("D"), QStringLiteral("E")};
    for (qint64 i = 0; i < 10; ++i)
        document.rows.append(CSVRow {i, CSVCells(QStringList(5, QString()))});
    return document;
}

bool CSVEditorViewModel::hasNothingToLose() const
{
    if (!m_isDirty)
        return true;
    // A new document nobody has touched: five lettered columns of ten empty rows, no file.
    if (!m_document || currentFilePath() || m_preview)
        return false;
    static const CSVDocument fresh = newDocument();
    const CSVDocument &document = *m_document;
    if (document.delimiter != fresh.delimiter || document.headers != fresh.headers
        || document.rows.size() != fresh.rows.size())
        return false;
    for (qsizetype r = 0; r < document.rows.size(); ++r) {
        const CSVCells &cells = document.rows.at(r).cells;
        for (qsizetype c = 0; c < cells.size(); ++c) {
            if (!cells.at(c).isEmpty())
                return false;
        }
    }
    return true;
}

void CSVEditorViewModel::createNewDocument()
{
    cancelActiveLoading();
    {
        const QSignalBlocker quiet(m_road);
        m_road->detach();
    }
    m_tableInstanceID = QUuid::createUuid();
    m_document = newDocument();
    m_restoreNotice.reset();
    setErrorMessage(std::nullopt);
    m_isDirty = true;
    m_columnInsertionRequest.reset();
    m_columnRenameRequest.reset();
    ++m_findRevision;
    persistCurrentState();
    Q_EMIT columnRequestsChanged();
    Q_EMIT documentReplaced();
    Q_EMIT stateChanged();
}

void CSVEditorViewModel::restoreDraft(const QString &draftPath)
{
    const QUuid requestID = QUuid::createUuid();
    const std::optional<QString> rememberedFile = currentFilePath();
    const std::optional<QString> storedDelimiter
        = m_road->defaults().string(m_road->key("delimiter"));
    beginLoading(false, requestID);

    struct Restored
    {
        CSVDocument document;
        bool dirty = true;
        std::optional<QString> notice;
    };
    QPointer<CSVEditorViewModel> self(this);
    // Read on the draft queue, behind any write still waiting for this draft.
    draftQueue().async([self, draftPath, requestID, rememberedFile, storedDelimiter] {
        std::optional<Restored> restored;
        std::optional<QString> unusable;
        std::optional<QByteArray> text = readWholeFile(draftPath);
        if (!text) {
            unusable = QStringLiteral("The window’s draft could not be read, so it was not used.");
        } else if (!text->isEmpty() && !isValidUtf8(*text)) {
            // Kept, not dropped: the bytes that are not UTF-8 become replacement characters.
            *text = QString::fromUtf8(*text).toUtf8();
            unusable = QStringLiteral("The window’s draft held bytes that are not UTF-8 text; they "
                                      "are shown as \uFFFD.");
        }
        if (text && !text->isEmpty()) {
            Restored value;
            value.notice = unusable;
            const QChar delimiter = storedDelimiter && storedDelimiter->size() == 1
                ? storedDelimiter->at(0)
                : QChar();
            value.document = delimiter.isNull() ? CSVParser::parseUtf8(*text)
                                                : CSVParser::parseUtf8(*text, delimiter);
            if (rememberedFile) {
                QByteArray fileText = readWholeFile(*rememberedFile).value_or(QByteArray());
                dropByteOrderMark(fileText);
                value.dirty = fileText != *text;
                if (value.dirty && fileText.size() < 64 * 1024 * 1024
                    && text->size() < 64 * 1024 * 1024)
                    // Canonically equivalent texts count as the same.
                    value.dirty
                        = QString::fromUtf8(fileText).normalized(QString::NormalizationForm_C)
                        != QString::fromUtf8(*text).normalized(QString::NormalizationForm_C);
            }
            restored = std::move(value);
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, requestID, unusable, restored = std::move(restored)]() mutable {
                if (!self)
                    return;
                self->finishLoading(requestID, [self, unusable,
                                                restored = std::move(restored)]() mutable {
                    if (restored) {
                        self->m_tableInstanceID = QUuid::createUuid();
                        self->m_isDirty = restored->dirty;
                        self->m_restoreNotice = restored->notice;
                        self->setErrorMessage(std::nullopt);
                        self->replaceDocument(std::move(restored->document));
                        Q_EMIT self->documentReplaced();
                        return;
                    }
                    self->m_restoreNotice = unusable;
                    self->m_keepRestoreNotice = unusable.has_value();
                    if (const auto path = self->currentFilePath()) {
                        self->loadFile(*path);
                        return;
                    }
                    self->replaceDocument(std::nullopt);
                    self->setErrorMessage(std::nullopt);
                    Q_EMIT self->documentReplaced();
                });
            },
            Qt::QueuedConnection);
    });
}

// --- Saving

CSVEditorViewModel::SaveCheck CSVEditorViewModel::checkSave()
{
    if (!m_document)
        return SaveCheck::NoDocument;
    const auto path = currentFilePath();
    if (!path)
        return SaveCheck::NeedsSaveAs;
    if (externalFileMonitor()->hasChangesSinceAcknowledgedVersion() || m_road->changedWhileClosed())
        return SaveCheck::Conflict;
    return SaveCheck::Ready;
}

bool CSVEditorViewModel::writeDocument(const QString &path, bool recordAsRecent)
{
    if (!m_document)
        return false;
    std::optional<QByteArray> bookmark;
    QString saveError;
    const bool written = RecentURLStore::withSecurityScopedAccess(path, [&] {
        if (const auto error = AtomicFile::write(path, CSVWriter::serializeUtf8(*m_document))) {
            saveError = error->reason;
            return false;
        }
        if (recordAsRecent)
            bookmark = RecentURLStore::makeBookmark(path);
        return true;
    });
    if (!written) {
        // The reason goes under the grid; the message in its place stays the editor's own.
        if (!saveError.isEmpty())
            m_restoreNotice = QStringLiteral("“%1” could not be saved: %2")
                                  .arg(QFileInfo(path).fileName(), saveError);
        setErrorMessage(saveFailedMessage());
        Q_EMIT stateChanged();
        return false;
    }
    m_isDirty = false;
    m_changedSinceRead = false;
    bindFile(path, bookmark, std::nullopt, recordAsRecent);
    setErrorMessage(std::nullopt);
    persistCurrentState();
    if (recordAsRecent)
        Q_EMIT recentFilesChanged();
    Q_EMIT stateChanged();
    return true;
}

QString CSVEditorViewModel::proposedSaveName() const
{
    const auto path = currentFilePath();
    return path ? QFileInfo(*path).fileName() : description().untitledFileName;
}

// --- Recent files

QString CSVEditorViewModel::recentFileTitle(const RecentURLItem &item) const
{
    return m_road->recentFileTitle(item);
}

std::optional<QString> CSVEditorViewModel::resolveRecentFile(const RecentURLItem &item)
{
    return m_road->resolveRecentFile(item);
}

void CSVEditorViewModel::clearRecentFiles()
{
    m_road->clearRecentFiles();
}

// --- Drafts

QString CSVEditorViewModel::textStorageURL() const
{
    return FileManager::storageURL(QStringLiteral("csvEditor.") + windowID()
                                   + QStringLiteral(".csv"));
}

void CSVEditorViewModel::persistCurrentState()
{
    if (m_draftScheduled)
        return;
    m_draftScheduled = true;
    QMetaObject::invokeMethod(this, &CSVEditorViewModel::writeDraftNow, Qt::QueuedConnection);
}

void CSVEditorViewModel::writeDraftNow()
{
    if (!m_draftScheduled)
        return;
    m_draftScheduled = false;
    const QString path = textStorageURL();
    const quint64 generation = nextDraftGeneration++;
    {
        std::lock_guard lock(draftGenerationMutex);
        draftGenerations[path] = generation;
    }
    if (m_document)
        m_road->defaults().setString(m_road->key("delimiter"), QString(m_document->delimiter));
    // A document as its file holds it needs no copy: the draft goes and restore reads the file.
    const bool unchangedFromFile
        = m_document && !m_isDirty && !m_changedSinceRead && currentFilePath().has_value();
    // A copy shares the rows; later edits copy only the chunks they touch.
    std::optional<CSVDocument> snapshot;
    if (!unchangedFromFile)
        snapshot = m_document;
    const quint64 shownGeneration = ++m_draftWriteGeneration;
    QPointer<CSVEditorViewModel> self(this);
    draftQueue().async([self, path, generation, shownGeneration, unchangedFromFile,
                        snapshot = std::move(snapshot)] {
        {
            std::lock_guard lock(draftGenerationMutex);
            if (draftGenerations[path] != generation)
                return; // a newer write follows
        }
        std::optional<QString> failure;
        if (unchangedFromFile) {
            if (QFileInfo::exists(path) && !QFile::remove(path))
                failure = QStringLiteral("The old draft could not be removed.");
        } else if (const auto error = AtomicFile::write(
                       path, snapshot ? CSVWriter::serializeUtf8(*snapshot) : QByteArray(),
                       AtomicFile::ownerOnly())) {
            failure = QStringLiteral("The draft could not be saved: ") + error->reason;
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, failure, shownGeneration] {
                // Only the newest write's outcome is shown.
                if (!self || shownGeneration != self->m_draftWriteGeneration
                    || failure == self->m_draftSaveError)
                    return;
                self->m_draftSaveError = failure;
                Q_EMIT self->stateChanged();
            },
            Qt::QueuedConnection);
    });
}

void CSVEditorViewModel::flushDraftWrites()
{
    if (isMainThread())
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    draftQueue().drain();
}

// --- Columns and delimiter

void CSVEditorViewModel::requestInsertColumn(qint64 index)
{
    const qint64 count = m_document ? m_document->headers.size() : 0;
    const qint64 position = std::clamp<qint64>(index, 0, count);
    m_columnInsertionRequest = CSVColumnInsertionRequest {
        QUuid::createUuid(), position, QStringLiteral("Column ") + QString::number(position + 1)};
    Q_EMIT columnRequestsChanged();
}

void CSVEditorViewModel::requestRenameColumn(qint64 index)
{
    if (!m_document || index < 0 || index >= m_document->headers.size())
        return;
    m_columnRenameRequest = CSVColumnRenameRequest {QUuid::createUuid(), index,
                                                    m_document->headers.at(qsizetype(index))};
    Q_EMIT columnRequestsChanged();
}

void CSVEditorViewModel::confirmColumnInsertion(const QString &name)
{
    if (!m_columnInsertionRequest)
        return;
    const qint64 index = m_columnInsertionRequest->index;
    insertColumn(name, index);
    clearColumnInsertionRequest();
}

void CSVEditorViewModel::confirmColumnRename(const QString &name)
{
    if (!m_columnRenameRequest)
        return;
    const qint64 index = m_columnRenameRequest->index;
    renameColumn(index, name);
    clearColumnRenameRequest();
}

void CSVEditorViewModel::clearColumnInsertionRequest()
{
    if (!m_columnInsertionRequest)
        return;
    m_columnInsertionRequest.reset();
    Q_EMIT columnRequestsChanged();
}

void CSVEditorViewModel::clearColumnRenameRequest()
{
    if (!m_columnRenameRequest)
        return;
    m_columnRenameRequest.reset();
    Q_EMIT columnRequestsChanged();
}

void CSVEditorViewModel::insertColumn(const QString &name, qint64 index)
{
    if (!m_document) {
        CSVDocument document;
        document.headers = {name};
        document.rows.append(CSVRow {0, CSVCells(QStringList {QString()})});
        m_document = std::move(document);
    } else {
        CSVDocument &document = *m_document;
        const qsizetype k = std::clamp<qsizetype>(qsizetype(index), 0, document.headers.size());
        document.headers.insert(k, name);
        CSVCells::rewriteAll(document.rows, [k](std::vector<QByteArray> &cells) {
            cells.insert(cells.begin() + std::min<qsizetype>(k, qsizetype(cells.size())),
                         QByteArray());
        });
    }
    m_isDirty = true;
    documentDidChange();
}

void CSVEditorViewModel::renameColumn(qint64 index, const QString &name)
{
    if (!m_document || index < 0 || index >= m_document->headers.size())
        return;
    m_document->headers[qsizetype(index)] = name;
    m_isDirty = true;
    documentDidChange();
}

void CSVEditorViewModel::deleteColumn(qint64 index)
{
    if (!m_document || index < 0 || index >= m_document->headers.size())
        return;
    CSVDocument &document = *m_document;
    document.headers.removeAt(qsizetype(index));
    CSVCells::rewriteAll(document.rows, [index](std::vector<QByteArray> &cells) {
        if (qint64(cells.size()) > index)
            cells.erase(cells.begin() + qsizetype(index));
    });
    m_isDirty = true;
    documentDidChange();
}

void CSVEditorViewModel::updateDelimiter(QChar delimiter)
{
    if (!m_document || m_document->delimiter == delimiter)
        return;
    m_document->delimiter = delimiter;
    m_isDirty = true;
    documentDidChange();
}

QList<CSVCellCoordinate> CSVEditorViewModel::findMatches(const QString &query,
                                                         const CSVDocument &document)
{
    QList<CSVCellCoordinate> matches;
    if (query.isEmpty())
        return matches;
    const qsizetype columns = document.headers.size();
    for (qsizetype r = 0; r < document.rows.size(); ++r) {
        const CSVCells &cells = document.rows.at(r).cells;
        const qsizetype reach = std::min(columns, cells.size());
        if (reach == 0)
            continue;
        const QStringList texts = cells.toList();
        for (qsizetype c = 0; c < reach; ++c)
            if (texts.at(c).contains(query, Qt::CaseInsensitive))
                matches.append(CSVCellCoordinate {r, c});
    }
    return matches;
}
