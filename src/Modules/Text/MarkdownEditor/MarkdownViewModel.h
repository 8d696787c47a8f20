#pragma once

#include "Components/CodeEditor/CodeEditorBridge.h"
#include "Components/Document/DocumentSessionAccess.h"
#include "Components/FindBar/TextFindCommand.h"
#include "Components/TextViews/TextJumpRequest.h"
#include "Components/TextViews/TextRange.h"
#include "Modules/Text/MarkdownEditor/MarkdownDocumentHost.h"
#include "Storage/RecentFiles.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class UserDefaults;

// The state of a window's document, for the tests and the title.
enum class MarkdownDocumentState { draft, clean, dirty };

// Everything of the Markdown editor's root view that is not a widget: the window's settings
// (text, bound file, display switches), the text hand-over with the editor, documents and files,
// the outside-change watch and its pill, find, synchronised scrolling and the tool's
// notifications. The view shows its state and hands it user actions; the window supplies panels
// and alerts through a MarkdownDocumentHost and shows the questions its coordinators raise.
// One per Markdown view, living as long as the view; main thread.
//
// The text lives in the user defaults under "markdown.<windowID>.input" and is written on every
// keystroke; a text over the defaults' side-file threshold is kept in a side file of its own, so
// the other settings' writes stay small.
class MarkdownViewModel final : public QObject, public DocumentSessionAccess
{
    Q_OBJECT

public:
    MarkdownViewModel(QString windowID, MarkdownDocumentHost *host, QObject *parent = nullptr);
    MarkdownViewModel(QString windowID, MarkdownDocumentHost *host, UserDefaults &defaults,
                      QObject *parent = nullptr);
    ~MarkdownViewModel() override;

    static constexpr const char *demoResource = ":/Markdown/demo-markdown.md";
    // What sets the Markdown editor apart on the document road.
    [[nodiscard]] static const DocumentDescription &description();
    // The demonstration document's text; empty when the resource cannot be read.
    [[nodiscard]] static QString demoText();

    // The view came on screen: the recent list, the monitor and the demonstration.
    void appear();

    // Per-window settings and the one shared flag.
    [[nodiscard]] QString input() const;
    [[nodiscard]] std::optional<QString> currentFilePath() const;
    [[nodiscard]] bool showLineNumbers() const;
    void setShowLineNumbers(bool show);
    [[nodiscard]] bool wordWrap() const;
    void setWordWrap(bool wrap);
    [[nodiscard]] bool showPreview() const;
    void setShowPreview(bool show);
    [[nodiscard]] bool synchronizeScrolling() const;
    void setSynchronizeScrolling(bool on);
    [[nodiscard]] bool didLoadDemo() const;

    // View state.
    [[nodiscard]] bool isUpdatingInput() const { return m_isUpdatingInput; }
    [[nodiscard]] bool wasModifiedExternally() const { return m_session->wasModifiedExternally(); }
    [[nodiscard]] bool isReloadConfirmationPresented() const { return m_isReloadConfirmationPresented; }
    [[nodiscard]] MarkdownDocumentState documentState() const;
    [[nodiscard]] QString viewTitle() const;
    // An untitled draft the user would lose: not empty and not the untouched demonstration.
    [[nodiscard]] bool isUnsavedDraft() const;
    // What the unsaved-changes question is asked with: a dirty file or an unsaved draft.
    [[nodiscard]] bool hasUnsavedChanges() const { return isDirty() || isUnsavedDraft(); }

    // The editor's and the preview's handles, held weakly.
    void setEditorBridge(const std::shared_ptr<CodeEditorBridge> &bridge) { m_editorBridge = bridge; }
    void setPreviewScrollBridge(const std::shared_ptr<ScrollPositionBridge> &bridge) { m_previewBridge = bridge; }

    // Text hand-over.
    [[nodiscard]] QString currentEditorText() const;
    // The same text as a snapshot: no copy of a large text, for work on another thread.
    [[nodiscard]] TextSnapshot currentEditorSnapshot() const;
    void persistEditorText(const QString &text);
    void replaceInput(const QString &text, bool isDirty);
    // The editor's text-change callback: every edit, with the whole text.
    void editorTextChanged(const QString &text);

    // The preview's text: the input without its front matter.
    [[nodiscard]] QString previewMarkdown() const;

    // Synchronised scrolling.
    void editorScrolled(double progress);
    void previewScrolled(double progress);

    // Documents and files.
    void startNewDocument();
    void createNewDocument();
    void openFile();
    void presentOpenPanel();
    void openRecentFile(const RecentURLItem &item);
    void openRecentFileWithoutConfirmation(const RecentURLItem &item);
    [[nodiscard]] QString recentFileTitle(const RecentURLItem &item) const;
    void clearRecentFiles();
    // Reads PATH into the document; false when it could not be read (nothing changes then).
    bool loadFile(const QString &path, const std::optional<QByteArray> &bookmarkData = std::nullopt,
                  const std::optional<QUuid> &replacing = std::nullopt);
    void saveFile(std::function<void(bool)> completion = {});
    void saveAsFile(std::function<void(bool)> completion = {});
    bool writeCurrentFile(const QString &path);
    void reloadCurrentFile();
    // The pill's action (and Ctrl+R).
    void requestReload();
    // The reload question's answers.
    void confirmReload();
    void cancelReload();
    // A file handed in from outside and a link's text: both ask first when there is work to lose.
    void loadFromOutside(const QString &path);
    void setInputFromLink(const QString &text);
    // The unsaved-changes rule: ACTION at once when nothing would be lost, else after the question.
    void requestDiscardingChanges(std::function<void()> action);

    // Find.
    void openFind();
    void findNext();
    void findPrevious();
    void showFind();
    void closeFind();
    void selectFindMatch(const std::optional<TextRange> &range);

    // The line printed for a failure, for tests.
    [[nodiscard]] const QString &lastFailureLine() const { return m_session->lastFailureLine(); }

Q_SIGNALS:
    // Any state the view shows changed.
    void changed();
    // The editor must take the stored text (editorTextVersion advanced).
    void editorTextVersionChanged(int version);
    // The stored text changed (inputRevision advanced): find and preview follow.
    void inputRevisionChanged(int revision);
    void findCommandIssued();

private:
    void clearUpdatingNextTurn();

    UserDefaults &m_defaults;
    std::weak_ptr<CodeEditorBridge> m_editorBridge;
    std::weak_ptr<ScrollPositionBridge> m_previewBridge;

    bool m_isUpdatingInput = false;
    int m_updatingGeneration = 0;
    bool m_isReloadConfirmationPresented = false;
};
