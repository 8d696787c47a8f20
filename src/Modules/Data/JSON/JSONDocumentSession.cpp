#include "Modules/Data/JSON/JSONDocumentSession.h"

JSONDocumentSession::JSONDocumentSession(QString initialText, QObject *parent)
    : QObject(parent), m_committedText(std::move(initialText))
{
}

JSONDocumentSession::~JSONDocumentSession() = default;

void JSONDocumentSession::replaceCommittedText(const QString &text, const std::optional<QString> &editorText)
{
    replace(text, false, false, editorText);
}

void JSONDocumentSession::replaceCommittedTextAsEdit(const QString &text, const std::optional<QString> &editorText)
{
    const TextSnapshot current = currentSnapshot();
    const bool dirty = m_isDirty || !current.equals(text);
    replace(text, dirty, true, editorText);
}

void JSONDocumentSession::restoreCommittedText(const QString &text, bool dirty,
                                               const std::optional<QString> &editorText)
{
    replace(text, dirty, false, editorText);
}

void JSONDocumentSession::replace(const QString &text, bool dirty, bool isEdit,
                                  const std::optional<QString> &editorText)
{
    m_committedText = text;
    m_committedEditorText = editorText;
    m_lastReplacementIsEdit = isEdit;
    Q_EMIT documentVersionChanged(++m_documentVersion);
    Q_EMIT snapshotVersionChanged(++m_snapshotVersion);
    Q_EMIT editVersionChanged(++m_editVersion);
    setDirty(dirty);
}

void JSONDocumentSession::commitSavedText(const QString &text, const TextSnapshot &saved)
{
    bool edited = false;
    if (const auto bridge = m_editorBridge.lock()) {
        const TextSnapshot live = bridge->currentSnapshot();
        // An editor that shows nothing while the text stands takes the saved text.
        if (live.isEmpty() && !text.isEmpty()) {
            replace(text, false);
            return;
        }
        // Typed while a background save ran: the file has the older text, the editor the newer.
        edited = !live.isCopyOf(saved) && !live.equals(text);
    }
    m_committedText = text;
    m_committedEditorText.reset();
    Q_EMIT snapshotVersionChanged(++m_snapshotVersion);
    Q_EMIT editVersionChanged(++m_editVersion);
    setDirty(edited);
}

void JSONDocumentSession::commitFromEditor(const QString &text)
{
    m_committedText = text;
    m_committedEditorText.reset();
    Q_EMIT snapshotVersionChanged(++m_snapshotVersion);
    Q_EMIT editVersionChanged(++m_editVersion);
    setDirty(true);
}

void JSONDocumentSession::markEditorEdited()
{
    m_committedEditorText.reset();
    Q_EMIT editVersionChanged(++m_editVersion);
    setDirty(true);
}

QString JSONDocumentSession::currentTextSnapshot() const
{
    return currentSnapshot().toString();
}

TextSnapshot JSONDocumentSession::currentSnapshot() const
{
    if (const auto bridge = m_editorBridge.lock()) {
        TextSnapshot live = bridge->currentSnapshot();
        if (!live.isEmpty())
            return live;
    }
    return TextSnapshot(m_committedText);
}

void JSONDocumentSession::setDirty(bool dirty)
{
    if (m_isDirty == dirty)
        return;
    m_isDirty = dirty;
    Q_EMIT isDirtyChanged(dirty);
}
