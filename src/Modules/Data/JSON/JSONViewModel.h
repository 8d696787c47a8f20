#pragma once

#include "Components/FindBar/TextFindCommand.h"
#include "Components/TextViews/TextJumpRequest.h"
#include "Components/TextViews/TextRange.h"
#include "Components/CodeEditor/TextSnapshot.h"
#include "Components/Document/DocumentSession.h"
#include "Modules/Data/JSON/JSONDocumentHost.h"
#include "Modules/Data/JSON/JSONFormatting.h"
#include "Modules/Data/JSON/JSONQueryTabModel.h"
#include "Modules/Data/JSON/JSONTextPosition.h"
#include "Storage/RecentFiles.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class ExternalFileMonitor;
class ExternalSaveConflictCoordinator;
class JSONDocumentSession;
class SerialQueue;
class UnsavedChangesCoordinator;
class UserDefaults;

// The side panel's tabs, in the picker's order.
enum class JSONSidebarTab { tree, query };

namespace JSONSidebarTabs {
// "Tree", "Query".
[[nodiscard]] QString rawValue(JSONSidebarTab tab);
[[nodiscard]] std::optional<JSONSidebarTab> fromRawValue(const QString &text);
} // namespace JSONSidebarTabs

// Everything of the JSON tool's root view that is not a widget: the window's document session
// and its per-window settings, files and the draft, the recent list, validation and repair,
// the copy, format and find commands, and the tool's notifications. The view shows its state
// and hands it user actions; the window supplies panels, alerts and the pasteboard through a
// JSONDocumentHost and shows the two questions its coordinators raise. One per JSON view,
// living as long as the view; main thread.
//
// The draft ("jsonEditor.<windowID>.txt" in the storage folder) always holds the document's
// latest text: every text put in by a load, a save, a link, a new document, repair, formatting
// or the editor's idle report is queued for writing on "com.brindlex.json.textstorage.save".
class JSONViewModel final : public QObject
{
    Q_OBJECT

public:
    // Longest editor text that is committed and validated, in UTF-16 units.
    static constexpr qsizetype validationLimit = 300'000;
    static constexpr int validationDelayMs = 350;
    // Largest file the tool opens.
    static constexpr qint64 maximumFileSize = qint64(512) << 20;
    // Files (and restored drafts) from this size on are read, decoded and checked on the thread
    // pool while the window goes on; smaller ones are read at once.
    static constexpr qint64 backgroundReadSize = qint64(1) << 18;

    // Texts from this length on (UTF-16 units) are formatted on the thread pool while the
    // window goes on; shorter ones at once.
    static constexpr qsizetype backgroundFormatLength = qsizetype(1) << 20;

    enum class FormatCommand { pretty, smart, minify };

    // What sets the JSON editor apart on the document road.
    [[nodiscard]] static const DocumentDescription &description();

    JSONViewModel(QString windowID, JSONDocumentHost *host, QObject *parent = nullptr);
    JSONViewModel(QString windowID, JSONDocumentHost *host, UserDefaults &defaults, QObject *parent = nullptr);
    ~JSONViewModel() override;

    [[nodiscard]] const QString &windowID() const { return m_document->windowID(); }
    // Whether the window has an identifier to keep its draft and settings under.
    [[nodiscard]] bool hasWindowState() const;
    [[nodiscard]] JSONDocumentSession *session() const { return m_session; }
    // The shared document road: files, the recent list, the questions, the watch and find.
    [[nodiscard]] DocumentSession *documentSession() const { return m_document; }
    // The unsaved-changes question, the save-conflict question and the open file's monitor.
    [[nodiscard]] UnsavedChangesCoordinator *unsavedChanges() const { return m_document->unsavedChanges(); }
    [[nodiscard]] ExternalSaveConflictCoordinator *saveConflict() const { return m_document->saveConflict(); }
    [[nodiscard]] ExternalFileMonitor *externalFileMonitor() const { return m_document->externalFileMonitor(); }

    // The view came on screen: the recent list, the monitor, the draft and the demonstration.
    void restore();

    // Settings of the window (and the one shared flag).
    [[nodiscard]] std::optional<QString> currentFilePath() const;
    [[nodiscard]] bool didLoadDemo() const;
    [[nodiscard]] JSONSidebarTab selectedSidebarTab() const;
    void setSelectedSidebarTab(JSONSidebarTab tab);
    [[nodiscard]] JSONQueryEngine selectedQueryEngine() const;
    void setSelectedQueryEngine(JSONQueryEngine engine);
    [[nodiscard]] QString query(JSONQueryEngine engine) const;
    void setQuery(JSONQueryEngine engine, const QString &text);
    [[nodiscard]] bool showLineNumbers() const;
    void setShowLineNumbers(bool show);
    [[nodiscard]] bool wordWrap() const;
    void setWordWrap(bool wrap);
    [[nodiscard]] bool showToolsPanel() const;
    void setShowToolsPanel(bool show);
    // The bindings the query tab reads and writes.
    [[nodiscard]] JSONQueryTabModel::Bindings queryBindings();

    [[nodiscard]] QString viewTitle() const;

    // Documents and files.
    void openFile();
    void presentOpenPanel();
    // Reads PATH into the document; false when it could not be read (nothing changes then). A
    // file of backgroundReadSize or more is read in the background: the answer is then true,
    // the document stays as it is until the text is ready, and a failure is reported when the
    // read ends. Any later load, new document or link text drops a read still running.
    bool loadFile(const QString &path, const std::optional<QByteArray> &bookmarkData = std::nullopt,
                  const std::optional<QUuid> &replacing = std::nullopt);
    void saveFile(std::function<void(bool)> completion = {});
    // Writes the document to PATH at once; whether it was written.
    bool writeFile(const QString &path, bool recordAsRecent);
    // The same, and a text of backgroundSaveLength or more is encoded and written on a queue of
    // its own while the window goes on (edits made meanwhile keep the document unsaved);
    // COMPLETION has the outcome.
    void writeFile(const QString &path, bool recordAsRecent, std::function<void(bool)> completion);
    static constexpr qsizetype backgroundSaveLength = qsizetype(1) << 20;
    // While a save runs in the background.
    [[nodiscard]] bool isSaving() const { return m_savesInFlight > 0; }
    void saveAsFile(std::function<void(bool)> completion = {});
    [[nodiscard]] const QList<RecentURLItem> &recentFiles() const { return m_document->recentFiles(); }
    void openRecentFile(const RecentURLItem &item);
    void openRecentFileWithoutConfirmation(const RecentURLItem &item);
    [[nodiscard]] QString recentFileTitle(const RecentURLItem &item) const;
    void clearRecentFiles();
    void startNewDocument();
    void createNewDocument();
    // Text handed in by a link: replaces the document at once, detached from any file.
    void setInput(const QString &text);
    // The unsaved-changes rule: ACTION at once when clean, otherwise after the question.
    void requestDiscardingChanges(std::function<void()> action);

    [[nodiscard]] QString textStorageURL() const;
    // Queues a write of TEXT to PATH on the draft queue; the outcome arrives as draftSaveError.
    void saveText(const QString &text, const QString &path);
    void saveText(const QByteArray &utf8, const QString &path);
    // The file's text, invalid UTF-8 replaced; empty when it cannot be read.
    [[nodiscard]] static QString loadText(const QString &path);
    // Waits until every file save, draft write and recent-list write queued so far has finished
    // (tests, quitting).
    static void drainDraftWrites();
    // The last draft write's failure, if it failed.
    [[nodiscard]] const std::optional<QString> &draftSaveError() const { return m_draftSaveError; }
    // While a file or the window's draft is read in the background: what the view shows meanwhile.
    [[nodiscard]] const std::optional<QString> &loadingMessage() const { return m_loadingMessage; }
    [[nodiscard]] bool isLoading() const { return m_loadingMessage.has_value(); }
    // While a large text is formatted in the background. An edit made meanwhile wins: the
    // result of the older text is then dropped.
    [[nodiscard]] bool isFormatting() const { return m_formatGeneration.has_value(); }
    // What the view's banner says while a read, a format or a save runs in the background.
    [[nodiscard]] std::optional<QString> busyMessage() const;
    // What restore could not bring back (a draft that could not be used, a file gone), until
    // another document replaces it.
    [[nodiscard]] const std::optional<QString> &restoreNotice() const { return m_restoreNotice; }

    // Validation and repair.
    // The editor's idle text: the draft always, the session within the validation limit.
    void commitEditorText(const QString &text);
    // The same from a snapshot: a text too long to validate is never copied on the main
    // thread, its draft is made on the draft queue.
    void commitEditorSnapshot(const TextSnapshot &snapshot);
    void validateCommittedText();
    [[nodiscard]] bool isJSONValid() const { return m_isJSONValid; }
    [[nodiscard]] bool shouldShowErrorBanner() const;
    [[nodiscard]] bool canRepair() const { return m_canRepair; }
    [[nodiscard]] const std::optional<QString> &jsoncErrorMessage() const { return m_jsoncErrorMessage; }
    [[nodiscard]] std::optional<qsizetype> jsoncErrorOffset() const { return m_jsoncErrorOffset; }
    [[nodiscard]] const std::optional<QString> &repairCheckError() const { return m_repairCheckError; }
    [[nodiscard]] QString footerMessage() const;
    // The banner button: repair when possible, else show where the error is.
    void bannerAction();
    void showParseErrorLocation();
    void repairJSON();
    [[nodiscard]] static std::optional<QString> stripErrorPrefix(const std::optional<QString> &message);
    [[nodiscard]] static JSONLineColumn offsetToLineColumn(qsizetype offset, const QString &text);

    // Copy, format and find.
    void copyJSON(JSONCopyMode mode);
    void format(FormatCommand command);
    void showFind();
    void openFind();
    void findNext();
    void findPrevious();
    void closeFind();
    void selectFindMatch(const std::optional<TextRange> &range);
    [[nodiscard]] bool isFindVisible() const { return m_document->isFindVisible(); }
    [[nodiscard]] const std::optional<TextFindCommand> &findCommand() const { return m_document->findCommand(); }
    // The range to mark in the editor: the selected match while the bar is open.
    [[nodiscard]] std::optional<TextRange> currentFindHighlight() const;
    // The editor's caret jump: a find match in preference to an error location.
    [[nodiscard]] std::optional<TextJumpRequest> editorJumpRequest() const;

Q_SIGNALS:
    // Any state the view shows changed.
    void changed();
    // The editor should take keyboard focus.
    void focusEditorRequested();
    void findCommandIssued();

private:
    // The newest draft write: WRITE runs on the queue and says why it failed.
    using DraftWrite = std::function<std::optional<QString>(const QString &path)>;
    void queueDraftWrite(const QString &path, DraftWrite write);
    [[nodiscard]] QString key(const char *field) const { return m_document->key(field); }
    // A whole new document without a file: New, a link.
    void takeNewText(const QString &text);
    void scheduleValidation();
    void receiveRepairCheck(const QUuid &checkID, bool repairable, const std::optional<QString> &message);
    // EDITORTEXT, when given, is TEXT with the editor's line breaks, worked out off the main thread.
    void replaceWithToolText(const QString &text, const std::optional<QByteArray> &utf8 = std::nullopt,
                             const std::optional<QString> &editorText = std::nullopt);
    struct FormatOutcome;
    // The work of a format, on any thread. FROMUTF8 says the text came from well-formed UTF-8.
    [[nodiscard]] static FormatOutcome formatOutcome(const QString &text, FormatCommand command, bool fromUtf8);
    // A background format's result will not be taken.
    void dropBackgroundFormat();
    // Whether TEXT may be laid out as bytes: it is UTF8TEXT, a text decoded from well-formed UTF-8.
    [[nodiscard]] static bool formatsAsUtf8(const QString &text, const QString &utf8Text, FormatCommand command);
    struct RestoreRead;
    [[nodiscard]] static RestoreRead readForRestore(const QString &draftPath,
                                                    const std::optional<QString> &filePath);
    void applyRestore(RestoreRead read);
    void finishRestore();
    // A new document is coming: reads still running are dropped. The generation of the new one.
    quint64 beginDocumentChange();
    void startLoading(const QString &message);
    // Pretty format refused a text of INPUT_LENGTH units: its result would be too long.
    void reportFormatRefused(qsizetype inputLength);
    // Hands APPLY the main thread's turn once a background read for GENERATION has ended, asking
    // the unsaved-changes question again when the document was edited during the read (after
    // EDITEDMEANWHILE, when given).
    void finishBackgroundRead(quint64 generation, qint64 editVersionAtStart, std::function<void()> apply,
                              std::function<void()> editedMeanwhile = {});
    // Whether EDITORTEXT, the editor's text, is the committed text as the editor shows it.
    [[nodiscard]] bool holdsCommittedText(const QString &editorText) const;
    [[nodiscard]] bool holdsCommittedText(const TextSnapshot &editorText) const;
    void commitPendingEditorText();
    bool applyLoadedFile(const QString &cleanPath, std::optional<QString> text,
                         const QString &error,
                         const std::optional<QByteArray> &bookmarkData,
                         const std::optional<QUuid> &replacing, std::optional<QString> editorText = std::nullopt);
    [[nodiscard]] static SerialQueue &textStorageSaveQueue();
    [[nodiscard]] static SerialQueue &fileSaveQueue();
    // The end of a save on the main thread: FAILURE is shown, or TEXT (of SAVED) is committed.
    bool finishWrite(const QString &cleanPath, const QString &text, const TextSnapshot &saved,
                     const std::optional<QString> &failure, const std::optional<QByteArray> &bookmark,
                     bool recordAsRecent);

    UserDefaults &m_defaults;
    JSONDocumentSession *m_session;
    DocumentSession *m_document = nullptr;
    QTimer m_validationTimer;

    std::optional<TextJumpRequest> m_jumpRequest;
    bool m_canRepair = false;
    QUuid m_repairCheckID = QUuid::createUuid();
    std::optional<QString> m_repairCheckError;
    bool m_isJSONValid = true;
    std::optional<QString> m_jsoncErrorMessage;
    std::optional<qsizetype> m_jsoncErrorOffset;
    std::optional<QString> m_draftSaveError;
    std::optional<QString> m_restoreNotice;
    quint64 m_draftWriteGeneration = 0;
    // A committed text decoded from well-formed UTF-8 (a file read, or a format's result): its
    // UTF-8 form is exactly those bytes again, so Format and Minify may lay out the bytes
    // instead of the UTF-16 text. Held as the text alone: the bytes are made again when asked
    // for, which costs far less than keeping a second copy of a large file.
    QString m_utf8Text;
    quint64 m_documentGeneration = 0;
    std::optional<QString> m_loadingMessage;
    // The background format under way, counted so a newer one (or a new document) drops it.
    std::optional<quint64> m_formatGeneration;
    int m_savesInFlight = 0;
    quint64 m_formatCount = 0;
};
