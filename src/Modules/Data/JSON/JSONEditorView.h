#pragma once

#include "Components/CodeEditor/CodeEditorView.h"
#include "Theme/JSONTheme.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class JSONDocumentSession;

// The JSON tool's text editor: the shared code editor with the JSON highlighter, tied to the
// window's session. It pushes the committed text into the editor only when the session's
// document version moves (a whole new text from outside), never for the editor's own commits,
// hands the editor's bridge to the session, and passes the idle text to the tool. The root view
// makes a new one when the theme or an editor setting changes.
class JSONEditorView final : public QWidget
{
    Q_OBJECT

public:
    // INITIAL_TEXT is what the editor starts with (the session's freshest text).
    JSONEditorView(JSONDocumentSession *session, const QString &initialText, const JSONTheme &theme,
                   const CodeEditorAppearance &appearance, bool vimKeybindings, QWidget *parent = nullptr);
    ~JSONEditorView() override;

    void setShowLineNumbers(bool show);
    void setWordWrap(bool wrap);
    void setHighlightedRanges(const QList<HighlightedRange> &ranges);
    void setJumpRequest(const std::optional<TextJumpRequest> &request);
    void setOnIdleTextSnapshot(std::function<void(const TextSnapshot &)> callback);
    void focusEditor();

    [[nodiscard]] CodeEditorView *codeEditor() const { return m_editor; }
    // The version of the text last pushed into the editor.
    [[nodiscard]] int textVersion() const { return m_textVersion; }

private:
    void documentVersionChanged();

    QPointer<JSONDocumentSession> m_session;
    CodeEditorView *m_editor = nullptr;
    int m_textVersion = 1;
    std::function<void(const TextSnapshot &)> m_onIdleTextSnapshot;
};
