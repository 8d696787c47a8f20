#pragma once

#include "Components/CodeEditor/TextSnapshot.h"
#include "Components/Document/DocumentSessionAccess.h"
#include "Components/FindBar/TextFindCommand.h"
#include "Components/TextViews/TextJumpRequest.h"
#include "Components/TextViews/TextRange.h"
#include "Storage/RecentFiles.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

class UserDefaults;

// The HTML editor's window: panels and alerts (the shared document host).
using HTMLEditorHost = DocumentHost;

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
class HTMLEditorViewModel final : public QObject, public DocumentSessionAccess
{
    Q_OBJECT

public:
    // Largest file the tool opens.
    static constexpr qint64 maximumFileSize = DocumentDescription::standardMaximumFileSize;
    // What sets the HTML editor apart on the document road.
    [[nodiscard]] static const DocumentDescription &description();

    HTMLEditorViewModel(QString windowID, HTMLEditorHost *host, QObject *parent = nullptr);
    HTMLEditorViewModel(QString windowID, HTMLEditorHost *host, UserDefaults &defaults,
                        HTMLTextCommandServices services, QObject *parent = nullptr);
    ~HTMLEditorViewModel() override;

    // The twelve-line document a new window and New start from.
    [[nodiscard]] static const QString &newDocumentTemplate();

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
    // What the unsaved-changes question guards: a dirty bound file, or an untitled draft whose
    // text is neither empty nor the untouched template.
    [[nodiscard]] bool hasUnsavedChanges() const;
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

    // Documents and files.
    void startNewDocument();
    void createNewDocument();
    void openFile();
    void presentOpenPanel();
    void openRecentFile(const RecentURLItem &item);
    void openRecentFileWithoutConfirmation(const RecentURLItem &item);
    [[nodiscard]] QString recentFileTitle(const RecentURLItem &item) const;
    void clearRecentFiles();
    // False when the file could not be read (nothing changes then).
    bool loadFile(const QString &path, const std::optional<QByteArray> &bookmarkData = std::nullopt,
                  const std::optional<QUuid> &replacing = std::nullopt);
    void saveFile(std::function<void(bool)> completion = {});
    void saveAsFile(std::function<void(bool)> completion = {});
    bool writeFile(const QString &path, bool recordAsRecent);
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
    void setPreviewText(const QString &text);
    void runTextCommand(bool minify);

    UserDefaults &m_defaults;
    HTMLTextCommandServices m_services;
    std::function<TextSnapshot()> m_liveText;

    // Edits the idle report has not handed over yet.
    bool m_hasUnreportedEdit = false;
    QString m_previewText;
    int m_textCommandsRunning = 0;
};
