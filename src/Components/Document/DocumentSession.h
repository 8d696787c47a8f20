#pragma once

#include "Components/CodeEditor/TextSnapshot.h"
#include "Components/Document/DocumentDescription.h"
#include "Components/Document/DocumentHost.h"
#include "Components/FindBar/TextFindCommand.h"
#include "Components/TextViews/TextJumpRequest.h"
#include "Components/TextViews/TextRange.h"
#include "Storage/RecentFiles.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

class ExternalFileMonitor;
class ExternalSaveConflictCoordinator;
class UnsavedChangesCoordinator;
class UserDefaults;

// What a document tool adds to the shared road: how its text is made and taken in. Every hook
// may be left empty.
struct DocumentHooks
{
    // The editor's live text; without it the stored text is the document.
    std::function<TextSnapshot()> liveText;
    // The text New starts from.
    std::function<QString()> newDocumentText;
    // Whether the document holds nothing the user would lose; without it, a clean bound file
    // or an empty document without a file.
    std::function<bool()> holdsNothingToLose;
    // Called before and after the session puts in a whole new text (a file, New, a link, a
    // command's result), so the tool can tell its own edits from the session's.
    std::function<void()> willReplaceText;
    std::function<void(const QString &text)> didReplaceText;
    // The document's text was written to its file.
    std::function<void(const QString &text)> didSave;
    // Edits the editor has not reported yet are taken before the unsaved-changes question.
    std::function<void()> takePendingEdits;
    // The bound file was changed by another program while this window watches it.
    std::function<void()> changedOutside;
    // Save and Save As begin here: the editor's pending edits are taken; false when the tool holds
    // nothing to save (a load that failed left no document).
    std::function<bool()> prepareSave;

    // A tool that keeps its text itself (in a draft file, read and written off the main thread)
    // takes these parts of the road over; the session still asks, binds, watches and records.
    // Whether the document holds edits its file does not have.
    std::function<bool()> isDirty;
    // Takes TEXT as a whole new document without a file (New, a link).
    std::function<void(const QString &text)> takeText;
    // Reads PATH into the document; false when it could not be read. It ends with bindFile().
    std::function<bool(const QString &path, const std::optional<QByteArray> &bookmarkData,
                       const std::optional<QUuid> &replacing)>
        load;
    // Writes the document to PATH; COMPLETION has the outcome. It ends with bindFile().
    std::function<void(const QString &path, bool recordAsRecent, std::function<void(bool)> completion)> write;
    // Where the editor goes for a find match; by default the match's offset.
    std::function<TextJumpRequest(const TextRange &match)> findJump;
    // A reading tool's text, read by INPUT and put in by SET_INPUT: it is the tool's to look at,
    // not a document to save, so nothing is ever lost.
    [[nodiscard]] static DocumentHooks forReader(std::function<QString()> input,
                                                 std::function<void(const QString &)> setInput)
    {
        DocumentHooks hooks;
        hooks.liveText = [input] { return TextSnapshot(input()); };
        hooks.holdsNothingToLose = [] { return true; };
        hooks.takeText = std::move(setInput);
        return hooks;
    }
};

// A file read for a document: its text, or why it could not be read.
struct DocumentRead
{
    std::optional<QString> text;
    QString error;
};

// The document road every document tool walks: the window's text and bound file under
// "<prefix>.<windowID>." in the user defaults, open and open recent, load, New, Save and
// Save As, the unsaved-changes question, the watch for outside changes and the file's version
// across a closed window, find, and the tool's notifications. The tool's model owns one and
// adds what is its own through DocumentHooks. Main thread.
class DocumentSession final : public QObject
{
    Q_OBJECT

public:
    DocumentSession(DocumentDescription description, QString windowID, DocumentHost *host,
                    UserDefaults &defaults, DocumentHooks hooks, QObject *parent = nullptr);
    ~DocumentSession() override;

    [[nodiscard]] const DocumentDescription &description() const { return m_description; }
    [[nodiscard]] const QString &windowID() const { return m_windowID; }
    [[nodiscard]] DocumentHost *host() const { return m_host; }
    [[nodiscard]] UserDefaults &defaults() const { return m_defaults; }
    [[nodiscard]] UnsavedChangesCoordinator *unsavedChanges() const { return m_unsavedChanges; }
    [[nodiscard]] ExternalSaveConflictCoordinator *saveConflict() const { return m_saveConflict; }
    [[nodiscard]] ExternalFileMonitor *externalFileMonitor() const { return m_externalFileMonitor; }

    // "<prefix>.<windowID>.<field>"; the window's keys are written only when it has an identifier.
    [[nodiscard]] QString key(const char *field) const;
    [[nodiscard]] bool keepsWindowState() const { return !m_windowID.isEmpty(); }

    // A file as strict UTF-8 within the tool's size bound; a file that is not UTF-8 is
    // refused, not altered. Any thread.
    [[nodiscard]] static DocumentRead readDocument(const QString &path, qint64 maximumSize);

    // The view came on screen: the recent list, the watch on a bound file and what changed
    // while no window watched it.
    void appear();

    // The stored text (the window's "input"), written on every change.
    [[nodiscard]] const QString &storedText() const { return m_text; }
    // Stores TEXT when it differs; the revision moves on then. Whether it differed.
    bool storeText(const QString &text);
    // The freshest text: the editor's, else the stored one.
    [[nodiscard]] TextSnapshot currentSnapshot() const;
    [[nodiscard]] QString currentText() const { return currentSnapshot().toString(); }
    // A whole new text from outside the editor; the editor takes it (editorTextVersion moves on).
    // AS_EDIT: the tool's own command made it from the document (Format, Minify), and the editor
    // takes it as one step its Undo can take back.
    void replaceText(const QString &text, bool dirty, bool asEdit = false);
    [[nodiscard]] bool lastReplacementIsEdit() const { return m_lastReplacementIsEdit; }

    [[nodiscard]] std::optional<QString> currentFilePath() const;
    [[nodiscard]] bool isDirty() const { return m_hooks.isDirty ? m_hooks.isDirty() : m_isDirty; }
    void setDirty(bool dirty);
    [[nodiscard]] int inputRevision() const { return m_inputRevision; }
    [[nodiscard]] int editorTextVersion() const { return m_editorTextVersion; }
    // What the unsaved-changes question guards (the tool's hook, else a dirty bound file or a
    // document without a file that is not empty).
    [[nodiscard]] bool hasUnsavedChanges() const;
    [[nodiscard]] QString title() const;
    // A change to the bound file that no load or save acknowledged: seen by the watch, or made
    // while no window watched it.
    [[nodiscard]] bool wasModifiedExternally() const { return m_wasModifiedExternally; }
    [[nodiscard]] bool isChangedOnDisk() const;
    [[nodiscard]] bool changedWhileClosed() const { return m_changedWhileClosed; }

    // Documents and files.
    void requestDiscardingChanges(std::function<void()> action);
    void startNewDocument();
    void createNewDocument();
    // Puts TEXT in as a document without a file (a link), after the question.
    void receiveText(const QString &text);
    void detach();
    void openFile();
    void presentOpenPanel();
    void openRecentFile(const RecentURLItem &item);
    void openRecentFileWithoutConfirmation(const RecentURLItem &item);
    [[nodiscard]] QString recentFileTitle(const RecentURLItem &item) const;
    [[nodiscard]] const QList<RecentURLItem> &recentFiles() const { return m_recentFiles.items(); }
    // Where to open ITEM; an item whose file is gone is forgotten and nothing comes back.
    std::optional<QString> resolveRecentFile(const RecentURLItem &item);
    void clearRecentFiles();
    // A file handed in from outside: after the question.
    void loadFromOutside(const QString &path);
    // False when the file could not be read (nothing changes then).
    bool loadFile(const QString &path, const std::optional<QByteArray> &bookmarkData = std::nullopt,
                  const std::optional<QUuid> &replacing = std::nullopt);
    void reloadCurrentFile();
    void saveFile(std::function<void(bool)> completion = {});
    void saveAsFile(std::function<void(bool)> completion = {});
    // Writes the current text to PATH and binds the document to it; whether it was written.
    bool writeFile(const QString &path, bool recordAsRecent);

    // For tools that read and write themselves: the recent list from disk, the watch on PATH,
    // and the end of a read or a write that bound the document to PATH.
    void loadRecentFiles() { m_recentFiles.load(); }
    // Compares PATH with the version the window last knew; a change made while no window watched
    // it is remembered, so the next Save asks.
    void noteChangesWhileClosed(const QString &path);
    void watchFile(const QString &path) { startMonitoringFile(path); }
    void bindFile(const QString &path, const std::optional<QByteArray> &bookmark,
                  const std::optional<QUuid> &replacing, bool recordAsRecent);
    // A tool that reads files without binding its window to them records what it read.
    void recordRecentFile(const QString &path, const std::optional<QByteArray> &bookmark,
                          const std::optional<QUuid> &replacing);
    // Shows a failure and writes LINE with DESCRIPTION to the log.
    void reportFailure(const QString &title, const QString &line, const QString &description);

    // Find.
    void showFind();
    void openFind();
    void findNext();
    void findPrevious();
    void closeFind();
    void selectFindMatch(const std::optional<TextRange> &range);
    [[nodiscard]] bool isFindVisible() const { return m_isFindVisible; }
    [[nodiscard]] const std::optional<TextFindCommand> &findCommand() const { return m_findCommand; }
    [[nodiscard]] const std::optional<TextJumpRequest> &findJumpRequest() const { return m_findJumpRequest; }
    [[nodiscard]] std::optional<TextRange> currentFindHighlight() const;

    // The line printed for the last failure.
    [[nodiscard]] const QString &lastFailureLine() const { return m_lastFailureLine; }

Q_SIGNALS:
    // Any state the view shows changed.
    void changed();
    // The editor must take storedText() (editorTextVersion moved on).
    void editorTextReplaced(int version);
    // The stored text changed (inputRevision moved on): find and previews follow.
    void inputRevisionChanged(int revision);
    void findCommandIssued();

private:
    void setStoredText(const QString &text);
    void setCurrentFilePath(const std::optional<QString> &path);
    void startMonitoringFile(const QString &path);
    void acknowledgeFile();
    void write(const QString &path, bool recordAsRecent, std::function<void(bool)> completion);
    void issueFind(TextFindAction action);
    void observeNotifications();

    const DocumentDescription m_description;
    const QString m_windowID;
    DocumentHost *m_host;
    UserDefaults &m_defaults;
    DocumentHooks m_hooks;
    UnsavedChangesCoordinator *m_unsavedChanges;
    ExternalSaveConflictCoordinator *m_saveConflict;
    ExternalFileMonitor *m_externalFileMonitor;
    RecentFiles m_recentFiles;

    QString m_text;
    bool m_isDirty = false;
    bool m_lastReplacementIsEdit = false;
    int m_inputRevision = 0;
    int m_editorTextVersion = 1;
    bool m_wasModifiedExternally = false;
    bool m_changedWhileClosed = false;

    bool m_isFindVisible = false;
    std::optional<TextRange> m_currentFindMatch;
    std::optional<TextJumpRequest> m_findJumpRequest;
    std::optional<TextFindCommand> m_findCommand;
    QString m_lastFailureLine;
};
