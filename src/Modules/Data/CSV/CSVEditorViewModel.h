#pragma once

#include "Components/Document/DocumentSession.h"
#include "Modules/Data/CSV/CSVCellSelection.h"
#include "Modules/Data/CSV/CSVDocument.h"
#include "Storage/RecentURLItem.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

class ExternalFileMonitor;
class ExternalSaveConflictCoordinator;
class UnsavedChangesCoordinator;
class UserDefaults;

// The CSV editor of one window, without its widgets: the document and its file, background
// loading behind a delayed indicator, saving, the recent list, the per-window draft and the
// column and delimiter operations. Owned by the editor screen of that window; main thread.
//
// Large files: a load shows the first rows as a read-only preview as soon as they are read
// and parsed, then installs the whole document. Rows point into the file's own bytes, so a
// document costs little more than its file. Drafts are written on a background queue from a
// snapshot of the document (a copy shares its rows), in order, atomically, the newest
// superseding those still waiting; so a cell edit costs the same on any size of document.
class CSVEditorViewModel final : public QObject
{
    Q_OBJECT
public:
    // Messages shown in place of the grid.
    static QString openFailedMessage() { return QStringLiteral("Unable to Open CSV"); }
    static QString saveFailedMessage() { return QStringLiteral("Unable to Save CSV"); }
    static constexpr qint64 kImmediateIndicatorSize = 1'000'000;
    static constexpr int kIndicatorDelayMs = 300;
    static constexpr qsizetype kPreviewBytes = 256 * 1024;

    explicit CSVEditorViewModel(QString windowID, QObject *parent = nullptr);
    // HOST shows the panels the document road opens.
    CSVEditorViewModel(QString windowID, DocumentHost *host, QObject *parent = nullptr);
    CSVEditorViewModel(QString windowID, DocumentHost *host, UserDefaults &defaults, QObject *parent = nullptr);
    ~CSVEditorViewModel() override;

    // What sets the CSV editor apart on the document road.
    [[nodiscard]] static const DocumentDescription &description();
    // The shared document road: the file, the recent list, the questions, the watch and find.
    [[nodiscard]] DocumentSession *session() const { return m_road; }
    [[nodiscard]] const QString &windowID() const { return m_road->windowID(); }
    // The questions the screen shows, and the watch on the document's file.
    [[nodiscard]] UnsavedChangesCoordinator *unsavedChanges() const { return m_road->unsavedChanges(); }
    [[nodiscard]] ExternalSaveConflictCoordinator *saveConflict() const { return m_road->saveConflict(); }
    [[nodiscard]] ExternalFileMonitor *externalFileMonitor() const { return m_road->externalFileMonitor(); }
    // The grid's open cell editor, committed before a question or a save.
    void setPendingEditsSource(std::function<void()> commit) { m_commitPendingEdits = std::move(commit); }

    // --- State
    [[nodiscard]] std::optional<QString> currentFilePath() const;
    [[nodiscard]] bool hasDocument() const { return m_document.has_value(); }
    // The document, or the empty document while there is none.
    [[nodiscard]] const CSVDocument &document() const;
    // For the grid's edits: the document (made empty first when there is none). Call
    // documentDidChange() after changing it.
    [[nodiscard]] CSVDocument &editableDocument();
    // Replaces the whole document value as an edit would (the grid's binding).
    void setDocument(CSVDocument document);
    void documentDidChange();
    [[nodiscard]] const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    // A note under the grid: the last draft write's failure, else what restoring the window
    // changed (a draft whose bytes were not UTF-8, one that could not be read).
    [[nodiscard]] const std::optional<QString> &draftNotice() const
    {
        return m_draftSaveError ? m_draftSaveError : m_restoreNotice;
    }
    [[nodiscard]] const std::optional<QString> &draftSaveError() const { return m_draftSaveError; }
    [[nodiscard]] bool isDirty() const { return m_isDirty; }
    // Whether replacing the document loses nothing: it is clean, or it is a new document
    // nobody has edited (dirty, so its title keeps the unsaved mark, yet empty).
    [[nodiscard]] bool hasNothingToLose() const;
    void setDirty(bool dirty);
    [[nodiscard]] bool isLoading() const { return m_isLoading; }
    [[nodiscard]] bool showLoadingIndicator() const { return m_showLoadingIndicator; }
    [[nodiscard]] bool showsPlaceholder() const { return m_isLoading && !m_document; }
    // The first rows of the file being loaded, shown read-only until the whole document is in.
    [[nodiscard]] const std::optional<CSVDocument> &preview() const { return m_preview; }
    [[nodiscard]] QUuid tableInstanceID() const { return m_tableInstanceID; }
    [[nodiscard]] QUuid loadRequestID() const { return m_loadRequestID; }
    [[nodiscard]] const QList<RecentURLItem> &recentFiles() const { return m_road->recentFiles(); }
    [[nodiscard]] qint64 findRevision() const { return m_findRevision; }
    // "CSV Editor (Untitled Draft)" or the file's name, with " •" while dirty.
    [[nodiscard]] QString viewTitle() const;

    // --- Appearance and documents
    // The screen came on screen: reload the recent list, point the monitor at the remembered
    // file, and restore when no document is held.
    void screenDidAppear();
    void restorePersistedState();
    // Reads PATH off the main thread; a failure takes the grid's place.
    void loadFile(const QString &path, const std::optional<QByteArray> &bookmarkData = {},
                  const std::optional<QUuid> &replacing = {});
    void createNewDocument();
    void cancelActiveLoading();

    // --- Saving
    enum class SaveCheck { NoDocument, NeedsSaveAs, Conflict, Ready };
    // What a save to the current file must do first.
    [[nodiscard]] SaveCheck checkSave();
    // Writes the document to PATH atomically; false (with the save message shown) on failure.
    bool writeDocument(const QString &path, bool recordAsRecent);
    // The name the save panel proposes.
    [[nodiscard]] QString proposedSaveName() const;

    // --- Recent files
    [[nodiscard]] QString recentFileTitle(const RecentURLItem &item) const;
    // The resolved path, or nothing after removing the entry (the caller shows the open panel).
    std::optional<QString> resolveRecentFile(const RecentURLItem &item);
    void clearRecentFiles();

    // --- Drafts
    [[nodiscard]] QString textStorageURL() const;
    // Schedules the draft write for the end of this turn of the event loop, so a burst of edits
    // (a paste, a column operation) writes one draft and an edit never waits for a snapshot.
    // A document unchanged since it was read from its file keeps no draft: restoring reads the
    // file itself.
    void persistCurrentState();
    // Writes every draft still scheduled and waits until all are on disk (tests, quitting).
    static void flushDraftWrites();

    // --- Columns and delimiter
    // The pending name questions; a sheet shows exactly while its request is present. A new
    // document drops both.
    [[nodiscard]] const std::optional<CSVColumnInsertionRequest> &columnInsertionRequest() const
    {
        return m_columnInsertionRequest;
    }
    [[nodiscard]] const std::optional<CSVColumnRenameRequest> &columnRenameRequest() const
    {
        return m_columnRenameRequest;
    }
    // Asks for a column at INDEX limited to 0...header count, proposing "Column " and its
    // position from 1.
    void requestInsertColumn(qint64 index);
    // Asks for a new name of an existing column; anything else is ignored.
    void requestRenameColumn(qint64 index);
    // The sheets' answers: the operation on the request's column, then the request goes.
    void confirmColumnInsertion(const QString &name);
    void confirmColumnRename(const QString &name);
    void clearColumnInsertionRequest();
    void clearColumnRenameRequest();
    void insertColumn(const QString &name, qint64 index);
    void renameColumn(qint64 index, const QString &name);
    void deleteColumn(qint64 index);
    void updateDelimiter(QChar delimiter);

    // Cells whose text contains QUERY, ignoring case; rows ascending, then columns; headers
    // and cells beyond the header count are not searched. Pure.
    [[nodiscard]] static QList<CSVCellCoordinate> findMatches(const QString &query,
                                                              const CSVDocument &document);
    // A new untitled document: headers A to E and 10 empty rows.
    [[nodiscard]] static CSVDocument newDocument();

Q_SIGNALS:
    // Any field changed (title, toolbar enabling, messages).
    void stateChanged();
    // A whole document was put in place (load, restore, new): the grid builds a fresh table.
    void documentReplaced();
    // The document's content changed (an edit, a column or delimiter operation).
    void documentChanged();
    void previewChanged();
    void recentFilesChanged();
    void columnRequestsChanged();

private:
    struct LoadResult;
    void beginLoading(bool showIndicatorImmediately, QUuid requestID);
    void finishLoading(QUuid requestID, std::function<void()> install);
    void installLoadedFile(const QString &path, CSVDocument document,
                           const std::optional<QByteArray> &bookmark,
                           const std::optional<QUuid> &replacing);
    void restoreDraft(const QString &draftPath);
    // The end of a read or a write that bound the window to PATH, told in this model's signals.
    void bindFile(const QString &path, const std::optional<QByteArray> &bookmark,
                  const std::optional<QUuid> &replacing, bool recordAsRecent);
    void setErrorMessage(std::optional<QString> message);
    void replaceDocument(std::optional<CSVDocument> document);

    DocumentSession *m_road = nullptr;
    std::function<void()> m_commitPendingEdits;
    std::optional<CSVDocument> m_document;
    std::optional<CSVDocument> m_preview;
    std::optional<QString> m_errorMessage;
    std::optional<QString> m_draftSaveError;
    std::optional<QString> m_restoreNotice;
    bool m_keepRestoreNotice = false;
    // Edited since the document was read from or written to its file.
    bool m_changedSinceRead = false;
    quint64 m_draftWriteGeneration = 0;
    bool m_isDirty = false;
    bool m_isLoading = false;
    bool m_showLoadingIndicator = false;
    std::optional<qint64> m_loadingIndicatorShownAt; // monotonic milliseconds
    void writeDraftNow();
    bool m_draftScheduled = false;
    QUuid m_loadRequestID = QUuid::createUuid();
    QUuid m_tableInstanceID = QUuid::createUuid();
    qint64 m_findRevision = 0;
    std::optional<CSVColumnInsertionRequest> m_columnInsertionRequest;
    std::optional<CSVColumnRenameRequest> m_columnRenameRequest;
};
