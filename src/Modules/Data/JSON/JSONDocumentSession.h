#pragma once

#include "Components/CodeEditor/CodeEditorBridge.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

// The one document of a JSON tool view: the text last committed to the tool, three counters
// that tell observers what kind of change happened, a dirty flag and a weak handle on the live
// code editor. The tool's root view owns it and hands the same instance to the editor, the tree
// tab and the query tab. It reads no files, parses nothing and validates nothing.
//
// Counters only grow, by one per operation, and documentVersion <= snapshotVersion <=
// editVersion always holds:
// - documentVersion: the whole text was put in from outside the editor (the editor reloads);
// - snapshotVersion: the committed text changed, whatever the source (derived results are stale);
// - editVersion: the document changed, committed or not.
// Each signal is emitted only when its value really changed. Main thread only.
class JSONDocumentSession final : public QObject
{
    Q_OBJECT

public:
    explicit JSONDocumentSession(QString initialText = {}, QObject *parent = nullptr);
    ~JSONDocumentSession() override;

    [[nodiscard]] const QString &committedText() const { return m_committedText; }
    [[nodiscard]] qint64 documentVersion() const { return m_documentVersion; }
    [[nodiscard]] qint64 snapshotVersion() const { return m_snapshotVersion; }
    [[nodiscard]] qint64 editVersion() const { return m_editVersion; }
    [[nodiscard]] bool isDirty() const { return m_isDirty; }
    // Whether the latest whole-text replacement was the tool's own edit of the document
    // (formatting, repair), which the editor takes as one undoable step.
    [[nodiscard]] bool lastReplacementIsEdit() const { return m_lastReplacementIsEdit; }
    // The latest replacement's text with the editor's line breaks, when it came with them; gone
    // with the next change.
    [[nodiscard]] const std::optional<QString> &committedEditorText() const { return m_committedEditorText; }

    // The live editor's handle, held weakly; empty once the editor has gone.
    [[nodiscard]] std::shared_ptr<CodeEditorBridge> editorBridge() const { return m_editorBridge.lock(); }
    void setEditorBridge(const std::shared_ptr<CodeEditorBridge> &bridge) { m_editorBridge = bridge; }

    // A whole new text from outside the editor (a load, a save, a new document, a link, the
    // draft restored): all three counters advance and the document is clean. EDITORTEXT, when
    // given, is TEXT with the editor's line breaks (DocumentTextMirror::normalizedForDocument),
    // worked out off the main thread so that the editor takes it without a scan.
    void replaceCommittedText(const QString &text, const std::optional<QString> &editorText = std::nullopt);
    // The same for a text the tool produced itself from the document (repair, formatting) or a
    // restored draft that holds edits: all three counters advance, and the document is dirty
    // when it was dirty or when TEXT differs from the freshest text. Unsaved edits never
    // become saved this way.
    void replaceCommittedTextAsEdit(const QString &text, const std::optional<QString> &editorText = std::nullopt);
    // Restores a draft; DIRTY says whether it holds edits its file does not have.
    void restoreCommittedText(const QString &text, bool dirty,
                              const std::optional<QString> &editorText = std::nullopt);
    // TEXT, the text of SAVED, was written to the document's file: it becomes the committed
    // text. The editor is not reloaded, so it keeps its caret, its place and its undo history;
    // the document is clean unless the editor's text has changed since SAVED was taken.
    void commitSavedText(const QString &text, const TextSnapshot &saved);
    // The editor's idle text becomes the committed text; the editor is not reloaded.
    void commitFromEditor(const QString &text);
    // The editor's text changed but is not committed (it is too long to validate).
    void markEditorEdited();

    // The freshest text: the live editor's text when there is an editor and its text is not
    // empty, otherwise the committed text. An empty live text never hides a committed one.
    [[nodiscard]] QString currentTextSnapshot() const;
    // The same text as a snapshot, taken without copying the live text.
    [[nodiscard]] TextSnapshot currentSnapshot() const;

Q_SIGNALS:
    void documentVersionChanged(qint64 version);
    void snapshotVersionChanged(qint64 version);
    void editVersionChanged(qint64 version);
    void isDirtyChanged(bool isDirty);

private:
    void replace(const QString &text, bool dirty, bool isEdit = false,
                 const std::optional<QString> &editorText = std::nullopt);
    void setDirty(bool dirty);

    QString m_committedText;
    std::optional<QString> m_committedEditorText;
    qint64 m_documentVersion = 0;
    qint64 m_snapshotVersion = 0;
    qint64 m_editVersion = 0;
    bool m_isDirty = false;
    bool m_lastReplacementIsEdit = false;
    std::weak_ptr<CodeEditorBridge> m_editorBridge;
};
