#pragma once

#include "Components/CodeEditor/TextSnapshot.h"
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

// What the HTML editor's view model asks of the window it is shown in: the open and save
// panels and alerts. The view implements it with widgets; tests with a script of answers.
class HTMLEditorHost
{
public:
    virtual ~HTMLEditorHost() = default;

    [[nodiscard]] virtual bool hasKeyWindow() const = 0;
    [[nodiscard]] virtual bool isKeyWindow() const = 0;
    // Only views on screen act on the tool's notifications.
    [[nodiscard]] virtual bool isOnScreen() const = 0;
    // The open panel for one HTML file; the completion gets the chosen path, or nothing.
    virtual void presentOpenPanel(std::function<void(std::optional<QString>)> completion) = 0;
    // The save panel proposing PROPOSED_NAME; the completion gets the chosen path, or nothing.
    virtual void presentSavePanel(const QString &proposedName,
                                  std::function<void(std::optional<QString>)> completion) = 0;
    virtual void showAlert(const QString &title, const QString &message) = 0;
};

// The HTML editor's Format and Minify engines: the text re-indented or minified, or nothing
// when the engine failed. Called off the main thread.
struct HTMLTextCommandServices
{
    std::function<std::optional<QString>(const QString &)> format;
    std::function<std::optional<QString>(const QString &)> minify;

    // The js-beautify and html-minifier-terser script services.
    [[nodiscard]] static HTMLTextCommandServices scriptServices();
};

// Everything of the HTML editor's root view that is not a widget: the window's document (its
// text, bound file and display switches under "html.<windowID>." in the user defaults), the
// hand-over of text between the editor, the stored text and the preview, files and the recent
// list, Format and Minify, find, and the tool's notifications. One per view; main thread.
class HTMLEditorViewModel final : public QObject
{
    Q_OBJECT

public:
    // Largest file the tool opens.
    static constexpr qint64 maximumFileSize = qint64(256) << 20;

    HTMLEditorViewModel(QString windowID, HTMLEditorHost *host, QObject *parent = nullptr);
    HTMLEditorViewModel(QString windowID, HTMLEditorHost *host, UserDefaults &defaults,
                        HTMLTextCommandServices services, QObject *parent = nullptr);
    ~HTMLEditorViewModel() override;

    // The twelve-line document a new window and New start from.
    [[nodiscard]] static const QString &newDocumentTemplate();

    [[nodiscard]] const QString &windowID() const { return m_windowID; }
    [[nodiscard]] UnsavedChangesCoordinator *unsavedChanges() const { return m_unsavedChanges; }
    [[nodiscard]] ExternalSaveConflictCoordinator *saveConflict() const { return m_saveConflict; }
    [[nodiscard]] ExternalFileMonitor *externalFileMonitor() const { return m_externalFileMonitor; }

    // The view came on screen: recent list, the watch on a bound file, the preview text and the
    // template once per installation.
    void appear();

    // Per-window settings and the shared flag.
    [[nodiscard]] QString input() const;
    [[nodiscard]] std::optional<QString> currentFilePath() const;
    [[nodiscard]] bool showPreview() const;
    void setShowPreview(bool show);
    [[nodiscard]] bool showLineNumbers() const;
    void setShowLineNumbers(bool show);
    [[nodiscard]] bool wordWrap() const;
    void setWordWrap(bool wrap);
    [[nodiscard]] bool didLoadTemplate() const;

    // View state.
    [[nodiscard]] bool isDirty() const { return m_isDirty; }
    // What the unsaved-changes question guards: a dirty bound file, or an untitled draft whose
    // text is neither empty nor the untouched template.
    [[nodiscard]] bool hasUnsavedChanges() const;
    [[nodiscard]] int inputRevision() const { return m_inputRevision; }
    [[nodiscard]] int editorTextVersion() const { return m_editorTextVersion; }
    [[nodiscard]] const QString &previewText() const { return m_previewText; }
    [[nodiscard]] QString viewTitle() const;
    // The folder of the bound file; nothing for an untitled draft.
    [[nodiscard]] std::optional<QString> previewBaseFolder() const;
    // Whether an outside change to the bound file is known that no load or write acknowledged.
    [[nodiscard]] bool isChangedOnDisk() const;

    // The editor's live text, when it has one (its bridge).
    void setLiveTextSource(std::function<TextSnapshot()> source);
    [[nodiscard]] QString currentEditorText() const;
    // The same text as a snapshot: no copy of a large text, for work on another thread.
    [[nodiscard]] TextSnapshot currentEditorSnapshot() const;
    // Text from outside the editor: the template, a file, a link, Format, Minify.
    void replaceInput(const QString &text, bool isDirty);
    // The editor's callbacks: every edit, and the quiet second after the last one.
    void editorTextChanged(const QString &text);
    void editorBecameIdle(const QString &text);

    // Format and Minify run off the main thread; the result replaces the text when the text
    // has not changed meanwhile.
    void formatHTML();
    void minifyHTML();
    [[nodiscard]] bool isRunningTextCommand() const { return m_textCommandsRunning > 0; }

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

    // Documents and files.
    void startNewDocument();
    void createNewDocument();
    void openFile();
    void presentOpenPanel();
    void openRecentFile(const RecentURLItem &item);
    void openRecentFileWithoutConfirmation(const RecentURLItem &item);
    [[nodiscard]] QString recentFileTitle(const RecentURLItem &item) const;
    [[nodiscard]] const QList<RecentURLItem> &recentFiles() const { return m_recentFiles.items(); }
    void clearRecentFiles();
    // False when the file could not be read (nothing changes then).
    bool loadFile(const QString &path, const std::optional<QByteArray> &bookmarkData = std::nullopt,
                  const std::optional<QUuid> &replacing = std::nullopt);
    void saveFile(std::function<void(bool)> completion = {});
    void saveAsFile(std::function<void(bool)> completion = {});
    bool writeFile(const QString &path, bool recordAsRecent);
    void startMonitoringFile(const QString &path);
    // A link's text: after the unsaved-changes question, an untitled draft holding it.
    void receiveLinkInput(const QString &text);
    // The unsaved-changes rule: ACTION at once without unsaved changes, else after the question.
    void requestDiscardingChanges(std::function<void()> action);

Q_SIGNALS:
    // Any state the view shows changed.
    void changed();
    // The editor must take input() (editorTextVersion() moved on).
    void editorTextReplaced();
    void previewTextChanged();
    void findCommandIssued();

private:
    [[nodiscard]] QString key(const char *field) const;
    void setInputValue(const QString &text);
    void setCurrentFilePath(const std::optional<QString> &path);
    void setPreviewText(const QString &text);
    void detach();
    void rememberFileVersion(const std::optional<QString> &path);
    void observeNotifications();
    void runTextCommand(bool minify);

    const QString m_windowID;
    HTMLEditorHost *m_host;
    UserDefaults &m_defaults;
    HTMLTextCommandServices m_services;
    UnsavedChangesCoordinator *m_unsavedChanges;
    ExternalSaveConflictCoordinator *m_saveConflict;
    ExternalFileMonitor *m_externalFileMonitor;
    RecentFiles m_recentFiles;
    std::function<TextSnapshot()> m_liveText;

    bool m_isDirty = false;
    // Edits the idle report has not handed over yet.
    bool m_hasUnreportedEdit = false;
    // An outside change found at reopening, before this view watched the file.
    bool m_changedWhileClosed = false;
    int m_inputRevision = 0;
    int m_editorTextVersion = 1;
    QString m_previewText;
    int m_textCommandsRunning = 0;

    bool m_isFindVisible = false;
    std::optional<TextRange> m_currentFindMatch;
    std::optional<TextJumpRequest> m_findJumpRequest;
    std::optional<TextFindCommand> m_findCommand;
};
